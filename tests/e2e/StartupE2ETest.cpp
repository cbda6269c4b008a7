// Tarvis against the modem simulator on a pseudo-terminal: finding the modem, identifying it,
// the initial settings, and closing.
#include "link/PosixSerialPort.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "shell/Comfrmunit.h"
#include "shell/Splash.h"
#include "shell/Unit1.h"
#include "tests/e2e/SimProcess.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSoundCardEngine.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/ScriptedDialogs.h"

#include "tests/support/QtPrinters.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class StationOnSimulator : public testing::Test {
protected:
    // The default configuration selects port 1, which matches the COM1 link that StartSim creates
    // by default.
    void SetUp() override {
        QDir(home.path()).mkpath(QStringLiteral("Config"));
        WriteIni("[system]\r\nComPort=1\r\n");
    }
    // Truncate replaces the whole file, so a second call overwrites the ComPort chosen in SetUp.
    void WriteIni(const QByteArray& bytes) {
        QFile f(home.path() + "/Config/tarvis.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Ini() {
        QFile f(home.path() + "/Config/tarvis.ini");
        // A missing or unreadable file reads as empty, so a contains or startsWith check on it
        // simply fails.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The port name becomes the link name inside Config; a test that passes another name must also
    // point the configuration at that port.
    void StartSim(const QStringList& options, const char* port = "COM1") {
        sim =
            std::make_unique<SimProcess>(home.path() + "/Config/" + port, home.path() + "/sim.log",
                                         home.path() + "/sim.sock", options);
        ASSERT_TRUE(sim->Ready());
    }
    // The clock is a parameter so tests can pass either the system clock or a FakeClock; all other
    // parts come from the fixture.
    Environment MakeEnvironment(Clock& clock) {
        Environment env;
        env.clock = &clock;
        env.pump = &QtEventPump();
        env.dialogs = &dialogs;
        env.sound = &sound;
        env.engine = &engine;
        env.makePort = [] { return std::make_unique<PosixSerialPort>(); };
        // The station's request to end the process is recorded instead of carried out, so a test
        // can check the exit code and keep running.
        env.endProcess = [this](int code) { endedWith = code; };
        env.workingDirectory = home.path();
        return env;
    }
    // Starts a station; true when the start-up went through.
    bool Start(TForm1& form) {
        form.CreateStartWindows();
        // RunSequence returns false when the start-up failed, whether through a dialog or an ended
        // process.
        return form.SplashFrm()->RunSequence();
    }

    QTemporaryDir home;
    std::unique_ptr<SimProcess> sim;
    ScriptedDialogs dialogs;
    RecordingSound sound;
    FakeSoundCardEngine engine;
    // -1 means the station never asked to end the process.
    int endedWith = -1;
};

// The commands the simulator logs first on every start-up; the tests append what follows.
const QStringList kStartupCommands = {
    "80 41", "80 46", "80 84", "80 02", "80 76", "80 77", "80 78", "80 7B", "80 A0",
};

TEST_F(StationOnSimulator, FindsIdentifiesAndSetsUpTheModemThenResetsItLast) {
    StartSim({"--dsp-version", "4.2", "--hardware", "8004"});
    {
        TForm1 form(MakeEnvironment(SystemClock()));
        ASSERT_TRUE(Start(form));
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(form.identity.dspVersion, QStringLiteral("4.2"));
        EXPECT_EQ(form.identity.cpuVersion, QStringLiteral("4.1"));
        EXPECT_EQ(form.identity.bootVersion, QStringLiteral("1.0"));
        EXPECT_EQ(form.identity.productId, QStringLiteral("002F"));
        EXPECT_EQ(form.identity.hardwareVersion, QStringLiteral("8004"));
        EXPECT_FALSE(form.identity.mirvol2000);
        EXPECT_FALSE(form.Link().Framer().EscapeMode());
        // Closing waits until this command is logged, so the set-up finishes and the log is
        // complete for the comparison below.
        ASSERT_TRUE(sim->WaitForLog(QStringLiteral("80 59")));
        form.close();
    }
    // The reset is sent as the form is destroyed, so it is awaited only after the block ends.
    ASSERT_TRUE(sim->WaitForLog(QStringLiteral("80 09")));
    QStringList expected = kStartupCommands;
    expected << "80 67 00"
             << "80 45"
             << "80 E8 45"
             << "80 63 04"
             << "80 EE 07"
             << "80 6C 01"
             << "80 6C 28";
    // Then the set-up of the configured mode, MIRVOL, and at the close the reset.
    expected << "80 41"
             << "80 46"
             << "80 4D"
             << "80 80"
             << "80 63 04"
             << "80 DB"
             << "80 65 01"
             << "80 61 1E"
             << "80 60 0A"
             << "80 62 14"
             << "80 68 01"
             << "80 13 \"MYCALL\""
             << "80 51"
             << "80 54"
             << "80 56"
             << "80 5A"
             << "80 59"
             << "80 09";
    // The whole log is compared in order, so a reordered, extra or missing command fails the test.
    EXPECT_EQ(sim->Commands(), expected);
    // The configuration file is written back by the station, and the written version begins with
    // the callsigns section.
    EXPECT_TRUE(Ini().startsWith("[callsigns]\r\n"));
    EXPECT_TRUE(Ini().contains("\r\nTXGain=+0dB\r\n"));
    // A successful start and close never ends the process.
    EXPECT_EQ(endedWith, -1);
}

TEST_F(StationOnSimulator, IdentificationTextsAndEscapeMode) {
    struct Case {
        QStringList options;
        QString dsp;
        QString cpu;
        QString product;
        bool mirvol2000;
        bool escape;
    } cases[] = {
        {{"--dsp-version", "5.3", "--mirvol2000", "--hardware", "800A"},
         "5.3",
         "4.1",
         "002F",
         true,
         true},
        {{"--cpu-version", "12.10", "--hardware", "800B", "--answers", "text"},
         "4.2",
         "12.10",
         "002F",
         false,
         true},
        {{"--product-id", "00AB", "--hardware", "8004", "--answers", "mixed"},
         "4.2",
         "4.1",
         "00AB",
         false,
         false},
        {{"--hardware", "800C"}, "4.2", "4.1", "002F", false, false},
    };
    for (const Case& c : cases) {
        StartSim(c.options);
        TForm1 form(MakeEnvironment(SystemClock()));
        ASSERT_TRUE(Start(form)) << c.options.join(' ').toStdString();
        EXPECT_EQ(form.identity.dspVersion, c.dsp);
        EXPECT_EQ(form.identity.cpuVersion, c.cpu);
        EXPECT_EQ(form.identity.productId, c.product);
        EXPECT_EQ(form.identity.mirvol2000, c.mirvol2000);
        EXPECT_EQ(form.Link().Framer().EscapeMode(), c.escape) << c.options.join(' ').toStdString();
        // This command follows the audio-channel command in the set-up sequence, so once it is
        // logged the absence check below is meaningful.
        ASSERT_TRUE(sim->WaitForLog(QStringLiteral("80 6C 01")));
        // A MIRVOL 2000 modem takes no audio channel.
        EXPECT_EQ(sim->Commands().contains(QStringLiteral("80 63 04")), !c.mirvol2000);
        form.close();
        // A fresh simulator is started for each case, so each log starts empty.
        sim.reset();
    }
}

TEST_F(StationOnSimulator, EachFirmwareStatusHasItsMessage) {
    const std::pair<const char*, QString> cases[] = {
        {"01", "BOOT BLOCK failure!"},
        {"08", "DSP failure!"},
        {"0C", "Incorrect S28 for the BOOT BLOCK!"},
        {"02", "LOD memory error!\n\nReload LOD?"},
        {"04", "S28 memory error!\n\nReload S28?"},
        {"06", "LOD and S28 memory errors!\n\nReload firmware?"},
        {"05", QString()},
    };
    for (const auto& [status, message] : cases) {
        StartSim({"--firmware-status", status});
        // Dialogs and the exit code are reset per case, so each case is checked on its own boxes
        // and ending.
        dialogs.boxes.clear();
        // A reload offered is refused (accepting it runs the firmware loader).
        dialogs.boxAnswers = {BoxAnswer::Cancel};
        endedWith = -1;
        TForm1 form(MakeEnvironment(SystemClock()));
        const bool started = Start(form);
        // A status with no message must let the start-up finish without any box.
        if (message.isEmpty()) {
            EXPECT_TRUE(started) << status;
            EXPECT_TRUE(dialogs.boxes.empty());
        } else {
            EXPECT_FALSE(started) << status;
            ASSERT_EQ(dialogs.boxes.size(), 1U) << status;
            EXPECT_TRUE(dialogs.boxes[0].text.startsWith(message)) << status;
            EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("ERROR"));
            EXPECT_EQ(endedWith, 1);
            // Nothing is asked of the modem after a damaged firmware status.
            EXPECT_FALSE(sim->Commands().contains(QStringLiteral("80 76")));
        }
        sim.reset();
    }
}

TEST_F(StationOnSimulator, ASilentModemGetsTheErrorAndThePortQuestionAfter25Seconds) {
    StartSim({"--firmware-status", "none"});
    FakeClock clock;
    clock.realMicrosPerMs = 50;
    // Ok dismisses the error, and No declines trying another port, which ends the start-up.
    dialogs.boxAnswers = {BoxAnswer::Ok, BoxAnswer::No};
    TForm1 form(MakeEnvironment(clock));
    EXPECT_FALSE(Start(form));
    ASSERT_EQ(dialogs.boxes.size(), 2U);
    EXPECT_TRUE(
        dialogs.boxes[0].text.startsWith(QStringLiteral("Error communicating with modem.")));
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("Would you like to try another COM port?"));
    // Elapsed is the fake clock's time: the error must not appear before 25000 ms of it have
    // passed.
    EXPECT_GE(clock.Elapsed(), 25000);
    EXPECT_EQ(endedWith, 1);
    // It was asked again and again meanwhile.
    EXPECT_GT(sim->Commands().count(QStringLiteral("80 02")), 100);
}

TEST_F(StationOnSimulator, AnIdentificationLeftUnansweredEndsWithItsNumber) {
    StartSim({});
    FakeClock clock;
    clock.realMicrosPerMs = 200;
    bool silenced = false;
    // The modem stops answering once it has told its firmware status.
    clock.onSleep = [&] {
        if (!silenced && sim->LogLines().join('\n').contains(QStringLiteral("sent 80 02 80 0A"))) {
            silenced = true;
            sim->Control("silent on");
        }
    };
    TForm1 form(MakeEnvironment(clock));
    EXPECT_FALSE(Start(form));
    ASSERT_TRUE(silenced);
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    // The number names the query left unanswered, the last one the modem got: 3 for the
    // first identification query (76) up to 7 for the last (A0).
    const QStringList queries = {QStringLiteral("80 76"), QStringLiteral("80 77"),
                                 QStringLiteral("80 78"), QStringLiteral("80 7B"),
                                 QStringLiteral("80 A0")};
    const QStringList commands = sim->Commands();
    ASSERT_FALSE(commands.isEmpty());
    // indexOf gives -1 when the last command is not one of the queries, which the assertion below
    // rejects.
    const auto unanswered = queries.indexOf(commands.last());
    ASSERT_GE(unanswered, 0) << commands.last().toStdString();
    // For example, a last command of 80 78 has index 2, so the text must begin "(5)".
    EXPECT_EQ(
        dialogs.boxes[0].text.toStdString(),
        QStringLiteral("(%1)QD470 not responding!\n\nReset modem, and check power and cables.")
            .arg(3 + unanswered)
            .toStdString());
    EXPECT_EQ(endedWith, 1);
}

TEST_F(StationOnSimulator, AMissingPortLinkOpensThePortDialog) {
    // COM96 has no link in the Config folder, and its fallback device does not exist.
    StartSim({}, "COM3");
    WriteIni("[system]\r\nComPort=96\r\n");
    int shown = 0;
    dialogs.onModal = [&](QDialog& dialog) {
        ++shown;
        // The list offers the simulator's port; the operator takes it.
        auto& ports = static_cast<TComFrm&>(dialog);
        EXPECT_NE(ports.PortBox->findText(QStringLiteral("COM3")), -1);
        ports.PortBox->setCurrentIndex(ports.PortBox->findText(QStringLiteral("COM3")));
        // Only the first showing is accepted with COM3 chosen; any later one is rejected, and the
        // count check catches a repeat.
        return shown == 1 ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    {
        TForm1 form(MakeEnvironment(SystemClock()));
        ASSERT_TRUE(Start(form));
        EXPECT_EQ(shown, 1);
        // The only modal dialog opened is the serial port one, and no message box appears.
        EXPECT_EQ(dialogs.modalDialogs,
                  (std::vector<QString>{QStringLiteral("Serial Port Error")}));
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(form.PortName, QStringLiteral("COM3"));
        form.close();
    }
    // The port that worked is kept.
    EXPECT_TRUE(Ini().contains("\r\nComPort=3\r\n"));
}

TEST_F(StationOnSimulator, GarbageFromTheModemDoesNotStopTheStartUp) {
    StartSim({});
    // The bytes and text arrive before the station's first query, so the start-up has to read past
    // them.
    sim->Control("send 80 80 81 00 41 42 80");
    sim->Control("text noise before the exchange");
    TForm1 form(MakeEnvironment(SystemClock()));
    ASSERT_TRUE(Start(form));
    // Identification still completes with the hardware version that the simulator gives without a
    // --hardware option.
    EXPECT_EQ(form.identity.hardwareVersion, QStringLiteral("8004"));
    form.close();
}

} // namespace
