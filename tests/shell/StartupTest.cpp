// Start-up and shutdown of the whole program against an in-process port.
#include "config/ConfigFile.h"
#include "shell/Comfrmunit.h"
#include "shell/Folders.h"
#include "shell/Splash.h"
#include "shell/Unit1.h"
#include "tests/shell/StationFixture.h"
#include "platform/WindowMessage.h"
#include "tuning/ToolWindows.h"

#include "tests/support/QtPrinters.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

// From the first 80 41 to the last identification query, the initial settings for the
// hardware 8004, which takes the transmit gain, then the set-up of the configured mode, MIRVOL.
const char kStartupBytes[] = "80 41 80 46 80 84 80 02 80 76 80 77 80 78 80 7B 80 A0 "
                             "80 67 80 00 80 45 80 E8 80 45 80 63 80 04 80 EE 80 07 80 6C 80 01 "
                             "80 6C 80 28 "
                             "80 41 80 46 80 4D 80 80 80 63 80 04 80 DB 80 65 80 01 80 61 80 1E "
                             "80 60 80 0A 80 62 80 14 80 68 80 01 "
                             "80 13 80 4D 80 59 80 43 80 41 80 4C 80 4C 80 00 "
                             "80 51 80 54 80 56 80 5A 80 59";

TEST_F(Station, StartsUpInOrderAndClosesWithTheResetLast) {
    {
        TForm1 form(MakeEnvironment());
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Vantor Tarvis 3.0.5"));
        // The folders are made beside the configuration.
        for (const char* folder : {"Out", "In", "Config", "Msg"}) {
            EXPECT_TRUE(QDir(home.path() + "/" + folder).exists()) << folder;
        }
        EXPECT_TRUE(dialogs.boxes.empty());

        form.CreateStartWindows();
        TSplashFrm& splash = *form.SplashFrm();
        ASSERT_TRUE(splash.RunSequence());
        EXPECT_EQ(splash.Memo->toPlainText(),
                  QStringLiteral("Please Wait...\n"
                                 "Reading Configuration..........OK\n"
                                 "Initializing Modem..........OK\n"
                                 "Opening Sound Card..........OK\n"
                                 "Setting Screen Parameters..........OK\n"
                                 "Finished..........OK"));
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(splash.isVisible());
        EXPECT_TRUE(form.TimeDisplayTimer->isActive());
        EXPECT_FALSE(form.Link().Display()->IsSuspended());
        EXPECT_TRUE(form.mnuCodePSK31->isEnabled());
        EXPECT_TRUE(form.mnuSoundCardTune->isEnabled());
        EXPECT_EQ(engine.Calls(),
                  (std::vector<std::string>{"StartSoundCard", "SetFFTMode 1 255 1"}));

        // The port: opened by its link, 9600 baud, RTS raised before DTR.
        const std::string device = (home.path() + "/Config/COM1").toStdString();
        EXPECT_EQ(port->Calls(), (std::vector<std::string>{"open " + device, "configure 9600",
                                                           "RTS on", "DTR on", "configure 9600"}));
        ASSERT_TRUE(port->WaitForWritten(std::string(kStartupBytes).size() / 3 + 1));
        EXPECT_EQ(Hex(port->Written()), kStartupBytes);
        EXPECT_EQ(form.identity.dspVersion, QStringLiteral("5.3"));
        EXPECT_EQ(form.identity.hardwareVersion, QStringLiteral("8004"));
        EXPECT_FALSE(form.Link().Framer().EscapeMode());

        // Bytes still waiting for the port when the window closes are dropped; the reset goes
        // last, alone.
        port->SetWriteLimit(0);
        form.SendByte('x');
        form.SendByte('y');
        port->ClearWritten();
        form.close();
        // The port takes bytes again only once the close has emptied the queue.
        port->SetWriteLimit(-1);
        ASSERT_TRUE(port->WaitForWritten(2));
        EXPECT_EQ(Hex(port->Written()), "80 09");
        const auto calls = port->Calls();
        ASSERT_GE(calls.size(), 7U);
        EXPECT_EQ(calls[5], "RTS off");
        EXPECT_EQ(calls[6], "DTR off");
        EXPECT_FALSE(form.Link().Flags().running);
        EXPECT_FALSE(form.TimeDisplayTimer->isActive());
    }
    // The file is always rewritten, every key with its value.
    const QByteArray ini = ReadAll(IniPath());
    EXPECT_TRUE(ini.startsWith("[callsigns]\r\nMYCALL=MYCALL\r\n"));
    EXPECT_TRUE(ini.contains("\r\nComPort=1\r\n"));
    EXPECT_TRUE(ini.contains("\r\nMainWidth=750\r\nMainHeight=390\r\n"));
    EXPECT_EQ(endedWith, -1);
}

TEST_F(Station, AWindowClosedWhileAModeIsSetUpSendsNothingAfterTheReset) {
    TForm1 form(MakeEnvironment());
    form.CreateStartWindows();
    ASSERT_TRUE(form.SplashFrm()->RunSequence());
    ASSERT_TRUE(port->WaitForWritten(std::string(kStartupBytes).size() / 3 + 1));
    // The desktop session ends (or the operator chooses Exit) while the set-up of a mode waits
    // between its commands: the rest of the set-up is not sent after the reset.
    port->SetWriteLimit(0);
    port->ClearWritten();
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    form.mnuCodeAmtorClick();
    port->SetWriteLimit(-1);
    ASSERT_TRUE(port->WaitForWritten(2));
    QElapsedTimer waited;
    waited.start();
    while (form.Link().PendingTransmitCount() > 0 && waited.elapsed() < 10000) {
        QThread::msleep(1);
    }
    EXPECT_EQ(Hex(port->Written()), "80 09");
}

// Text typed and not yet released when the window closes stays unsent: a TxReady that comes
// after the closing steps began releases nothing, puts nothing after the reset and, in PSK31,
// does not key the sound card.
TEST_F(Station, TypedTextWaitingAtCloseIsNotReleased) {
    for (const char* code : {"BAUDOT", "PSK31"}) {
        SCOPED_TRACE(code);
        WriteFile(IniPath(), QByteArray("[system]\r\nComPort=1\r\nTextEntry=CHAR\r\nCode=") +
                                 code + "\r\n");
        TForm1 form(MakeEnvironment());
        form.CreateStartWindows();
        ASSERT_TRUE(form.SplashFrm()->RunSequence());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Link().PendingTransmitCount() == 0; }, 5000));
        if (QLatin1String(code) == QLatin1String("PSK31")) {
            form.terminal.OperatingMode = kModePsk31;
        }
        form.terminal.TxEnabled = true;
        form.reTXData->setFocus();
        QTest::keyClicks(form.reTXData, QStringLiteral("ABCDEFGHIJ"));
        const auto keyings = [this] {
            const auto calls = engine.Calls();
            return std::count(calls.begin(), calls.end(), "StartTX");
        };
        const auto keyedBefore = keyings();
        const int released = form.Pump().SentPosition();
        form.close();
        ASSERT_TRUE(port->WaitForWritten(2));
        EXPECT_TRUE(Hex(port->Written()).ends_with("80 09")) << Hex(port->Written());
        port->ClearWritten();
        // The modem has echoed what it had; the transmit thread says it can take more.
        form.Pump().InFlight().Reset();
        QEvent ready(static_cast<QEvent::Type>(kTxReadyMessage));
        QCoreApplication::sendEvent(&form, &ready);
        EXPECT_EQ(form.Pump().SentPosition(), released);
        EXPECT_EQ(form.Link().PendingTransmitCount(), 0);
        EXPECT_EQ(Hex(port->Written()), "");
        EXPECT_EQ(keyings(), keyedBefore);
    }
}

TEST_F(Station, ClosingRewritesTheFileEvenWhenNothingChanged) {
    {
        TForm1 form(MakeEnvironment());
        form.CreateStartWindows();
        TSplashFrm& splash = *form.SplashFrm();
        ASSERT_TRUE(splash.RunSequence());
        WriteFile(IniPath(), "[system]\r\nComPort=1\r\n; edited by hand meanwhile\r\n");
        EXPECT_FALSE(form.ConfigChanged);
        form.close();
    }
    const QByteArray ini = ReadAll(IniPath());
    EXPECT_FALSE(ini.contains("edited by hand"));
    EXPECT_TRUE(ini.contains("[screen]\r\n"));
}

TEST_F(Station, TheModeInForceIsTheModeAtTheNextStart) {
    {
        TForm1 form(MakeEnvironment());
        form.CreateStartWindows();
        ASSERT_TRUE(form.SplashFrm()->RunSequence());
        form.mnuCodeAmtor->trigger();
        EXPECT_TRUE(form.ConfigChanged);
        form.close();
    }
    EXPECT_TRUE(ReadAll(IniPath()).contains("\r\nCode=AMTOR\r\n"));
    TForm1 form(MakeEnvironment());
    form.LoadConfiguration();
    EXPECT_EQ(form.terminal.OperatingMode, 2);
}

TEST_F(Station, NoSoundCardDisablesPsk31AndGoesOn) {
    engine.startResult = 1;
    TForm1 form(MakeEnvironment());
    form.CreateStartWindows();
    TSplashFrm& splash = *form.SplashFrm();
    ASSERT_TRUE(splash.RunSequence());
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Error Opening Sound Card\nSound Card Tuning and PSK31 is disabled"));
    EXPECT_EQ(dialogs.boxes[0].caption, QString());
    EXPECT_FALSE(form.mnuCodePSK31->isEnabled());
    EXPECT_FALSE(form.mnuSoundCardTune->isEnabled());
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"StartSoundCard"}));
    EXPECT_FALSE(
        splash.Memo->toPlainText().contains(QStringLiteral("Opening Sound Card..........OK")));
    EXPECT_TRUE(splash.Memo->toPlainText().endsWith(QStringLiteral("Finished..........OK")));
    form.close();
}

TEST_F(Station, APortThatCannotBeOpenedAsksForAnotherAndCancelStopsTheStartUp) {
    openable = false;
    TForm1 form(MakeEnvironment());
    form.CreateStartWindows();
    TSplashFrm& splash = *form.SplashFrm();
    EXPECT_FALSE(splash.RunSequence());
    EXPECT_EQ(dialogs.modalDialogs, (std::vector<QString>{QStringLiteral("Serial Port Error")}));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Link().IoThreadsRunning());
    EXPECT_EQ(endedWith, -1);
}

TEST_F(Station, AMissingPortLinkOpensThePortDialog) {
    QFile::remove(home.path() + "/Config/COM1");
    WriteFile(IniPath(), "[system]\r\nComPort=97\r\n"); // no device at all
    TForm1 form(MakeEnvironment());
    form.CreateStartWindows();
    int shown = 0;
    dialogs.onModal = [&](QDialog& dialog) {
        ++shown;
        // The operator picks the port the simulator's link names.
        std::filesystem::create_symlink("/dev/null", (home.path() + "/Config/COM1").toStdString());
        static_cast<TComFrm&>(dialog).SelectedPort = 1;
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(form.SplashFrm()->RunSequence());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form.PortName, QStringLiteral("COM1"));
    form.close();
}

TEST_F(Station, ReadsTheConfigurationIntoTheWindows) {
    WriteFile(IniPath(),
              "[system]\r\nComPort=1\r\nListen=OFF\r\nEchoEnable=ON\r\n"
              "[screen]\r\nMainWidth=800\r\nMainHeight=500\r\nMainLeft=11\r\nMainTop=22\r\n"
              "FreqTune=ON\r\nFreqTuneLeft=5\r\nFreqTuneTop=6\r\n");
    {
        TForm1 form(MakeEnvironment());
        form.CreateStartWindows();
        TSplashFrm& splash = *form.SplashFrm();
        ASSERT_TRUE(splash.RunSequence());
        EXPECT_EQ(form.size(), QSize(800, 500));
        EXPECT_EQ(form.terminal.ListenState, 1);
        EXPECT_TRUE(form.mnuViewEchoData->isChecked());
        EXPECT_TRUE(form.mnuViewFreqTune->isChecked());
        EXPECT_TRUE(form.FrequencyTuneFrm->isVisible());
        EXPECT_FALSE(form.AmplitudeTuneFrm->isVisible());
        form.FrequencyTuneFrm->hide();
        form.close();
    }
    const QByteArray ini = ReadAll(IniPath());
    EXPECT_TRUE(ini.contains("\r\nFreqTune=OFF\r\n"));
    EXPECT_TRUE(ini.contains("\r\nAmpTune=OFF\r\n"));
    EXPECT_TRUE(ini.contains("\r\nMainWidth=800\r\nMainHeight=500\r\n"));
    EXPECT_TRUE(ini.contains("\r\nListen=OFF\r\n"));
}

// Positions saved on screens that are gone, and numbers edited by hand to their extremes, still
// open every window with its top-left corner on a screen, where the operator can take it.
TEST_F(Station, WindowsOpenOnAScreenWhateverThePositionsSaved) {
    WriteFile(IniPath(), "[system]\r\nComPort=1\r\n"
                         "[screen]\r\nMainLeft=100000\r\nMainTop=-100000\r\n"
                         "MainHeight=-2147483648\r\nTransmitHeight=2147483647\r\n"
                         "AmpTuneLeft=-2147483648\r\nAmpTuneTop=2147483647\r\n"
                         "FreqTuneLeft=2147483647\r\nFreqTuneTop=-2147483648\r\n"
                         "MirvolStatLeft=-5000\r\nMirvolStatTop=40\r\n"
                         "SoundTuneLeft=30000\r\nSoundTuneTop=30000\r\n");
    TForm1 form(MakeEnvironment());
    form.LoadConfiguration();
    auto onAScreen = [](const QWidget* window) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->availableGeometry();
            const QSize grip(std::min(window->width(), 100), std::min(window->height(), 30));
            if (area.contains(QRect(window->pos(), grip))) {
                return true;
            }
        }
        return false;
    };
    for (const QWidget* window :
         {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.AmplitudeTuneFrm),
          static_cast<QWidget*>(form.FrequencyTuneFrm),
          static_cast<QWidget*>(form.MirvolStatisticsFrm),
          static_cast<QWidget*>(form.SoundTuneFrm)}) {
        EXPECT_TRUE(onAScreen(window)) << window->metaObject()->className() << " at "
                                       << window->pos().x() << "," << window->pos().y();
    }
    for (const int size : form.Splitter2->sizes()) {
        EXPECT_GE(size, 0);
    }
}

TEST_F(Station, AFailedSaveIsReportedAndLeavesTheFile) {
    TForm1 form(MakeEnvironment());
    form.LoadConfiguration();
    const QByteArray before = ReadAll(IniPath());
    // The Config folder becomes read-only: the new file cannot be made beside the old one.
    QFile::setPermissions(home.path() + "/Config", QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(home.path() + "/Config").isWritable(); // root ignores it
    form.ConfigChanged = true;
    if (!writable) {
        EXPECT_FALSE(form.SaveConfiguration());
        EXPECT_TRUE(form.ConfigChanged);
        ASSERT_EQ(dialogs.boxes.size(), 1U);
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("ERROR"));
        EXPECT_EQ(ReadAll(IniPath()), before);
    }
    QFile::setPermissions(home.path() + "/Config",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A folder in the place of the file defeats root too.
    QFile::remove(IniPath());
    QDir().mkpath(IniPath() + "/blocked");
    dialogs.boxes.clear();
    EXPECT_FALSE(form.SaveConfiguration());
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("tarvis.ini")));
    EXPECT_TRUE(QFileInfo(IniPath()).isDir());
    form.close();
}

TEST(Folders, OnlyMissingFoldersAreMadeAndFailuresAreNamed) {
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Msg"));
    QDir(home.path()).mkpath(QStringLiteral("In"));
    QDir(home.path()).mkpath(QStringLiteral("Config"));
    const Folders folders = ComputeFolders(home.path());
    EXPECT_EQ(folders.home, home.path() + "/");
    EXPECT_EQ(folders.upload, home.path() + "/Out/");
    EXPECT_TRUE(CreateMissingFolders(folders).isEmpty());
    EXPECT_TRUE(QDir(folders.upload).exists());

    QTemporaryDir blocked;
    // Files in the way of the folders.
    for (const char* name : {"Out", "Msg"}) {
        QFile f(blocked.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(
        CreateMissingFolders(ComputeFolders(blocked.path())),
        (QStringList{"Error Creating Upload Directory!", "Error Creating Message Directory!"}));
}


// Runs the event loop until the condition holds; false when it did not within 15 s.
bool WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 15000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The modem's port goes away while the window is up: the operator is told at once, by the
// status bar and a notice that does not block; typed text stays in the pane and nothing goes
// out; when the port is back the start-up exchange, the initial settings and the mode's
// set-up run again and the notice says so.
TEST_F(Station, LostPortIsToldKeepsTheTypedTextAndIsSetUpAgainWhenBack) {
    TForm1 form(MakeEnvironment());
    form.CreateStartWindows();
    ASSERT_TRUE(form.SplashFrm()->RunSequence());
    ASSERT_TRUE(port->WaitForWritten(std::string(kStartupBytes).size() / 3 + 1));
    const auto notice = [&] { return form.findChild<QMessageBox*>(QStringLiteral("PortNotice")); };
    EXPECT_FALSE(notice() != nullptr && notice()->isVisible());

    port->Vanish();
    ASSERT_TRUE(WaitUntil([&] { return form.StatusPaneText(1) == QStringLiteral("COM1 LOST"); }));
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_FALSE(notice()->isModal());
    EXPECT_EQ(notice()->windowTitle(), QStringLiteral("Modem lost"));
    EXPECT_TRUE(notice()->text().startsWith(QStringLiteral("COM1 has gone: ")));
    ASSERT_FALSE(sound.played.empty());
    EXPECT_EQ(sound.played.back(), "exclamation");
    EXPECT_TRUE(dialogs.boxes.empty()); // nothing modal stands in the way
    EXPECT_FALSE(form.Link().IoThreadsRunning());
    EXPECT_EQ(port->Calls().back(), "close");

    // What the operator types meanwhile stays in the pane; nothing goes out.
    port->ClearWritten();
    form.reTXData->setFocus();
    QTest::keyClicks(form.reTXData, QStringLiteral("CQ DE MYCALL"));
    QTest::keyClick(form.reTXData, Qt::Key_Return);
    // Tries of the port come and go meanwhile without a word.
    const auto opens = [&] {
        const auto calls = port->Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string& c) { return c.starts_with("open "); });
    };
    const auto opensBefore = opens();
    ASSERT_TRUE(WaitUntil([&] { return opens() >= opensBefore + 2; }));
    EXPECT_EQ(form.StatusPaneText(1), QStringLiteral("COM1 LOST"));
    EXPECT_EQ(form.reTXData->toPlainText(), QStringLiteral("CQ DE MYCALL\n"));
    EXPECT_EQ(port->Written(), "");

    // Back: the whole start-up exchange and set-up again, then the kept text.
    port->SetOpenable(true);
    ASSERT_TRUE(WaitUntil([&] { return notice()->windowTitle() == QStringLiteral("Modem back"); }));
    EXPECT_EQ(notice()->text(),
              QStringLiteral("COM1 is back: the modem has been set up again for the mode in use."));
    EXPECT_EQ(form.StatusPaneText(1), form.Decoder().StandbyText());
    EXPECT_TRUE(Hex(port->Written()).starts_with(kStartupBytes)) << Hex(port->Written());
    // What was typed meanwhile is still there, to go once a link is made.
    EXPECT_EQ(form.reTXData->toPlainText(), QStringLiteral("CQ DE MYCALL\n"));
    EXPECT_TRUE(dialogs.boxes.empty());
    form.close();
}

// A port that comes back with a modem that does not answer is told and tried again; one whose
// modem reports damaged firmware is told, and left alone until the program is restarted.
TEST_F(Station, PortBackWithoutAWorkingModemIsToldAndTriedAgainOrLeft) {
    TForm1 form(MakeEnvironment());
    form.CreateStartWindows();
    ASSERT_TRUE(form.SplashFrm()->RunSequence());
    ASSERT_TRUE(port->WaitForWritten(std::string(kStartupBytes).size() / 3 + 1));
    port->Vanish();
    ASSERT_TRUE(WaitUntil([&] { return form.StatusPaneText(1) == QStringLiteral("COM1 LOST"); }));
    QMessageBox* notice = form.findChild<QMessageBox*>(QStringLiteral("PortNotice"));
    ASSERT_NE(notice, nullptr);

    modem->SetFirmwareStatus(std::nullopt); // 80 02 goes unanswered
    port->SetOpenable(true);
    ASSERT_TRUE(WaitUntil([&] { return notice->text().contains(QStringLiteral("does not")); }));
    EXPECT_EQ(notice->text(), QStringLiteral("COM1 is there again, but the modem does not answer."
                                             "\n\nTarvis keeps trying. Check the modem's power "
                                             "and cable."));
    EXPECT_TRUE(form.PortRetryTimer->isActive());
    EXPECT_FALSE(form.Link().IoThreadsRunning());

    modem->SetFirmwareStatus(0x02);
    ASSERT_TRUE(WaitUntil([&] { return notice->text().contains(QStringLiteral("reports")); }));
    EXPECT_EQ(notice->text(), QStringLiteral("COM1 is back, but the modem reports: LOD memory "
                                             "error!\n\nRestart Tarvis to reload its firmware."));
    EXPECT_FALSE(form.PortRetryTimer->isActive());
    EXPECT_FALSE(form.Link().IoThreadsRunning());
    EXPECT_EQ(form.StatusPaneText(1), QStringLiteral("COM1 LOST"));
    EXPECT_TRUE(dialogs.boxes.empty());
    form.close();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
