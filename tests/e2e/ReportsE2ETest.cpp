// What the modem reports, the operator sees: reports sent by the simulator reach the panes,
// buttons and menus through the port, the ring, dispatch and the decoder; two stations on one
// simulated channel hold a link.
#include "link/PosixSerialPort.h"
#include "modes/ToolBars.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "shell/Panels.h"
#include "shell/Splash.h"
#include "shell/Unit1.h"
#include "tests/e2e/SimProcess.h"
#include "tests/e2e/StationHome.h"
#include "tests/support/FakeSoundCardEngine.h"
#include "tests/support/RecordingSound.h"
#include "tests/support/ScriptedDialogs.h"

#include "tests/support/QtPrinters.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class Reports : public testing::Test {
protected:
    void SetUp() override {
        // The simulator serves the pseudo-terminal at the station's Config/COM1 link, which is the
        // port that ComPort=1 in the station's configuration selects.
        sim = std::make_unique<SimProcess>(a.Link(), a.home.path() + "/sim.log",
                                           a.home.path() + "/sim.sock", QStringList{});
        ASSERT_TRUE(sim->Ready());
        form = std::make_unique<TForm1>(a.MakeEnvironment());
        form->CreateStartWindows();
        // Each test starts from a station whose start-up exchange with the simulator has already
        // finished, so reports sent later arrive after identification and set-up.
        ASSERT_TRUE(form->SplashFrm()->RunSequence());
    }
    // The station is closed and destroyed before the simulator it talks to.
    void TearDown() override {
        // The form is null when SetUp stopped at a failed assertion before creating it.
        if (form) {
            form->close();
        }
        form.reset();
        sim.reset();
    }
    QString Pane(int n) { return form->StatusPaneText(n); }

    StationHome a{"[system]\r\nComPort=1\r\n"};
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<TForm1> form;
};

TEST_F(Reports, ALinkReportShowsTheCallAndEnablesBinarySending) {
    EXPECT_FALSE(form->mnuFilesSendBinaryFile->isEnabled());
    // The simulator's reply to a control command starts with "ok" when it accepted it; rfind with
    // position 0 only matches at the start.
    ASSERT_EQ(sim->Control("status 20 4E 30 43 41 4C 4C 00").rfind("ok", 0), 0U);
    // Reports arrive through the event loop, so each check waits for the pane instead of reading
    // it at once.
    ASSERT_TRUE(WaitFor([&] { return Pane(1) == QStringLiteral("Linked to N0CALL"); }));
    EXPECT_TRUE(form->mnuFilesSendBinaryFile->isEnabled());
    EXPECT_TRUE(form->linkStatus.linkEstablished);
    // A call sign ended by 85 instead of 00.
    sim->Control("status 22 57 31 41 57 85");
    ASSERT_TRUE(WaitFor([&] { return Pane(1) == QStringLiteral("ARQ CCB from W1AW"); }));
    sim->Control("status 2C 00 41 00 42 00 00");
    ASSERT_TRUE(WaitFor([&] { return Pane(1) == QStringLiteral("SELFEC to AB"); }));
    // Two consecutive role reports: only the state after the second one is checked.
    sim->Control("status 7A 0E");
    sim->Control("status 7A 0F");
    ASSERT_TRUE(WaitFor([&] { return Pane(3) == QStringLiteral("IRS"); }));
    EXPECT_EQ(form->linkStatus.stationRole, 1);
    // An unknown report is ignored and what follows is handled.
    sim->Control("send 80 33 80 7A 80 01");
    ASSERT_TRUE(WaitFor([&] { return Pane(2) == QStringLiteral("TFC"); }));
    sim->Control("status 23 00");
    ASSERT_TRUE(WaitFor([&] { return !form->linkStatus.linkEstablished; }));
    // Once the link ends, pane 1 falls back to whatever standby text the decoder gives, not a
    // fixed string.
    EXPECT_EQ(Pane(1), form->Decoder().StandbyText());
    EXPECT_FALSE(form->mnuFilesSendBinaryFile->isEnabled());
}

TEST_F(Reports, EachReportRowReachesItsPane) {
    struct Row {
        const char* command;
        int pane;
        const char* text;
    } rows[] = {
        {"status 21 4B 31 00", 1, "FEC CCB from K1"},
        {"status 26 44 4C 31 00", 1, "CQ from DL1"},
        {"status 27 00", 1, "ARQ Link Request"},
        {"status 28 57 32 00", 1, "ARQ Call to W2"},
        {"status 73 66", 1, "Calling CQ"},
        {"status 73 8C", 3, "RPT"},
        {"status 73 A0", 3, "IDL"},
        {"status 7A 02", 2, "RQ"},
        {"status 7A 06", 2, "TX"},
        {"status 7A 07", 2, "RX"},
        {"status 7A 08", 4, "100"},
        {"status 7A 0A", 5, "HUFFMAN ON"},
        {"status 7A 12", 1, "FEC-TX"},
        {"status 7A 15", 1, "FREE SIG TX"},
        {"status 7A 0D", 1, "STBY"},
        {"status 7A 10", 1, "STBY-LISTEN"},
    };
    // Each row is sent and awaited before the next, so a pane reflects only that row's report; the
    // shorter 3000 ms wait keeps a failing row from stalling the loop.
    for (const Row& r : rows) {
        ASSERT_EQ(sim->Control(r.command).rfind("ok", 0), 0U) << r.command;
        EXPECT_TRUE(WaitFor([&] { return Pane(r.pane) == QLatin1String(r.text); }, 3000))
            << r.command << " gave " << Pane(r.pane).toStdString();
    }
    // Reports in this table also rename the Call CQ button, and it keeps this text at the end.
    EXPECT_EQ(form->bars.butMVLCallCQ->text(), QStringLiteral("Answer CQ"));
}

TEST_F(Reports, TheModeALinkBeganInComesBack) {
    // A P-Mode link begun in AMTOR ends in AMTOR.
    form->mnuCodeAmtor->trigger();
    ASSERT_EQ(form->terminal.OperatingMode, kModeAmtor);
    sim->Control("status 2B 4B 31 00");
    ASSERT_TRUE(WaitFor([&] { return form->terminal.OperatingMode == kModePMode; }));
    EXPECT_EQ(Pane(0), QStringLiteral("P-Mode"));
    EXPECT_EQ(Pane(1), QStringLiteral("Linked to K1"));
    sim->Control("status 23 00");
    ASSERT_TRUE(WaitFor([&] { return form->terminal.OperatingMode == kModeAmtor; }));
    EXPECT_EQ(Pane(0), QStringLiteral("AMTOR"));
    // A MIRVOL broadcast begun from MIRVOL ends in MIRVOL.
    form->terminal.OperatingMode = kModeMirvolBroadcast;
    form->terminal.BaseMode = kModeMirvol;
    sim->Control("status 23 00");
    ASSERT_TRUE(WaitFor([&] { return form->terminal.OperatingMode == kModeMirvol; }));
}

TEST_F(Reports, APayloadInPiecesAndAHardwareResetTwice) {
    // The rest of the payload comes later, in a read of its own, once the decoder has been
    // handed the report and waits for it: the five payload items of the first piece stay in
    // the ring while events go on being processed (the decoder processes them as it waits).
    int shortLooks = 0;
    // The rest is sent only once; restSent also stops the timer's lambda from counting further.
    bool restSent = false;
    QTimer rest;
    rest.setInterval(1);
    QObject::connect(&rest, &QTimer::timeout, [&] {
        if (restSent) {
            return;
        }
        // shortLooks counts consecutive 1 ms ticks where the ring holds exactly five items, and
        // resets on any other count. For example, ring counts of 5,5,4,5,5,5 give 1,2,0,1,2,3, so
        // the rest goes out on the sixth tick.
        shortLooks = form->Link().Ring().Count() == 5 ? shortLooks + 1 : 0;
        if (shortLooks == 3) {
            restSent = true;
            sim->Control("send 00 C9 00");
        }
    });
    rest.start();
    // Only the first piece of the report is sent here; its last payload item is followed by
    // nothing.
    sim->Control("send 80 70 81 80 00 81 81 00 C8");
    // The fourth amplitude item comes only in the rest, so this waits for the whole report to be
    // decoded.
    ASSERT_TRUE(WaitFor([&] { return form->records.amplitude[3] == 0xC9; }));
    rest.stop();
    EXPECT_TRUE(restSent);
    EXPECT_EQ(form->records.amplitude, (std::array<std::uint8_t, 4>{0x80, 0x81, 0xC8, 0xC9}));
    // The same report twice in a row must still leave the reset panel shown and its timer running.
    sim->Control("status 09");
    sim->Control("status 09");
    ASSERT_TRUE(WaitFor([&] { return form->HardwareResetPanel->isVisible(); }));
    EXPECT_TRUE(form->ResetTimer->isActive());
}

TEST(TwoStations, AMirvolLinkBetweenTwoTarvisStations) {
    StationHome a("[callsigns]\r\nMYCALL=AA1AA\r\n[system]\r\nComPort=1\r\n");
    StationHome b("[callsigns]\r\nMYCALL=BB2BB\r\n[system]\r\nComPort=1\r\n");
    // A single simulator joins both stations on one simulated channel; --station names the link it
    // creates for station B.
    SimProcess sim(a.Link(), a.home.path() + "/sim.log", a.home.path() + "/sim.sock",
                   {"--station", b.Link(), "--call-delay", "200"});
    ASSERT_TRUE(sim.Ready());
    // B's link must exist before B starts, or its start-up would find no port at Config/COM1.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(b.Link()).isSymLink(); }));
    TForm1 stationA(a.MakeEnvironment());
    stationA.CreateStartWindows();
    ASSERT_TRUE(stationA.SplashFrm()->RunSequence());
    TForm1 stationB(b.MakeEnvironment());
    stationB.CreateStartWindows();
    ASSERT_TRUE(stationB.SplashFrm()->RunSequence());

    // A calls B's call sign; both panes must name the other station before the link counts as
    // held.
    stationA.SendCommand(TextCommand(kCmdMirvolCall, "BB2BB"));
    ASSERT_TRUE(WaitFor([&] {
        return stationA.StatusPaneText(1) == QStringLiteral("Linked to BB2BB") &&
               stationB.StatusPaneText(1) == QStringLiteral("Linked to AA1AA");
    })) << stationA.StatusPaneText(1).toStdString()
        << " / " << stationB.StatusPaneText(1).toStdString();
    EXPECT_TRUE(stationA.linkStatus.linkEstablished);
    EXPECT_TRUE(stationB.linkStatus.linkEstablished);
    EXPECT_TRUE(stationB.mnuFilesSendBinaryFile->isEnabled());

    // Only A ends the transmission; the wait requires the link to end on both sides.
    stationA.SendCommand(Command(kCmdEndOfTransmission));
    ASSERT_TRUE(WaitFor([&] {
        return !stationA.linkStatus.linkEstablished && !stationB.linkStatus.linkEstablished;
    }));
    EXPECT_EQ(stationA.StatusPaneText(1), stationA.Decoder().StandbyText());
    EXPECT_EQ(stationB.StatusPaneText(1), stationB.Decoder().StandbyText());
    stationA.close();
    stationB.close();
}

} // namespace
