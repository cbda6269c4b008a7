// The configuration pages and the print squelch dialog on a main window whose commands are
// recorded one string per SendCommand call: what opening fills in, the command strings of
// every close and of Apply in their order, the rule between re-running the mode's set-up and
// the direct refresh, Defaults, the live controls, and input that is not what it should be.
#include "config/Config1.h"
#include "config/ConfigFile.h"
#include "config/Unit3.h"
#include "modes/ModeSetup.h"
#include "tests/modes/ModeStation.h"
#include "tests/support/ClickOnPage.h"
#include "tuning/ToolWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

using Sequence = std::vector<std::string>;

// The call-sign command is this fixed prefix followed by whatever TextParameter makes of the text
// MYCALL. kMirvolSetUp therefore matches only while the stored call sign is that text, so a test
// comparing against it must not load or type another call sign first.
const std::string kMyCall = "80 13" + TextParameter("MYCALL");
// The seventeen commands that re-running MIRVOL's set-up sends, in the order they are sent. Tests
// compare whole recorded sequences against it, so one command added, dropped or moved in the
// set-up fails every test that uses it.
const Sequence kMirvolSetUp = {
    "80 41",       "80 46",       "80 4D",       "80 80",       "80 63 80 04", "80 DB",
    "80 65 80 01", "80 61 80 1E", "80 60 80 0A", "80 62 80 14", "80 68 80 01", kMyCall,
    "80 51",       "80 54",       "80 56",       "80 5A",       "80 59"};

// Takes the left sequence by value and appends the right one to that copy, so neither operand
// changes. For example, common + kMirvolSetUp yields six plus seventeen, twenty-three strings,
// with common's first.
Sequence operator+(Sequence a, const Sequence& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds start-up, opening and clicking helpers on top of ModeStation. The members form, sent,
// dialogs, home and engine are used here but not declared in this class.
class ConfigPages : public ModeStation {
protected:
    // A main window as the start-up makes it: its dialogs first, then the configuration.
    void Start(const QByteArray& ini = {}, const QString& hardware = QStringLiteral("8004")) {
        // COM port 1 always comes first, and the caller's text is appended under [system]. A bare
        // entry such as "TXEnable=OFF\r\n" therefore lands in the system section, and a caller
        // must open its own section header to reach [baudot], [ascii] or the others.
        WriteFile(IniPath(), "[system]\r\nComPort=1\r\n" + ini);
        // Each call replaces any earlier window. Calling Start a second time in one test starts
        // over with a new window and the rewritten file.
        form = std::make_unique<TForm1>(MakeEnvironment());
        form->CreateStartWindows();
        // Loading follows the creation of the start windows. The print squelch dialog already
        // exists at that point and takes its level from the file, which the print squelch test
        // checks.
        form->LoadConfiguration();
        // Set after loading, so the hardware chosen by the test overrides whatever loading left
        // there. The gain lists and the transmit gain command depend on it.
        form->identity.hardwareVersion = hardware;
        // The recorder is installed last, so nothing sent while the window was made or the file
        // was loaded is in sent. Each command becomes one hex string.
        form->Modes().sendCommand = [this](const Bytes& command) { sent.push_back(Hex(command)); };
    }
    // Opens the pages; `inside` works the dialog while it is shown and closes it.
    void Run(const std::function<void(TForm2&)>& inside) {
        // Replaced on every Run. The hook copies `inside` and hands the dialog's own result back
        // as the modal result, so the window sees the same accept or reject the buttons produce.
        dialogs.onModal = [inside](QDialog& dialog) {
            auto& pages = static_cast<TForm2&>(dialog);
            // The pages are shown before `inside` runs, because the clicks and key presses in the
            // tests act only on visible widgets. This also lets the tests check isVisible after
            // Apply and after Defaults.
            pages.show();
            inside(pages);
            return pages.result();
        };
        // Cleared here rather than in Start, so sent holds only what this opening and its close
        // send. Any state the window carries over from an earlier Run in the same test still
        // shapes that sequence.
        sent.clear();
        // Triggering the menu action runs the whole modal session, `inside` included, before this
        // call returns.
        form->ConfigurationPages1->trigger();
    }
    // Brings the button's page to the front and clicks it as the operator would.
    void Click(QAbstractButton* button) { test::ClickOnPage(*form->Form2->ConfigFolder, button); }
    // A missing child records a failure that names the object, and the test goes on. The result is
    // searched among all descendants of the configuration pages, whichever page holds the child.
    template <typename T> T* Find(const char* name) {
        T* found = form->Form2->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Every test closes through Cancel unless it checks another way out. Cancel still applies the
    // settings, so its command sequence is what most tests compare against.
    void Cancel(TForm2& pages) { Click(pages.Button1); }
};

TEST_F(ConfigPages, CancelInMirvolAppliesAndRunsTheSetUpAgain) {
    Start();
    form->ConfigChanged = true;
    Run([&](TForm2& pages) {
        EXPECT_EQ(pages.windowTitle(), QStringLiteral("Vantor Tarvis Configuration"));
        EXPECT_EQ(pages.ConfigFolder->currentWidget()->objectName(), QStringLiteral("MirvolSheet"));
        EXPECT_TRUE(sent.empty()); // nothing goes before the dialog closes in MIRVOL
        Cancel(pages);
    });
    // Six commands come first on every close. MIRVOL's full set-up follows because transmission is
    // enabled by default in a file that does not name it.
    EXPECT_EQ(sent,
              (Sequence{"80 67 80 00", "80 45", "80 58", "80 6C 80 01", "80 6C 80 28", "80 DB"} +
               kMirvolSetUp));
    // Cancel only clears the flag before the apply sets it again.
    EXPECT_TRUE(form->ConfigChanged);
    EXPECT_TRUE(form->terminal.TxEnabled);
}

// All three cases share one window and run in sequence. Each case relies on the state the case
// before it left: the link flag set in the second case stays set in the third.
TEST_F(ConfigPages, TheRuleBetweenTheSetUpAndTheDirectRefresh) {
    // Transmission disabled, no link: the direct refresh.
    Start("TXEnable=OFF\r\n");
    Run([&](TForm2& pages) { Cancel(pages); });
    const Sequence common = {"80 67 80 00", "80 45",       "80 58",
                             "80 6C 80 01", "80 6C 80 28", "80 DB"};
    // With no link and transmission disabled, the direct refresh adds just two commands after the
    // common six, and the MIRVOL transmit button reads TX DIS.
    EXPECT_EQ(sent, (common + Sequence{"80 DB", "80 6C 80 01"}));
    EXPECT_FALSE(form->terminal.TxEnabled);
    EXPECT_EQ(form->bars.butMVLTXEnable->text(), QStringLiteral("TX DIS"));

    // Linked with transmission disabled: the set-up, as for transmission enabled.
    form->linkStatus.linkEstablished = true;
    Run([&](TForm2& pages) { Cancel(pages); });
    EXPECT_EQ(sent, common + kMirvolSetUp);

    // While the modem transmits: always the direct refresh. (The set-up turned listen off.)
    form->settings.TXEnable = QStringLiteral("EN");
    form->linkStatus.transmitting = true;
    Run([&](TForm2& pages) { Cancel(pages); });
    // The third command differs from the common six because the set-up run in the case before
    // changed the listen state.
    EXPECT_EQ(sent, (Sequence{"80 67 80 00", "80 45", "80 48", "80 6C 80 01", "80 6C 80 28",
                              "80 DB", "80 DB", "80 6C 80 01"}));
    EXPECT_TRUE(form->terminal.TxEnabled);
}

TEST_F(ConfigPages, BaudotOpensWith84AndEndsWith85AroundTheApply) {
    Start("TXEnable=OFF\r\nPrintSquelchSetting=40\r\n[baudot]\r\nB_TXEnable=OFF\r\n");
    // The form is switched to Baudot before opening. Opening then sends one command while the
    // dialog is up, and closing ends with another, as the expected sequence shows.
    SetUpBaudot(form->Modes());
    Run([&](TForm2& pages) {
        // Only the opening command is recorded at this point, because Run cleared sent just before
        // triggering the action.
        EXPECT_EQ(sent, Sequence{"80 84"});
        EXPECT_EQ(pages.ConfigFolder->currentWidget()->objectName(), QStringLiteral("BaudotSheet"));
        Cancel(pages);
    });
    // Transmission disabled in Baudot: the direct refresh, one code-type command.
    EXPECT_EQ(sent,
              (Sequence{"80 84", "80 67 80 00", "80 45", "80 58", "80 6C 80 01", "80 6C 80 28",
                        "80 E8 80 28", "80 DB", "80 5B", "80 DB", "80 6C 80 01", "80 C0",
                        "80 E3 80 14", "80 ED 80 14", "80 D3", "80 5B", "80 85"}));
    // The marker on the amplitude tune window is hidden after this close, even though a level of
    // 40 was sent to the modem.
    EXPECT_FALSE(form->AmplitudeTuneFrm->PrintSquelch->isVisibleTo(form->AmplitudeTuneFrm));
    EXPECT_EQ(form->StatusPaneText(3), QStringLiteral("USOS"));
}

TEST_F(ConfigPages, PrintSquelchOnTheGeneralPageByMode) {
    Start("TXEnable=OFF\r\n[baudot]\r\nB_TXEnable=OFF\r\n");
    SetUpBaudot(form->Modes());
    Run([&](TForm2& pages) {
        // Setting the spin box changes the level at once, while the dialog is still open, before
        // Cancel applies it.
        pages.cfgPSLevelSpin->setValue(70);
        Cancel(pages);
    });
    // The print squelch dialog's own reaction to the new level, then the page's command.
    EXPECT_EQ(std::vector<std::string>(sent.begin() + 6, sent.begin() + 9),
              (Sequence{"80 E8", "80 46", "80 E8 80 46"}));
    EXPECT_TRUE(form->AmplitudeTuneFrm->PrintSquelch->isVisibleTo(form->AmplitudeTuneFrm));
    EXPECT_EQ(form->AmplitudeTuneFrm->PrintSquelch->x(), PrintSquelchMarkerLeft(70));

    // In MIRVOL no print squelch command is sent and the markers are hidden.
    SetUpMirvol(form->Modes());
    Run([&](TForm2& pages) { Cancel(pages); });
    for (const std::string& command : sent) {
        // rfind with a start position of 0 only matches at the start of the string, so this
        // rejects any command beginning with the print squelch prefix.
        EXPECT_NE(command.rfind("80 E8", 0), 0u) << command;
    }
    EXPECT_FALSE(form->AmplitudeTuneFrm->PrintSquelch->isVisibleTo(form->AmplitudeTuneFrm));
}

TEST_F(ConfigPages, AsciiDirectRefreshWithReversedPolarity) {
    // The PTT times go through the [ascii] section. The first of them, 7, shows up as 07 in the
    // refresh below.
    Start("TXEnable=OFF\r\n[ascii]\r\nS_TXEnable=OFF\r\nS_PTTON=7\r\nS_PTTOFF=300\r\n");
    SetUpAscii(form->Modes());
    Run([&](TForm2& pages) {
        Click(Find<QRadioButton>("AsciiPolarityReverse"));
        // Apply runs the same refresh as a close but keeps the dialog open, so the recorded tail
        // can be checked before Cancel sends its own commands.
        Click(pages.Button2); // Apply: the dialog stays
        EXPECT_TRUE(pages.isVisible());
        // Reversed polarity is already in effect in these last five commands, because the radio
        // button was clicked before Apply.
        EXPECT_EQ(std::vector<std::string>(sent.end() - 5, sent.end()),
                  (Sequence{"80 DB", "80 6C 80 01", "80 E3 80 07", "80 ED 80 2C", "80 4B"}));
        Cancel(pages);
    });
    EXPECT_EQ(form->settings.S_Polarity, QStringLiteral("REV"));
    EXPECT_FALSE(form->terminal.NormFlag);
    EXPECT_EQ(form->StatusPaneText(5), QStringLiteral("REV"));
    // Cancel's apply also runs the direct refresh, and this ASCII close ends with a command of its
    // own, after all the refresh commands.
    EXPECT_EQ(sent.back(), "80 86");
}

TEST_F(ConfigPages, AmtorDirectRefreshFollowsTheMirvolTransmitEnable) {
    Start("TXEnable=OFF\r\n[amtor]\r\nA_EndOfLine=CR LF LTRS\r\nA_WRU=OFF\r\n");
    SetUpAmtor(form->Modes());
    // Preset to a different value, so the check below shows that the refresh rebuilt the line
    // ending from the A_EndOfLine entry and did not keep the old one.
    form->terminal.EndOfLineText = "\r";
    Run([&](TForm2& pages) { Cancel(pages); });
    // With only MIRVOL's TXEnable=OFF in the file, AMTOR's transmit button and the terminal's flag
    // both end up disabled.
    EXPECT_EQ(form->bars.butAmtorTXEnable->text(), QStringLiteral("TX DIS"));
    EXPECT_FALSE(form->terminal.TxEnabled);
    EXPECT_EQ(form->terminal.EndOfLineText, Bytes("\r\n<"));
    EXPECT_EQ(std::vector<std::string>(sent.end() - 5, sent.end()),
              (Sequence{"80 DB", "80 6C 80 01", "80 C2", "80 C4", "80 5B"}));
}

TEST_F(ConfigPages, TransmitGainIsSentOnlyOnTheHardwareThatTakesIt) {
    struct Case {
        const char* hardware;
        bool sendsTransmitGain;
    };
    // The first three hardware versions take the transmit gain and the last does not. The same
    // flag is compared against the visibility of the combo box and against the command being sent.
    for (const Case& c :
         {Case{"800A", true}, Case{"8004", true}, Case{"800B", true}, Case{"8002", false}}) {
        // Each case calls Start again, so every hardware version gets a new window and a new file.
        Start("TXEnable=OFF\r\n", QLatin1String(c.hardware));
        Run([&](TForm2& pages) {
            // isHidden reflects only the combo's own hide flag, so its result does not depend on
            // whether the page holding it is in front.
            EXPECT_EQ(!pages.TXGainCombo->isHidden(), c.sendsTransmitGain) << c.hardware;
            Cancel(pages);
        });
        // Only the exact command with the gain value 28 is searched for, and that is the value
        // every case's close would send.
        const bool sent28 = std::find(sent.begin(), sent.end(), "80 6C 80 28") != sent.end();
        EXPECT_EQ(sent28, c.sendsTransmitGain) << c.hardware;
    }
}

TEST_F(ConfigPages, AMirvol2000ModemHidesListenAndKeepsItOn) {
    Start();
    form->identity.mirvol2000 = true;
    // Listen is set on before opening, so the test can check that the hidden box cannot turn it
    // off.
    form->terminal.ListenState = 1;
    Run([&](TForm2& pages) {
        EXPECT_TRUE(pages.ListenBox->isHidden());
        Cancel(pages);
    });
    // The third command of the close is the same one a default close sends, and the stored Listen
    // setting reads ON.
    EXPECT_EQ(sent[2], "80 58");
    EXPECT_EQ(form->settings.Listen, QStringLiteral("ON"));
}

TEST_F(ConfigPages, GainListsAndTheCodesTheyCannotShow) {
    // 8004 with a transmit code of 0: "-9dB" shown and the code 37 at once.
    Start("TXGain=nonsense\r\nRXGain=+6dB\r\n", QStringLiteral("8004"));
    // The unreadable TXGain text in the file is bypassed by setting the code 0 directly. The 8004
    // list has no entry for 0.
    form->settings.TXGain = 0;
    Run([&](TForm2& pages) {
        EXPECT_EQ(pages.TXGainCombo->currentText(), QStringLiteral("-9dB"));
        // Opening alone has already stored 37, before any close, to match the "-9dB" entry the
        // combo fell back to.
        EXPECT_EQ(form->settings.TXGain, 37);
        EXPECT_EQ(pages.TXGainCombo->count(), 9);
        EXPECT_EQ(pages.RXGainCombo->count(), 9);
        EXPECT_EQ(pages.RXGainCombo->currentText(), QStringLiteral("+6dB"));
        Cancel(pages);
    });
    // A receive gain of the table beyond the list is shown and kept, not lost.
    form->settings.RXGain = 30;
    Run([&](TForm2& pages) {
        EXPECT_EQ(pages.RXGainCombo->currentText(), QStringLiteral("+24dB"));
        Cancel(pages);
    });
    EXPECT_EQ(form->settings.RXGain, 30);
    // Other hardware: +3 dB receive shows "+0dB" and becomes 1; three receive gains only.
    Start("RXGain=+3dB\r\n", QStringLiteral("8002"));
    Run([&](TForm2& pages) {
        EXPECT_EQ(pages.RXGainCombo->count(), 3);
        EXPECT_EQ(pages.RXGainCombo->currentText(), QStringLiteral("+0dB"));
        EXPECT_EQ(form->settings.RXGain, 1);
        pages.RXGainCombo->setCurrentText(QStringLiteral("+12dB"));
        Cancel(pages);
    });
    EXPECT_EQ(form->settings.RXGain, 3);
}

TEST_F(ConfigPages, OkWritesTheFileBeforeTheChangesApply) {
    Start();
    Run([&](TForm2& pages) {
        // CWID is switched on and the retry count edited before OK, so the file and the settings
        // can be compared afterwards.
        Click(Find<QRadioButton>("sysCWIDON"));
        Find<QLineEdit>("edNormalRetries")->setText(QStringLiteral("12abc"));
        Click(pages.Button3);
    });
    // The file still holds the values from before the edits, CWID off and a retry count of 30,
    // while the settings hold the new ones. The write happened before the changes were applied.
    const QByteArray file = ReadAll(IniPath());
    EXPECT_TRUE(file.contains("CWID=OFF\r\n"));
    EXPECT_TRUE(file.contains("NormalRetry=30\r\n"));
    EXPECT_EQ(form->settings.CWID, QStringLiteral("ON"));
    // Only the leading number of "12abc" is kept.
    EXPECT_EQ(form->settings.NormalRetry, 12);
    EXPECT_TRUE(form->ConfigChanged);
}

TEST_F(ConfigPages, DefaultsRestoreTheFactoryValuesCloseAndApply) {
    Start("PrintSquelchSetting=50\r\nFSKPol=REV\r\n[callsigns]\r\nMYCALL=AA1AA\r\n"
          "[ascii]\r\nS_SyncIdle=ON\r\n[baudot]\r\nB_Rate=75\r\n[fsk]\r\nAMTORMark=1000\r\n");
    // The loaded values are checked first, so the factory values below cannot just be values the
    // file never set.
    EXPECT_EQ(form->settings.MYCALL, QStringLiteral("AA1AA"));
    EXPECT_EQ(form->settings.B_Rate, 75);
    EXPECT_EQ(form->settings.PrintSquelchSetting, 50);
    Run([&](TForm2& pages) {
        // The call sign is typed before Defaults. Defaults keeps the typed call sign, which the
        // checks after the close confirm.
        pages.edMyCall->setText(QStringLiteral("XX9XX"));
        Click(pages.butDefaults);
        // Defaults closes the dialog by itself, without OK or Cancel.
        EXPECT_FALSE(pages.isVisible());
    });
    const Settings& s = form->settings;
    EXPECT_EQ(s.PrintSquelchSetting, 68);
    EXPECT_EQ(s.S_SyncIdle, QStringLiteral("OFF"));
    EXPECT_EQ(s.B_Rate, 45);
    EXPECT_EQ(s.AMTORMark, 2125);
    EXPECT_EQ(s.AMTORCenter, 2210);
    // Kept: the polarity and the call sign typed (stored as it was typed).
    EXPECT_EQ(s.FSKPol, QStringLiteral("REV"));
    EXPECT_EQ(s.MYCALL, QStringLiteral("XX9XX"));
    EXPECT_TRUE(form->ConfigChanged);
    EXPECT_EQ(form->Form3->PSLevelSpin->value(), 68);
}

TEST_F(ConfigPages, TonesShowTheirCentreAndShiftAsTheyAreTyped) {
    Start();
    Run([&](TForm2& pages) {
        // The centre is the mean of the two tones and the shift is their difference: (1275 + 1445)
        // / 2 = 1360 and 1445 − 1275 = 170. Both labels update while the text is typed.
        Find<QLineEdit>("BaudotMARK")->setText(QStringLiteral("1275"));
        Find<QLineEdit>("BaudotSPACE")->setText(QStringLiteral("1445"));
        EXPECT_EQ(Find<QLabel>("BaudotCenterLabel")->text(), QStringLiteral("1360"));
        EXPECT_EQ(Find<QLabel>("BaudotShiftLabel")->text(), QStringLiteral("170"));
        EXPECT_EQ(Find<QLabel>("PModeCenterLabel")->text(), QStringLiteral("2200"));
        // Space below mark: the shift stays positive.
        Find<QLineEdit>("AmtorSPACE")->setText(QStringLiteral("2000x"));
        EXPECT_EQ(Find<QLabel>("AmtorShiftLabel")->text(), QStringLiteral("125"));
        Cancel(pages);
    });
    // The centre computed while typing is stored on close, along with the space tone read from
    // "2000x".
    EXPECT_EQ(form->settings.BAUDOTCenter, 1360);
    EXPECT_EQ(form->settings.AMTORSpace, 2000);
}

TEST_F(ConfigPages, ModulationShowsItsBlockSize) {
    Start("[fec]\r\nFECMod=8PSM\r\n");
    Run([&](TForm2& pages) {
        // The block size label follows the modulation loaded from [fec], and it changes at once
        // when another modulation is clicked.
        EXPECT_EQ(pages.FECBlockSizeLabel->text(), QStringLiteral("255"));
        EXPECT_EQ(pages.FECCodeEfficLabel->text(), QStringLiteral("60%"));
        Click(Find<QRadioButton>("butFECMod2DPSM"));
        EXPECT_EQ(pages.FECBlockSizeLabel->text(), QStringLiteral("51"));
        Cancel(pages);
    });
    EXPECT_EQ(form->settings.FECMod, QStringLiteral("2DPSM"));
    EXPECT_EQ(form->settings.FECBlockSize, 51);
}

TEST_F(ConfigPages, LockedDuringALinkAndWhileABroadcastRuns) {
    Start();
    // The same window is opened unlinked and then linked. Every control checked is enabled in the
    // first pass and disabled in the second, except the CWID switch, which stays enabled in both.
    for (const bool linked : {false, true}) {
        form->linkStatus.linkEstablished = linked;
        Run([&](TForm2& pages) {
            EXPECT_EQ(pages.butDefaults->isEnabled(), !linked);
            EXPECT_EQ(pages.BaudotRateCombo->isEnabled(), !linked);
            EXPECT_EQ(Find<QLineEdit>("edPModeMaxUp")->isEnabled(), !linked);
            EXPECT_EQ(Find<QRadioButton>("mirvolAFChannel2")->isEnabled(), !linked);
            EXPECT_EQ(pages.edMyCall->isEnabled(), !linked);
            EXPECT_TRUE(Find<QRadioButton>("sysCWIDON")->isEnabled());
            Cancel(pages);
        });
    }
    form->linkStatus.linkEstablished = false;
    // With the link cleared, the broadcast mode alone disables Defaults and brings the General
    // page to the front on opening.
    form->terminal.OperatingMode = kModeMirvolBroadcast;
    Run([&](TForm2& pages) {
        EXPECT_FALSE(pages.butDefaults->isEnabled());
        EXPECT_EQ(pages.ConfigFolder->currentWidget()->objectName(),
                  QStringLiteral("GeneralSheet"));
        Cancel(pages);
    });
}

TEST_F(ConfigPages, PortsListedOnceAndAChangeTakesEffectAtTheNextStart) {
    Start();
    // The port list is checked on two openings, so an opening that adds entries to a list already
    // filled would show up as a duplicate.
    for (int opening = 0; opening < 2; ++opening) {
        Run([&](TForm2& pages) {
            // The port in use is listed although this program holds it.
            EXPECT_EQ(pages.PortBox->findText(QStringLiteral("COM1")), 0);
            EXPECT_EQ(pages.PortBox->currentText(), QStringLiteral("COM1"));
            QStringList items;
            for (int i = 0; i < pages.PortBox->count(); ++i) {
                items << pages.PortBox->itemText(i);
            }
            EXPECT_EQ(items.removeDuplicates(), 0);
            Cancel(pages);
        });
    }
    // Another port, chosen the way the operator chooses it, then OK.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    std::filesystem::create_symlink(::ptsname(terminal),
                                    (home.path() + "/Config/COM7").toStdString());
    Run([&](TForm2& pages) {
        const int index = pages.PortBox->findText(QStringLiteral("COM7"));
        ASSERT_GE(index, 0);
        pages.PortBox->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for an operator's
        // choice, so the signal is emitted by hand to reach the page's handler.
        emit pages.PortBox->activated(index);
        Click(pages.Button3);
    });
    // OK writes the file before the change applies, so it still names port 1. A single information
    // box tells the operator the new port needs a restart.
    EXPECT_TRUE(ReadAll(IniPath()).contains("ComPort=1\r\n"));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(
        dialogs.boxes[0].text,
        QStringLiteral("Changes in COM Port will not take effect until program is restarted."));
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Information);
    // The chosen port is stored in the window at once, and the next save writes it to the file.
    EXPECT_EQ(form->PortName, QStringLiteral("COM7"));
    EXPECT_TRUE(form->SaveConfiguration());
    EXPECT_TRUE(ReadAll(IniPath()).contains("ComPort=7\r\n"));
    ::close(terminal);
}

TEST_F(ConfigPages, EditsStoreTheirLeadingNumber) {
    Start();
    Run([&](TForm2& pages) {
        Find<QLineEdit>("edRobustRetries")->setText(QStringLiteral("letters"));
        // The leading space leaves no leading number, so the stored value is 0, the same as for
        // the letters above it.
        Find<QLineEdit>("edFailRetries")->setText(QStringLiteral(" 7"));
        Find<QLineEdit>("edChatCount")->setText(QStringLiteral("-3"));
        // A number too large for an int is stored as INT_MAX rather than wrapping.
        Find<QLineEdit>("edPModeMaxUp")->setText(QStringLiteral("99999999999999999999"));
        // The spin box's own line edit is emptied, bypassing the spin box's value.
        pages.PSK31Squelch->findChild<QLineEdit*>()->clear();
        Cancel(pages);
    });
    const Settings& s = form->settings;
    EXPECT_EQ(s.RobustRetry, 0);
    EXPECT_EQ(s.FailRetry, 0);
    EXPECT_EQ(s.ChatCount, 0);
    EXPECT_EQ(s.P_MaxUp, INT_MAX);
    EXPECT_EQ(s.PSK31_SQUELCH, 69); // an empty squelch keeps its value
}

TEST_F(ConfigPages, SoundCardDevicesAreChosenByNameAndAMissingChoiceIsKept) {
    // The capture list shows "System default" first and then the engine's devices in the engine's
    // order. With no capture device in the file, the default entry is chosen.
    engine.captureDevices = {QStringLiteral("USB Audio CODEC: - (hw:1,0)"),
                             QStringLiteral("default")};
    engine.playbackDevices = {QStringLiteral("default")};
    Start("[psk31]\r\nPSK31_PlaybackDevice=USB Audio CODEC: - (hw:1,0)\r\n");
    auto items = [](const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) {
            texts << combo->itemText(i);
        }
        return texts;
    };
    Run([&](TForm2& pages) {
        EXPECT_EQ(items(pages.PSK31CaptureDevice),
                  (QStringList{"System default", "USB Audio CODEC: - (hw:1,0)", "default"}));
        EXPECT_EQ(pages.PSK31CaptureDevice->currentIndex(), 0);
        // The chosen playback device is unplugged: it stays chosen, marked as missing.
        EXPECT_EQ(items(pages.PSK31PlaybackDevice),
                  (QStringList{"System default", "default",
                               "USB Audio CODEC: - (hw:1,0) (not present)"}));
        EXPECT_EQ(pages.PSK31PlaybackDevice->currentIndex(), 2);
        // The page is brought to the front and the combo given focus so the key press reaches it.
        // Down moves the choice from index 0 to the USB device.
        pages.ConfigFolder->setCurrentIndex(kPagePsk31);
        pages.PSK31CaptureDevice->setFocus();
        QTest::keyClick(pages.PSK31CaptureDevice, Qt::Key_Down);
        Cancel(pages);
    });
    EXPECT_EQ(form->settings.PSK31_CaptureDevice, QStringLiteral("USB Audio CODEC: - (hw:1,0)"));
    EXPECT_EQ(form->settings.PSK31_PlaybackDevice, QStringLiteral("USB Audio CODEC: - (hw:1,0)"));
    // Both device names are saved without the " (not present)" marker, the capture line directly
    // before the playback line.
    ASSERT_TRUE(form->SaveConfiguration());
    EXPECT_TRUE(ReadAll(IniPath()).contains(
        "PSK31_CaptureDevice=USB Audio CODEC: - (hw:1,0)\r\n"
        "PSK31_PlaybackDevice=USB Audio CODEC: - (hw:1,0)\r\n"));

    // Back to the system default: an empty name.
    Run([&](TForm2& pages) {
        // Index 0, the "System default" entry, is stored as an empty name.
        pages.PSK31PlaybackDevice->setCurrentIndex(0);
        Cancel(pages);
    });
    EXPECT_EQ(form->settings.PSK31_PlaybackDevice, QString());
}

TEST_F(ConfigPages, CallSignsAreUpperCaseCutToTheirRoomAndStoredAsTyped) {
    Start();
    Run([&](TForm2& pages) {
        pages.edMyCall476->setFocus();
        // The typed letters are upper-cased and stored at once, following text already in the
        // edit.
        QTest::keyClicks(pages.edMyCall476, QStringLiteral("ab1cd"));
        EXPECT_EQ(form->settings.MYCALL476, QStringLiteral("SCALLAB1CD"));
        pages.edMyCall476->clear();
        // Forty letters are cut to the room the edit allows, and the stored value is cut the same
        // way.
        QTest::keyClicks(pages.edMyCall476, QString(40, u'q'));
        EXPECT_EQ(pages.edMyCall476->text(), QString(kSelCallCapacity, u'Q'));
        EXPECT_EQ(form->settings.MYCALL476, QString(kSelCallCapacity, u'Q'));

        pages.edHisCallBox->lineEdit()->clear();
        QTest::keyClicks(pages.edHisCallBox->lineEdit(), QStringLiteral("k1abc"));
        // The add button appends the typed call sign, upper-cased, to the list after its existing
        // entry.
        Click(pages.Button4);
        EXPECT_EQ(form->settings.HISCALLLIST, QStringLiteral("HISCALL,K1ABC"));
        // Index 0 is the first list entry, HISCALL, so the remove button leaves only the new
        // entry.
        pages.edHisCallBox->setCurrentIndex(0);
        Click(pages.Button5);
        EXPECT_EQ(form->settings.HISCALLLIST, QStringLiteral("K1ABC"));
        Click(pages.Button7); // the 476 list's only entry goes, and its text with it
        EXPECT_EQ(form->settings.HISCALL476LIST, QString());
        EXPECT_EQ(pages.edHisCall476Box->currentText(), QString());
        Cancel(pages);
    });
}

TEST_F(ConfigPages, EveryControlHasANameAScreenReaderCanSpeak) {
    Start();
    const QList<QWidget*> widgets = form->Form2->findChildren<QWidget*>();
    int named = 0;
    for (QWidget* w : widgets) {
        // Line edits inside combo boxes and spin boxes are skipped, because those are named
        // through their owner. Other line edits count on their own.
        const bool control =
            qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parent()) &&
             !qobject_cast<QAbstractSpinBox*>(w->parent()));
        // Objects named with the qt_ prefix are skipped along with anything that is not a control.
        if (!control || w->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        const auto* button = qobject_cast<QAbstractButton*>(w);
        // A button may be spoken by its text. Every other control needs an accessible name.
        const bool hasName =
            !w->accessibleName().isEmpty() || (button && !button->text().isEmpty());
        EXPECT_TRUE(hasName) << w->objectName().toStdString();
        ++named;
    }
    // More than 100 controls must be checked, so a filter that skips too much cannot pass.
    EXPECT_GT(named, 100);
}

TEST_F(ConfigPages, EscapeIsCancelAndTheCloseBoxLeavesTheFlag) {
    Start();
    // The flag starts false, so finding it true afterwards shows the apply ran after Escape.
    form->ConfigChanged = false;
    Run([&](TForm2& pages) { QTest::keyClick(&pages, Qt::Key_Escape); });
    EXPECT_TRUE(form->ConfigChanged); // cleared by Cancel, set again by the apply
    ASSERT_FALSE(sent.empty());
    // Run clears sent first, so these commands can only come from closing with the window's close
    // box.
    Run([&](TForm2& pages) { pages.close(); });
    EXPECT_FALSE(sent.empty()); // the close box applies too
}

TEST_F(ConfigPages, HereIsMessagesAreEditedInTheMemoAndSavedByTheApply) {
    Start();
    const QString msg = home.path() + "/Msg/";
    // Written with a CR LF ending and a byte outside ASCII, to check how both come back after
    // editing.
    WriteFile(msg + "hereis3.txt", "QRV \xE9\r\n");
    Run([&](TForm2& pages) {
        // Message 0, created with its default text.
        EXPECT_EQ(pages.edHereIs->toPlainText(), QStringLiteral("Here is #0"));
        EXPECT_EQ(ReadAll(msg + "hereis0.txt"), QByteArray("Here is #0"));
        pages.UpDown1->setFocus();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(pages.UpDown1, Qt::Key_Up);
        }
        EXPECT_EQ(pages.UpDown1->text(), QStringLiteral("3"));
        // An edit is not saved by choosing another message.
        pages.edHereIs->setFocus();
        QTest::keyClicks(pages.edHereIs, QStringLiteral("xyz"));
        // Moving to another message without closing drops the typed "xyz" on message 3, as the
        // later reload of message 3 shows.
        pages.UpDown1->setValue(10);
        EXPECT_EQ(pages.UpDown1->text(), QStringLiteral("WRU"));
        EXPECT_EQ(pages.edHereIs->toPlainText(), QStringLiteral("WRU"));
        // From the last value, 10, shown as WRU, one step up wraps to 0.
        pages.UpDown1->stepUp(); // wraps round to message 0
        EXPECT_EQ(pages.UpDown1->text(), QStringLiteral("0"));
        pages.UpDown1->setValue(3);
        // The byte is read as the Latin-1 character and the CR LF ending becomes a single newline.
        EXPECT_EQ(pages.edHereIs->toPlainText(), QStringLiteral("QRV \u00E9\n"));
        pages.edHereIs->moveCursor(QTextCursor::End);
        QTest::keyClicks(pages.edHereIs, QStringLiteral("73"));
        Cancel(pages);
    });
    // Every byte kept as it was, the edit after it.
    EXPECT_EQ(ReadAll(msg + "hereis3.txt"), QByteArray("QRV \xE9\n73"));
    EXPECT_EQ(ReadAll(msg + "wru.txt"), QByteArray("WRU"));
}

TEST_F(ConfigPages, AHereIsFileThatCannotBeReadOrWrittenIsReported) {
    Start();
    // A folder where the message file should be: neither read nor replaced.
    const QString msg = home.path() + "/Msg/";
    // A folder in the message file's place makes both reading on opening and writing on the apply
    // fail.
    ASSERT_TRUE(QDir().mkpath(msg + "hereis0.txt"));
    Run([&](TForm2& pages) {
        // The failed read is reported once while the dialog opens, and the memo stays empty.
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_TRUE(pages.edHereIs->toPlainText().isEmpty());
        pages.edHereIs->setFocus();
        QTest::keyClicks(pages.edHereIs, QStringLiteral("new"));
        Cancel(pages);
    });
    // The failed write on Cancel's apply adds a second box. Both boxes name the file and show the
    // Stop icon.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    for (const AskedBox& box : dialogs.boxes) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("hereis0.txt"))) << box.text.toStdString();
        EXPECT_EQ(box.icon, BoxIcon::Stop);
    }
    EXPECT_TRUE(QFileInfo(msg + "hereis0.txt").isDir());
    // The edit is kept for the next apply.
    EXPECT_TRUE(form->Form2->edHereIs->document()->isModified());
}

// --- the print squelch dialog ---

TEST_F(ConfigPages, PrintSquelchLevelAndSwitchGoToTheModemAtOnce) {
    // The level comes from the file during start-up and reaches the spin box without any command
    // being recorded.
    Start("PrintSquelchSetting=57\r\n");
    TForm3& dialog = *form->Form3;
    TAmplitudeTuneFrm& tune = *form->AmplitudeTuneFrm;
    EXPECT_EQ(dialog.PSLevelSpin->value(), 57); // taken at start-up without sending
    EXPECT_TRUE(sent.empty());
    // A change of the level sends two commands at once, without OK. The second is 58 in
    // hexadecimal, and the stored setting follows.
    dialog.PSLevelSpin->setValue(58);
    EXPECT_EQ(sent, (Sequence{"80 E8", "80 3A"}));
    EXPECT_TRUE(tune.PrintSquelch->isVisibleTo(&tune));
    EXPECT_TRUE(tune.PrintSquelch2->isVisibleTo(&tune));
    // Both markers show. The level of 58 places the first at x = 5.
    EXPECT_EQ(tune.PrintSquelch->x(), 5);
    EXPECT_EQ(form->settings.PrintSquelchSetting, 58);
    sent.clear();
    // The dialog is shown so the off button can be clicked. Turning squelch off sends a zero level
    // and hides the marker.
    dialog.show();
    Click(dialog.butPSOFF);
    EXPECT_EQ(sent, (Sequence{"80 E8", "80 00"}));
    EXPECT_FALSE(tune.PrintSquelch->isVisibleTo(&tune));
    // Two more points of the marker position, pinned for the lowest and highest levels.
    EXPECT_EQ(PrintSquelchMarkerLeft(99), 116);
    EXPECT_EQ(PrintSquelchMarkerLeft(0), -152);
}

TEST_F(ConfigPages, PrintSquelchOpensOnlyOutsideMirvolAmtorAndPMode) {
    Start("PrintSquelchEnable=OFF\r\n");
    form->terminal.OperatingMode = kModeMirvol;
    // In MIRVOL the call returns false and no modal dialog is opened.
    EXPECT_FALSE(form->ShowPrintSquelch());
    EXPECT_TRUE(dialogs.modalDialogs.empty());
    form->terminal.OperatingMode = kModeBaudot;
    form->ConfigChanged = false;
    dialogs.onModal = [](QDialog& dialog) {
        auto& squelch = static_cast<TForm3&>(dialog);
        // The off button starts checked because the file sets PrintSquelchEnable=OFF.
        EXPECT_TRUE(squelch.butPSOFF->isChecked());
        squelch.show();
        QTest::mouseClick(squelch.Button1, Qt::LeftButton);
        return squelch.result();
    };
    // In Baudot the modal dialog opens with the title Print Squelch.
    EXPECT_TRUE(form->ShowPrintSquelch());
    EXPECT_EQ(dialogs.modalDialogs.back(), QStringLiteral("Print Squelch"));
    EXPECT_EQ(form->settings.PrintSquelchEnable, QStringLiteral("OFF"));
    // Closing the dialog sets the changed flag and checks the matching off button on the
    // configuration pages, keeping both dialogs in agreement.
    EXPECT_TRUE(form->ConfigChanged);
    EXPECT_TRUE(form->Form2->findChild<QRadioButton*>(QStringLiteral("cfgbutPSOFF"))->isChecked());
}

} // namespace
