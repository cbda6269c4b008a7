// The start-up exchange against an in-process modem.
#include "link/Handshake.h"
#include "link/ModemLink.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeModem.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

// Same rendering as the command tests' helper, but over the raw std::string the fake port records.
std::string Hex(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(bytes[i]));
        out += (i ? " " : "") + std::string(buf);
    }
    return out;
}

class Handshake : public testing::Test {
protected:
    // The handshake opens ports by path under home's Config directory, so COM1 and COM3 are linked
    // to /dev/null there. Tests call TearDown and SetUp again within one run with the same home,
    // and create_symlink fails on an existing link, hence the check.
    void SetUp() override {
        QDir(home.path()).mkpath(QStringLiteral("Config"));
        for (const char* name : {"COM1", "COM3"}) {
            const std::string link = (home.path() + "/Config/" + name).toStdString();
            if (!std::filesystem::is_symlink(link)) {
                std::filesystem::create_symlink("/dev/null", link);
            }
        }
        // The link takes ownership of the port. The raw pointer kept here lets tests feed it and
        // read what was written, and the modem listens on the same port.
        auto p = std::make_unique<FakeSerialPort>();
        port = p.get();
        modem = std::make_unique<FakeModem>(*port);
        link = std::make_unique<ModemLink>(
            ModemLink::Context{clock, pump, nullptr, [] {}, [] { return 1; }}, std::move(p));
    }

    void TearDown() override {
        // The link's threads write to the port, whose listener is the modem: link first.
        link.reset();
        modem.reset();
    }

    // Wires every callback to fixture fields. The port dialog pops the next entry of portChoices,
    // or returns false as a cancel when none are left, and runs afterChoice after a choice. The
    // loader counts runs and returns loaderEnds. The stop check fires once the fake clock reaches
    // stopAfterMs. portName, configChanged and identity are passed so the exchange can update
    // them.
    HandshakeResult Run() {
        HandshakeContext context{*link,
                                 status,
                                 clock,
                                 pump,
                                 dialogs,
                                 sound,
                                 home.path(),
                                 [this](int& number) {
                                     ++portDialogs;
                                     if (portChoices.empty()) {
                                         return false;
                                     }
                                     number = portChoices.front();
                                     portChoices.erase(portChoices.begin());
                                     if (afterChoice) {
                                         afterChoice();
                                     }
                                     return true;
                                 },
                                 [this] { hidden = true; },
                                 [this](int code) { endedWith = code; },
                                 [this] {
                                     ++reloads;
                                     return loaderEnds;
                                 },
                                 [this] { return stopAfterMs >= 0 && clock.Elapsed() >= stopAfterMs; }};
        return OpenAndHandshake(context, portName, configChanged, identity);
    }

    QTemporaryDir home;
    FakeClock clock;
    CountingPump pump;
    ScriptedDialogs dialogs;
    RecordingSound sound;
    FakeSerialPort* port = nullptr;
    std::unique_ptr<FakeModem> modem;
    std::unique_ptr<ModemLink> link;
    // A successful exchange leaves linkEstablished cleared and normalOperation set.
    LinkStatus status;
    // The port opened first; the exchange rewrites it when another port is chosen.
    QString portName = QStringLiteral("COM1");
    // Set by the exchange only when the port changes after a silent modem.
    bool configChanged = false;
    ModemIdentity identity;
    std::vector<int> portChoices;
    std::function<void()> afterChoice;
    int portDialogs = 0;
    // The firmware loader offered for a damaged image: how often it ran, and whether it ended
    // the program.
    int reloads = 0;
    bool loaderEnds = false;
    bool hidden = false;
    int endedWith = -1;
    // A termination signal comes this long into the exchange; never when negative.
    std::int64_t stopAfterMs = -1;
};

TEST_F(Handshake, AGoodModemIsIdentifiedInOneExchange) {
    clock.realMicrosPerMs = 1000; // real time: the answer to the first 80 02 is in before the next
    // dsp[0] 0x85 gives "5.3" because VersionText drops the top bit. This test expects the
    // mirvol2000 flag with it, while the text-answer test, with 0x01, does not.
    modem->dsp[0] = 0x85;
    modem->dsp[1] = 0x03;
    modem->cpu[0] = 0x0C;
    modem->cpu[1] = 0x0A;
    modem->hardware[0] = 0x80;
    modem->hardware[1] = 0x0A;
    // Both flags start set so the checks below show the exchange clears them.
    link->Flags().dispatchPaused = true;
    status.linkEstablished = true;
    ASSERT_EQ(Run(), HandshakeResult::Success);
    ASSERT_TRUE(port->WaitForWritten(18));
    // Nine two-byte commands, 18 bytes. 80 02 is the query repeated while waiting, sent only once
    // here because the answer arrives in time.
    EXPECT_EQ(Hex(port->Written()), "80 41 80 46 80 84 80 02 80 76 80 77 80 78 80 7B 80 A0");
    EXPECT_EQ(identity.dspVersion, QStringLiteral("5.3"));
    EXPECT_TRUE(identity.mirvol2000);
    EXPECT_EQ(identity.cpuVersion, QStringLiteral("12.10"));
    EXPECT_EQ(identity.bootVersion, QStringLiteral("1.0"));
    EXPECT_EQ(identity.productId, QStringLiteral("002F"));
    EXPECT_EQ(identity.hardwareVersion, QStringLiteral("800A"));
    EXPECT_FALSE(link->Flags().dispatchPaused);
    EXPECT_FALSE(status.linkEstablished);
    EXPECT_TRUE(status.normalOperation);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(endedWith, -1);
    // Opened, set to 9600 baud, RTS raised before DTR; the settings once more at the end.
    const auto calls = port->Calls();
    ASSERT_GE(calls.size(), 5U);
    EXPECT_EQ(calls[1], "configure 9600");
    EXPECT_EQ(calls[2], "RTS on");
    EXPECT_EQ(calls[3], "DTR on");
    EXPECT_EQ(calls.back(), "configure 9600");
}

TEST_F(Handshake, AnswersAsTextItemsCountTheSameAndStrayItemsAreSkipped) {
    modem->answersAsText = true;
    modem->dsp[0] = 0x01;
    modem->dsp[1] = 0x00;
    // The junk is already waiting on the port when the exchange starts, so it must be skipped
    // before the first answer.
    port->Feed("garbage before the exchange");
    ASSERT_EQ(Run(), HandshakeResult::Success);
    EXPECT_EQ(identity.dspVersion, QStringLiteral("1.0"));
    EXPECT_FALSE(identity.mirvol2000);
    EXPECT_EQ(identity.hardwareVersion, QStringLiteral("8004"));
}

TEST_F(Handshake, EachFirmwareStatusHasItsAnswer) {
    const QString support = QStringLiteral("\n\nContact Vantor Communications Corp.\nTelephone +1 "
                                           "555 0100\nwww.vantor.example/support");
    struct Case {
        std::uint8_t status;
        QString text; // empty: good firmware, no box
        BoxButtons buttons;
    } cases[] = {
        {0x0A, {}, BoxButtons::Ok},
        {0x03, {}, BoxButtons::Ok},
        {0x05, {}, BoxButtons::Ok},
        {0x01, "BOOT BLOCK failure!" + support, BoxButtons::Ok},
        {0x08, "DSP failure!" + support, BoxButtons::Ok},
        {0x0C, "Incorrect S28 for the BOOT BLOCK!" + support, BoxButtons::Ok},
        {0x02, "LOD memory error!\n\nReload LOD?", BoxButtons::OkCancel},
        {0x04, "S28 memory error!\n\nReload S28?", BoxButtons::OkCancel},
        {0x06, "LOD and S28 memory errors!\n\nReload firmware?", BoxButtons::OkCancel},
    };
    // Each case rebuilds port, modem and link. The fixture's other fields survive TearDown, so
    // dialogs, sound and result fields are reset by hand.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        dialogs.boxes.clear();
        sound.played.clear();
        endedWith = -1;
        hidden = false;
        modem->firmwareStatus = c.status;
        // The reload offer refused.
        dialogs.boxAnswers = {BoxAnswer::Cancel};
        const HandshakeResult result = Run();
        // Statuses 0x0A, 0x03 and 0x05 pass without a box.
        if (c.text.isEmpty()) {
            EXPECT_EQ(result, HandshakeResult::Success) << int(c.status);
            EXPECT_TRUE(dialogs.boxes.empty()) << int(c.status);
            continue;
        }
        EXPECT_EQ(result, HandshakeResult::Ended) << int(c.status);
        ASSERT_EQ(dialogs.boxes.size(), 1U) << int(c.status);
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("ERROR"));
        EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Stop);
        EXPECT_EQ(dialogs.boxes[0].buttons, c.buttons);
        EXPECT_EQ(endedWith, 1);
        EXPECT_TRUE(hidden);
        const auto calls = port->Calls();
        ASSERT_GE(calls.size(), 2U);
        // On a bad status the last port calls drop RTS, then DTR.
        EXPECT_EQ(calls[calls.size() - 2], "RTS off");
        EXPECT_EQ(calls.back(), "DTR off");
        // Only the OK-only failure boxes play a sound; a reload offer plays none.
        EXPECT_EQ(sound.played.size(), c.buttons == BoxButtons::Ok ? 1U : 0U);
    }
}

TEST_F(Handshake, AnAcceptedReloadRunsTheLoaderAndGoesOnOnlyWhenNothingWasSent) {
    for (const bool ends : {false, true}) {
        TearDown();
        SetUp();
        reloads = 0;
        loaderEnds = ends;
        endedWith = -1;
        // 0x06 reports both memory errors, a status whose box offers a reload with OK and Cancel.
        modem->firmwareStatus = 0x06;
        dialogs.boxAnswers = {BoxAnswer::Ok};
        const HandshakeResult result = Run();
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(result, ends ? HandshakeResult::Ended : HandshakeResult::Success);
        // The loader ends the program itself; the handshake adds no end of its own.
        EXPECT_EQ(endedWith, -1);
        const auto heard = modem->Heard();
        // Command 0xA0, the last query of a good exchange, is heard once only when the loader
        // returned without ending the program.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), 0xA0), ends ? 0 : 1);
    }
}

TEST_F(Handshake, ASilentModemAsksForAnotherPortAfter25Seconds) {
    // Clearing the status leaves the fake modem silent.
    modem->firmwareStatus.reset();
    // The communication error box takes OK, and the port question is answered No.
    dialogs.boxAnswers = {BoxAnswer::Ok, BoxAnswer::No};
    EXPECT_EQ(Run(), HandshakeResult::Ended);
    // The silence is waited out for 25 s of fake time, with under 2 s of slack.
    EXPECT_GE(clock.Elapsed(), 25000);
    EXPECT_LT(clock.Elapsed(), 27000);
    ASSERT_EQ(dialogs.boxes.size(), 2U);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Error communicating with modem.\nPlease, check the cable and power "
                             "connections\nor reset the modem and try again."));
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("ERROR"));
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("Would you like to try another COM port?"));
    EXPECT_EQ(dialogs.boxes[1].buttons, BoxButtons::YesNo);
    EXPECT_EQ(endedWith, 1);
    EXPECT_FALSE(configChanged);
    EXPECT_FALSE(port->IsOpen());
    // Asked every 50 ms or so meanwhile.
    const auto heard = modem->Heard();
    // At one query about every 50 ms, 25 s gives around 500, so more than 300 leaves room for
    // timing.
    EXPECT_GT(std::count(heard.begin(), heard.end(), 0x02), 300);
}

TEST_F(Handshake, AnotherPortChosenAfterSilenceIsTried) {
    modem->firmwareStatus.reset();
    dialogs.boxAnswers = {BoxAnswer::Ok, BoxAnswer::Yes};
    portChoices = {3};
    // portName is the variable the exchange rewrites, so the modem starts answering from the first
    // fake sleep after COM3 is in use.
    clock.onSleep = [this] {
        // The modem on the other port answers.
        if (portName == QStringLiteral("COM3")) {
            modem->SetFirmwareStatus(0x0A);
        }
    };
    EXPECT_EQ(Run(), HandshakeResult::Success);
    EXPECT_EQ(portName, QStringLiteral("COM3"));
    EXPECT_TRUE(configChanged);
    EXPECT_EQ(portDialogs, 1);
    const auto calls = port->Calls();
    // The new port is opened by its path under home's Config directory.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "open " + (home.path() + "/Config/COM3").toStdString()),
              calls.end());
}

TEST_F(Handshake, CancellingThePortChoiceAfterSilenceEnds) {
    modem->firmwareStatus.reset();
    dialogs.boxAnswers = {BoxAnswer::Ok, BoxAnswer::Yes};
    // With portChoices empty the dialog callback returns false, read as a cancel, which ends with
    // code 1.
    EXPECT_EQ(Run(), HandshakeResult::Ended);
    EXPECT_EQ(portDialogs, 1);
    EXPECT_EQ(endedWith, 1);
}

TEST_F(Handshake, APortThatCannotBeOpenedShowsTheDialogWithoutAMessage) {
    // An unopenable port goes straight to the port dialog. Cancelling it, as the empty portChoices
    // do, gives Cancelled with no end code, unlike the cancel after silence.
    port->SetOpenable(false);
    EXPECT_EQ(Run(), HandshakeResult::Cancelled);
    EXPECT_EQ(portDialogs, 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(hidden);
    EXPECT_EQ(endedWith, -1);

    // OK moves to the chosen port and goes on.
    TearDown();
    SetUp();
    port->SetOpenable(false);
    portChoices = {3};
    // The first open fails; once the dialog has answered, the port opens.
    afterChoice = [this] { port->SetOpenable(true); };
    // Counts port calls starting with "open ": the failed first attempt plus the one on COM3.
    int opens = 0;
    EXPECT_EQ(Run(), HandshakeResult::Success);
    for (const std::string& call : port->Calls()) {
        opens += call.rfind("open ", 0) == 0;
    }
    EXPECT_GE(opens, 2);
    EXPECT_EQ(portName, QStringLiteral("COM3"));
    EXPECT_FALSE(configChanged); // only a change after a silent modem counts
}

TEST_F(Handshake, EachUnansweredQueryHasItsNumber) {
    const std::pair<std::uint8_t, int> cases[] = {
        {0x76, 3}, {0x77, 4}, {0x78, 5}, {0x7B, 6}, {0xA0, 7}};
    for (const auto& [code, number] : cases) {
        TearDown();
        SetUp();
        dialogs.boxes.clear();
        endedWith = -1;
        // silentFor makes the modem leave just that query unanswered. The box carries the query's
        // number, from 3 for 0x76 to 7 for 0xA0.
        modem->silentFor = {code};
        EXPECT_EQ(Run(), HandshakeResult::Ended);
        ASSERT_EQ(dialogs.boxes.size(), 1U);
        EXPECT_EQ(
            dialogs.boxes[0].text,
            QStringLiteral("(%1)QD470 not responding!\n\nReset modem, and check power and cables.")
                .arg(number));
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("ERROR"));
        EXPECT_EQ(endedWith, 1);
    }
}

// A termination signal during any of the waits for the modem ends the exchange at once: no
// message, no question about ports, the window hidden.
TEST_F(Handshake, ATerminationSignalEndsTheWaitsAtOnce) {
    // Three waits: the first exchange with no status answer, the 0x76 query and the final 0xA0
    // query.
    const std::vector<std::uint8_t> silences[] = {{}, {0x76}, {0xA0}};
    for (const auto& silentFor : silences) {
        TearDown();
        SetUp();
        dialogs.boxes.clear();
        hidden = false;
        if (silentFor.empty()) {
            modem->firmwareStatus.reset();
        }
        modem->silentFor = silentFor;
        // The signal comes 2 s in, and the run must end before 3 s, well short of the 25 s silence
        // wait.
        stopAfterMs = 2000;
        EXPECT_EQ(Run(), HandshakeResult::Cancelled);
        EXPECT_LT(clock.Elapsed(), 3000);
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(portDialogs, 0);
        EXPECT_TRUE(hidden);
        EXPECT_EQ(endedWith, -1);
    }
}

TEST(VersionTexts, DigitsAndHex) {
    // VersionText prints both bytes in decimal after clearing their top bit, so 0xE3 becomes 0x63,
    // 99. HexWordText prints the pair as four uppercase hex digits, so 0x0b gives 0B.
    EXPECT_EQ(VersionText(0x85, 0x03), QStringLiteral("5.3"));
    EXPECT_EQ(VersionText(0x0C, 0x0A), QStringLiteral("12.10"));
    EXPECT_EQ(VersionText(0x01, 0x00), QStringLiteral("1.0"));
    EXPECT_EQ(VersionText(0x63, 0xE3), QStringLiteral("99.99"));
    EXPECT_EQ(HexWordText(0x00, 0x2F), QStringLiteral("002F"));
    EXPECT_EQ(HexWordText(0x80, 0x0b), QStringLiteral("800B"));
}

} // namespace
