// The Code menu and the five mode set-ups: the command strings in their order, the panes,
// the menus, the tool bars and the terminal state they leave.
#include "modes/ModeSetup.h"
#include "modes/TestTones.h"
#include "tests/modes/ModeStation.h"
#include "tuning/ToolWindows.h"
#include "tuning/TuneView.h"

#include <QComboBox>
#include <QDir>
#include <QStatusBar>
#include <QToolBar>

using namespace tarvis;
using namespace tarvis::test;

namespace {

using Sequence = std::vector<std::string>;

// The expected command for the own call: code 13 followed by the text parameter built from
// "MYCALL". The MIRVOL, P-Mode, Baudot and ASCII sequences each contain it once, and AMTOR's do
// not.
const std::string kMyCall = "80 13" + TextParameter("MYCALL");

// One row of the defaults table. item and toolBar are pointers to members of TForm1, so a single
// row can reach this form's action and bar through form.get()->*.
struct ModeCase {
    // Used only in failure messages.
    const char* name;
    // The Code menu action that the test triggers for this row.
    QAction* TForm1::*item;
    // The value that terminal.OperatingMode must hold afterwards.
    int mode;
    // The exact ordered list of command strings. The comparison fails on any missing, extra or
    // reordered command.
    Sequence commands;
    // The expected text of status panes 0 to 7, where "" means the pane must be empty.
    std::array<const char*, 8> panes;
    // The one tool bar that must be visible after the set-up.
    QToolBar* TForm1::*toolBar;
};

// Every set-up with the configuration's defaults on hardware 8004, which takes the transmit
// gain (+0dB, code 28) after the receive gain (code 01). MIRVOL goes first and turns listen
// off for the modes after it.
const ModeCase kDefaults[] = {
    {"MIRVOL",
     &TForm1::mnuCodeMirvol,
     kModeMirvol,
     {"80 41", "80 46", "80 4D", "80 80", "80 63 80 04", "80 DB", "80 65 80 01", "80 61 80 1E",
      "80 60 80 0A", "80 62 80 14", "80 68 80 01", kMyCall, "80 51", "80 54", "80 56", "80 5A",
      "80 59"},
     {"MIRVOL", "STBY", "", "", "", "", "WORD", ""},
     &TForm1::MVLToolBar},
    {"AMTOR",
     &TForm1::mnuCodeAmtor,
     kModeAmtor,
     {"80 41",
      "80 46",
      "80 84",
      "80 81",
      "80 EC 80 08 80 4D 80 08 80 F7",
      "80 DB",
      "80 6C 80 01",
      "80 6C 80 28",
      "80 48",
      "80 59",
      "80 5A",
      "80 51",
      "80 56",
      "80 5D",
      "80 EE 80 07",
      "80 90" + TextParameter("SCALL"),
      "80 91" + TextParameter("SELCALL"),
      "80 92" + TextParameter("CQCQ"),
      "80 5B",
      "80 E0 80 32",
      "80 E1 80 0A",
      "80 E9 80 20",
      "80 EB 80 01",
      "80 C2",
      "80 C4"},
     {"AMTOR", "STBY", "", "", "", "NORM", "", ""},
     &TForm1::AmtorToolBar},
    {"P-Mode",
     &TForm1::mnuCodePMode,
     kModePMode,
     {"80 41",       "80 46",       "80 84",       "80 83",       "80 EC 80 08 80 34 80 08 80 FC",
      "80 DB",       "80 6C 80 01", "80 6C 80 28", "80 F0 80 02", "80 F1 80 1E",
      "80 F2 80 03", "80 F3 80 02", "80 F4 80 06", "80 F5 80 50", "80 F7 80 02",
      "80 F8 80 1E", "80 C9",       "80 EB 80 02", "80 59",       "80 58",
      "80 5D",       "80 5A",       "80 51",       "80 56",       "80 EE 80 07",
      "80 48",       kMyCall},
     {"P-Mode", "STBY", "", "", "", "", "", ""},
     &TForm1::PModeToolBar},
    {"Baudot",
     &TForm1::mnuCodeBaudot,
     kModeBaudot,
     {"80 41", "80 46",       "80 4D",       "80 84",       "80 EC 80 08 80 4D 80 08 80 F7",
      "80 DB", "80 6C 80 01", "80 6C 80 28", "80 E4 80 00", "80 EB 80 00",
      "80 C0", "80 E3 80 14", "80 ED 80 14", "80 5D",       "80 5A",
      "80 51", "80 56",       "80 59",       "80 D3",       "80 D1",
      "80 5B", kMyCall,       "80 5C",       "80 85"},
     {"Baudot", "45", "RX", "USOS", "SYNC", "NORM", "WORD", ""},
     &TForm1::BaudotToolBar},
    {"ASCII",
     &TForm1::mnuCodeAscii,
     kModeAscii,
     {"80 41",       "80 46",       "80 4D",       "80 84",       "80 EC 80 08 80 4D 80 08 80 F7",
      "80 DB",       "80 6C 80 01", "80 6C 80 28", "80 EB 80 00", "80 E3 80 14",
      "80 ED 80 14", "80 E5 80 05", "80 D1",       "80 5B",       "80 59",
      "80 5A",       "80 51",       "80 56",       "80 5D",       kMyCall,
      "80 86"},
     {"Ascii", "110", "RX", "", "SYNC", "NORM", "WORD", ""},
     &TForm1::AsciiToolBar},
};

// Adds nothing to ModeStation. It only groups the Code menu tests under one name.
class CodeMenu : public ModeStation {};

// Open runs once, and the rows are then triggered in table order on the same form. Each set-up
// therefore starts from the state the previous one left, which is why MIRVOL turning listen off
// matters for the rows after it.
TEST_F(CodeMenu, EachModeSendsItsWholeSetUpAndShowsItsPanesAndBar) {
    Open();
    for (const ModeCase& c : kDefaults) {
        // Clearing here means the comparison covers only the commands from this one trigger.
        sent.clear();
        // Resetting the flag makes the check below prove that every trigger sets it, not just the
        // first.
        form->ConfigChanged = false;
        (form.get()->*c.item)->trigger();
        EXPECT_EQ(sent, c.commands) << c.name;
        EXPECT_EQ(form->terminal.OperatingMode, c.mode) << c.name;
        EXPECT_TRUE(form->ConfigChanged) << c.name;
        // All eight panes are checked, empty ones included, so stale text left by the previous
        // mode would fail.
        for (int pane = 0; pane < 8; ++pane) {
            EXPECT_EQ(form->StatusPaneText(pane), QLatin1String(c.panes[pane]))
                << c.name << " pane " << pane;
        }
        // Only the mode's own bar is shown, and the status bar with it.
        for (QToolBar* bar : {form->MVLToolBar, form->AmtorToolBar, form->PModeToolBar,
                              form->BaudotToolBar, form->AsciiToolBar, form->PSKToolBar}) {
            // A bar must be visible exactly when it is this row's bar. PSKToolBar is in the list,
            // so it must stay hidden in every row.
            EXPECT_EQ(!bar->isHidden(), bar == form.get()->*c.toolBar)
                << c.name << " " << bar->objectName().toStdString();
        }
        // The status bar must be shown, following the default StatusBar setting.
        EXPECT_FALSE(form->StatusBar1->isHidden()) << c.name;
        // Exactly the mode's own item is checked.
        for (QAction* item : {form->mnuCodeMirvol, form->mnuCodeAmtor, form->mnuCodePMode,
                              form->mnuCodeBaudot, form->mnuCodeAscii, form->mnuCodePSK31}) {
            // mnuCodePSK31 is in the list, so it must stay unchecked through every modem set-up.
            EXPECT_EQ(item->isChecked(), item == form.get()->*c.item) << c.name;
        }
        // The checks from here down to the squelch markers hold for every mode under the defaults.
        EXPECT_TRUE(form->terminal.TxEnabled) << c.name;
        EXPECT_EQ(form->terminal.TextEntryMode, kTextEntryWord) << c.name;
        EXPECT_FALSE(form->terminal.CallIndexValid) << c.name;
        EXPECT_TRUE(form->mnuSpecialTest->isEnabled()) << c.name;
        // Only Baudot and ASCII count as RTTY here, and only they enable sending a text file.
        const bool rtty = c.mode == kModeBaudot || c.mode == kModeAscii;
        EXPECT_EQ(form->mnuFilesSendtextfile->isEnabled(), rtty) << c.name;
        EXPECT_FALSE(form->mnuFilesSendBinaryFile->isEnabled()) << c.name;
        // The print-squelch markers only in the RTTY modes (PrintSquelchEnable is ON).
        EXPECT_EQ(!form->AmplitudeTuneFrm->PrintSquelch->isHidden(), rtty) << c.name;
    }
    // These captions are read after the loop, so each one reflects the last set-up of its bar. The
    // rates 45 and 110 match pane 1 of the Baudot and ASCII rows.
    EXPECT_EQ(form->bars.butMVLFEC->text(), QStringLiteral("BDCST"));
    EXPECT_EQ(form->bars.butMVLTXEnable->text(), QStringLiteral("TX EN "));
    EXPECT_EQ(form->bars.butBaudotRttyRate->text(), QStringLiteral("45"));
    EXPECT_EQ(form->bars.butAsciiRttyRate->text(), QStringLiteral("110"));
    EXPECT_EQ(form->bars.butBaudotMonitor->text(), QStringLiteral("ON"));
    EXPECT_EQ(form->bars.butBaudotMonitor->toolTip(), QStringLiteral("Toggle SYNC IDLE ON/OFF."));
    EXPECT_EQ(form->bars.butBaudotNormRev->text(), QStringLiteral("Normal"));
    EXPECT_EQ(form->bars.butAsciiNormRev->text(), QStringLiteral("Normal"));
    // The ASCII set-up last: end-of-line "CR LF"; Baudot before it left the LTRS shift.
    EXPECT_EQ(form->terminal.EndOfLineText, Bytes("\r\n"));
}

// Every setting below is changed from its default so that each set-up takes its other branch. The
// hardware is 800C, which explains why no "80 6C 80 28" appears in these sequences.
TEST_F(CodeMenu, TheOtherBranchesOfEverySetUp) {
    // The answer-back file must exist before AMTOR is triggered. Its contents "AB" go out as bytes
    // 41 and 42 in "80 94 80 41 80 42 80 00".
    QDir(home.path()).mkpath(QStringLiteral("Msg"));
    WriteFile(home.path() + "/Msg/wru.txt", "AB");
    // AMTORMark=70000 is 0x11170, and its low 16 bits 0x1170 go out as bytes 11 and 70. This
    // replaces the default 08 4D pair in the AMTOR "80 EC" command.
    Open("[system]\r\nAFChannel=2\r\nFSKPol=REV\r\nTXEnable=OFF\r\nListen=OFF\r\nTextEntry=CHAR\r\n"
         "EndOfLine=CR\r\n"
         "[adaptive arq]\r\nAutoBias=FASTEST\r\nNormalRetry=300\r\n"
         "[amtor]\r\nA_Polarity=REV\r\nA_WRU=ON\r\nA_LetterCase=L\r\nA_EndOfLine=CR CR LF\r\n"
         "A_TextEntry=LINE\r\n"
         "[pmode]\r\nP_Huffman=OFF\r\n"
         "[baudot]\r\nB_CodeType=No2\r\nB_USOS=OFF\r\nB_SyncIdle=OFF\r\nB_Rate=300\r\n"
         "B_Polarity=REV\r\nB_TXEnable=OFF\r\n"
         "[ascii]\r\nS_Rate=300\r\nS_SyncIdle=OFF\r\nS_Polarity=REV\r\n"
         "[fsk]\r\nAMTORMark=70000\r\n",
         QStringLiteral("800C"));
    // This struct has no name or mode field. The name comes from the action's text, and the mode
    // is not checked here.
    const struct {
        QAction* TForm1::*item;
        Sequence commands;
        std::array<const char*, 8> panes;
    } cases[] = {
        {&TForm1::mnuCodeMirvol,
         {"80 41", "80 46", "80 4D", "80 80", "80 63 80 02", "80 CB", "80 65 80 03", "80 61 80 2C",
          "80 60 80 0A", "80 62 80 14", "80 68 80 01", kMyCall, "80 51", "80 54", "80 56", "80 5A",
          "80 59"},
         {"MIRVOL", "STBY", "", "", "", "", "CHAR", ""}},
        // 70000 Hz goes as its low 16 bits (4464); no transmit gain on hardware 800C.
        {&TForm1::mnuCodeAmtor,
         {"80 41",
          "80 46",
          "80 84",
          "80 81",
          "80 EC 80 11 80 70 80 08 80 F7",
          "80 CB",
          "80 6C 80 01",
          "80 48",
          "80 59",
          "80 5A",
          "80 51",
          "80 56",
          "80 5D",
          "80 EE 80 07",
          "80 90" + TextParameter("SCALL"),
          "80 91" + TextParameter("SELCALL"),
          "80 92" + TextParameter("CQCQ"),
          "80 4B",
          "80 E0 80 32",
          "80 E1 80 0A",
          "80 E9 80 20",
          "80 EB 80 01",
          "80 D2",
          "80 94 80 41 80 42 80 00",
          "80 D4"},
         {"AMTOR", "STBY", "", "", "", "REV", "", ""}},
        {&TForm1::mnuCodePMode,
         {"80 41",
          "80 46",
          "80 84",
          "80 83",
          "80 EC 80 08 80 34 80 08 80 FC",
          "80 CB",
          "80 6C 80 01",
          "80 F0 80 02",
          "80 F1 80 1E",
          "80 F2 80 03",
          "80 F3 80 02",
          "80 F4 80 06",
          "80 F5 80 50",
          "80 F7 80 02",
          "80 F8 80 1E",
          "80 D9",
          "80 EB 80 02",
          "80 59",
          "80 58",
          "80 5D",
          "80 5A",
          "80 51",
          "80 56",
          "80 EE 80 07",
          "80 48",
          kMyCall},
         {"P-Mode", "STBY", "", "", "", "", "", ""}},
        {&TForm1::mnuCodeBaudot,
         {"80 41",
          "80 46",
          "80 4D",
          "80 84",
          "80 EC 80 08 80 4D 80 08 80 F7",
          "80 CB",
          "80 6C 80 01",
          "80 E4 80 00",
          "80 EB 80 00",
          "80 D0",
          "80 E3 80 14",
          "80 ED 80 14",
          "80 5D",
          "80 5A",
          "80 51",
          "80 56",
          "80 59",
          "80 C3",
          "80 C1",
          "80 4B",
          kMyCall,
          "80 5C",
          "80 85"},
         {"Baudot", "300", "RX", "", "", "REV", "WORD", ""}},
        {&TForm1::mnuCodeAscii,
         {"80 41",
          "80 46",
          "80 4D",
          "80 84",
          "80 EC 80 08 80 4D 80 08 80 F7",
          "80 CB",
          "80 6C 80 01",
          "80 EB 80 00",
          "80 E3 80 14",
          "80 ED 80 14",
          "80 E5 80 00",
          "80 C1",
          "80 4B",
          "80 59",
          "80 5A",
          "80 51",
          "80 56",
          "80 5D",
          kMyCall,
          "80 86"},
         {"Ascii", "45", "RX", "", "", "REV", "WORD", ""}},
    };
    // Read after the loop, so the captions below come from each bar's last set-up.
    const ModeToolBars& b = form->bars;
    for (const auto& c : cases) {
        sent.clear();
        (form.get()->*c.item)->trigger();
        // The menu item's own text serves as the label in failure messages.
        const std::string name = (form.get()->*c.item)->text().toStdString();
        EXPECT_EQ(sent, c.commands) << name;
        for (int pane = 0; pane < 8; ++pane) {
            EXPECT_EQ(form->StatusPaneText(pane), QLatin1String(c.panes[pane])) << name << pane;
        }
        // The shared transmit enable decides in every mode, also after B_TXEnable.
        EXPECT_FALSE(form->terminal.TxEnabled) << name;
        // MIRVOL takes text entry and end of line from the [system] section (CHAR, CR). AMTOR
        // takes them from A_TextEntry=LINE and A_EndOfLine="CR CR LF", which gives "\r\r\n".
        if (c.item == &TForm1::mnuCodeMirvol) {
            EXPECT_EQ(form->terminal.TextEntryMode, kTextEntryChar);
            EXPECT_EQ(form->terminal.EndOfLineText, Bytes("\r"));
            // With Listen=OFF, ListenState is 1. Compare the 2 that Listen=ON gives in the listen
            // test.
            EXPECT_EQ(form->terminal.ListenState, 1);
        } else if (c.item == &TForm1::mnuCodeAmtor) {
            EXPECT_EQ(form->terminal.TextEntryMode, kTextEntryLine);
            EXPECT_EQ(form->terminal.EndOfLineText, Bytes("\r\r\n"));
        }
    }
    // With TXEnable=OFF, both the AMTOR and Baudot buttons read "TX DIS". The Baudot one does so
    // even though B_TXEnable is also set.
    EXPECT_EQ(b.butAmtorTXEnable->text(), QStringLiteral("TX DIS"));
    EXPECT_EQ(b.butBaudotTXEnable->text(), QStringLiteral("TX DIS"));
    // B_Polarity=REV, B_SyncIdle=OFF and S_SyncIdle=OFF show up in these captions. They also match
    // the "REV" pane and the empty SYNC pane.
    EXPECT_EQ(b.butBaudotNormRev->text(), QStringLiteral("Reverse"));
    EXPECT_EQ(b.butBaudotMonitor->text(), QStringLiteral("OFF"));
    EXPECT_EQ(b.butAsciiMonitor->text(), QStringLiteral("OFF"));
    EXPECT_EQ(b.butBaudotRttyRate->text(), QStringLiteral("300"));
    EXPECT_EQ(b.butAsciiRttyRate->text(), QStringLiteral("45"));
    // An unknown Baudot rate is kept; an unknown ASCII rate becomes 45.
    EXPECT_EQ(form->settings.B_Rate, 300);
    // The ASCII rate is rewritten to 45. That is why ASCII sends "80 E5 80 00" here, where the
    // default rate 110 gave code 05.
    EXPECT_EQ(form->settings.S_Rate, 45);
    // Icons are compared by cache key against fixed ImageList entries. A_Polarity=REV selects
    // entry 8, and a disabled transmitter shows entry 5.
    EXPECT_EQ(b.butAmtorNormRev->icon().cacheKey(), b.ImageList[8].cacheKey());
    EXPECT_EQ(b.butAsciiTXEnable->icon().cacheKey(), b.ImageList[5].cacheKey());
}

TEST_F(CodeMenu, TransmitEnableIsOnlyExactlyEnAndAnythingElseIsRewrittenOff) {
    // Lower-case "en" is enough to be rejected.
    Open("[system]\r\nTXEnable=en\r\n");
    form->mnuCodeMirvol->trigger();
    EXPECT_FALSE(form->terminal.TxEnabled);
    // The setting itself is rewritten, so any later set-up reads "OFF" as well.
    EXPECT_EQ(form->settings.TXEnable, QStringLiteral("OFF"));
    EXPECT_EQ(form->bars.butMVLTXEnable->text(), QStringLiteral("TX DIS"));
    EXPECT_EQ(form->bars.butMVLTXEnable->icon().cacheKey(), form->bars.ImageList[5].cacheKey());

    // B_TXEnable ON shows the button enabled for a moment; TXEnable decides in the end.
    form->settings.TXEnable = QStringLiteral("EN");
    // B_TXEnable is set to "off" while the shared TXEnable is "EN". The outcome below follows
    // TXEnable.
    form->settings.B_TXEnable = QStringLiteral("off");
    form->mnuCodeBaudot->trigger();
    // Transmit ends up enabled, and the Baudot button shows "TX EN " with ImageList entry 6.
    EXPECT_TRUE(form->terminal.TxEnabled);
    EXPECT_EQ(form->bars.butBaudotTXEnable->text(), QStringLiteral("TX EN "));
    EXPECT_EQ(form->bars.butBaudotTXEnable->icon().cacheKey(), form->bars.ImageList[6].cacheKey());
}

TEST_F(CodeMenu, ListenOnUntilMirvolTurnsItOff) {
    Open("[system]\r\nListen=ON\r\n");
    // Listen=ON gives ListenState 2 right after Open, before any mode is triggered.
    EXPECT_EQ(form->terminal.ListenState, 2);
    form->mnuCodeAmtor->trigger();
    // While listening, AMTOR sends "80 58" in place of its "80 48".
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "80 58"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "80 48"), 0);
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("STBY-LISTEN"));
    sent.clear();
    form->mnuCodePMode->trigger();
    // P-Mode already sends "80 58" by default. With listen on, its "80 48" also becomes "80 58",
    // so the count is two.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "80 58"), 2);
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("STBY-LISTEN"));
    form->mnuCodeMirvol->trigger();
    // MIRVOL sets ListenState back to 1. The next AMTOR set-up then sends "80 48" and shows plain
    // "STBY".
    EXPECT_EQ(form->terminal.ListenState, 1);
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("STBY"));
    sent.clear();
    form->mnuCodeAmtor->trigger();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "80 48"), 1);
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("STBY"));
}

TEST_F(CodeMenu, MirvolOnAMirvol2000ModemAndOnAMirvolTwoModem) {
    // AFChannel=4 appears in the "80 63 80 04" command and in the tune window title "(AF4)".
    Open("[system]\r\nAFChannel=4\r\n");
    // The configuration pages only offer the short texts; a hand-made value still is not taken.
    form->settings.EndOfLine = QStringLiteral("CR LF LTRS");
    // Collects the entries of the tone test combo box, in order.
    auto toneList = [this] {
        QStringList entries;
        for (int i = 0; i < form->ToneTestBox->ToneBox->count(); ++i) {
            entries << form->ToneTestBox->ToneBox->itemText(i);
        }
        return entries;
    };
    // Before any set-up, the list ends in "Multi Tone Test". MIRVOL replaces that entry depending
    // on the modem.
    EXPECT_EQ(toneList(), (QStringList{"Test OFF", "Single Tone Test", "Multi Tone Test"}));
    // Preset so that the check below shows the unrecognised EndOfLine value leaves the current
    // text untouched.
    form->terminal.EndOfLineText = Bytes("\r\r\n");
    form->mnuCodeMirvol->trigger();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "80 63 80 04"), sent.end());
    EXPECT_TRUE(form->bars.butMVLMonitor->isVisible());
    EXPECT_TRUE(form->bars.butMVLMonitor->isEnabled());
    EXPECT_EQ(toneList(), (QStringList{"Test OFF", "Single Tone Test", "Four Tone Test"}));
    // The display index differs between the two MIRVOL modems: 9 here and 5 below.
    EXPECT_EQ(form->TuneView->DisplayIndex(), 9);
    EXPECT_EQ(form->SoundTuneFrm->windowTitle(),
              QStringLiteral("Sound Card Tune - MIRVOL-II (AF4)"));
    EXPECT_EQ(form->terminal.EndOfLineText, Bytes("\r\r\n"));

    // The identity flag is changed directly, without reopening the form. The next trigger then
    // takes the other MIRVOL branch.
    form->identity.mirvol2000 = true;
    sent.clear();
    form->mnuCodeMirvol->trigger();
    for (const std::string& command : sent) {
        // The first five characters are the command code. No "80 63" command may be sent at all.
        EXPECT_NE(command.substr(0, 5), "80 63");
    }
    EXPECT_FALSE(form->bars.butMVLMonitor->isVisible());
    EXPECT_FALSE(form->bars.butMVLMonitor->isEnabled());
    EXPECT_EQ(toneList(), (QStringList{"Test OFF", "Single Tone Test", "Eight Tone Test"}));
    EXPECT_EQ(form->TuneView->DisplayIndex(), 5);

    // P-Mode keeps the list the previous mode left; AMTOR has its four entries.
    form->mnuCodePMode->trigger();
    // P-Mode leaves the tone list exactly as MIRVOL left it.
    EXPECT_EQ(toneList(), (QStringList{"Test OFF", "Single Tone Test", "Eight Tone Test"}));
    form->mnuCodeAmtor->trigger();
    EXPECT_EQ(toneList(),
              (QStringList{"Test OFF", "MARK Tone Test", "SPACE Tone Test", "M/S Tone Test"}));
}

TEST_F(CodeMenu, BarsAndStatusBarFollowTheirSettings) {
    // ToolBar=OFF hides every bar, including the active mode's own, and StatusBar=OFF hides the
    // status bar.
    Open("[system]\r\nToolBar=OFF\r\nStatusBar=OFF\r\n");
    form->mnuCodeAmtor->trigger();
    for (QToolBar* bar : {form->MVLToolBar, form->AmtorToolBar, form->PModeToolBar,
                          form->BaudotToolBar, form->AsciiToolBar, form->PSKToolBar}) {
        EXPECT_TRUE(bar->isHidden());
    }
    EXPECT_TRUE(form->StatusBar1->isHidden());
    // Print squelch off keeps the markers hidden in RTTY too.
    form->settings.PrintSquelchEnable = QStringLiteral("OFF");
    // Switching to ASCII with print squelch off must leave both markers hidden.
    form->mnuCodeAscii->trigger();
    EXPECT_TRUE(form->AmplitudeTuneFrm->PrintSquelch->isHidden());
    EXPECT_TRUE(form->AmplitudeTuneFrm->PrintSquelch2->isHidden());
}

TEST_F(CodeMenu, LeavingPsk31StopsTheSoundCardFirst) {
    Open();
    // OperatingMode is set directly to make PSK31 the current mode, and transmission is marked as
    // running.
    form->terminal.OperatingMode = kModePsk31;
    form->Pump().SetPskTransmitting(true);
    form->mnuCodeBaudot->trigger();
    ASSERT_GE(sent.size(), 2U);
    // "80 05" goes out before "80 41", which starts every modem set-up in the tables above.
    EXPECT_EQ(sent[0], "80 05");
    EXPECT_EQ(sent[1], "80 41");
    // The next PSK31 text keys the transmitter afresh.
    EXPECT_FALSE(form->Pump().PskTransmitting());
    // The engine's StopTX may appear anywhere among its calls.
    EXPECT_NE(std::find(engine.Calls().begin(), engine.Calls().end(), "StopTX"),
              engine.Calls().end());
    // From a modem mode nothing goes before the set-up.
    sent.clear();
    // Baudot is now the current mode, so AMTOR's set-up starts directly with "80 41".
    form->mnuCodeAmtor->trigger();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "80 41");
}

TEST_F(CodeMenu, TheHintsOfDeMyGoToTheBarBeingSetUp) {
    Open("[callsigns]\r\nMYCALL=K1ABC\r\nHISCALL=W2XYZ\r\n");
    const ModeToolBars& b = form->bars;
    form->mnuCodeAscii->trigger();
    // The tooltips are built from MYCALL and HISCALL as "de MY" and "HIS de MY". The check covers
    // whichever buttons the bar being set up has.
    EXPECT_EQ(b.butAsciideMY->toolTip(), QStringLiteral("de K1ABC"));
    form->mnuCodeBaudot->trigger();
    EXPECT_EQ(b.butBaudotdeMY->toolTip(), QStringLiteral("de K1ABC"));
    EXPECT_EQ(b.butBaudotHISdeMY->toolTip(), QStringLiteral("W2XYZ de K1ABC"));
    form->mnuCodeMirvol->trigger();
    EXPECT_EQ(b.butMVLdeMY->toolTip(), QStringLiteral("de K1ABC"));
    EXPECT_EQ(b.butMVLHisDeMY->toolTip(), QStringLiteral("W2XYZ de K1ABC"));
    form->mnuCodePMode->trigger();
    EXPECT_EQ(b.butPModeHISdeMY->toolTip(), QStringLiteral("W2XYZ de K1ABC"));
}

TEST(ModeRules, RttyRatesAndTextEntry) {
    // The six accepted rates map in order to codes 0 to 5. For example, 110 gives 5, as in the
    // default ASCII "80 E5 80 05".
    const std::pair<int, int> rates[] = {{45, 0}, {50, 1}, {57, 2}, {75, 3}, {100, 4}, {110, 5}};
    for (const auto& [rate, code] : rates) {
        // Prefilled with 0xFF to prove the function writes the code on success.
        std::uint8_t got = 0xFF;
        EXPECT_TRUE(RttyRateCode(rate, got));
        EXPECT_EQ(got, code) << rate;
    }
    for (int rate : {0, 44, 300, -45}) {
        std::uint8_t got = 0xFF;
        EXPECT_FALSE(RttyRateCode(rate, got));
        // On rejection the output is set to 0, not left at 0xFF.
        EXPECT_EQ(got, 0) << rate;
    }
    // Matching ignores case. An empty setting gives line entry.
    EXPECT_EQ(TextEntryFromSetting(QStringLiteral("char")), kTextEntryChar);
    EXPECT_EQ(TextEntryFromSetting(QStringLiteral("Word")), kTextEntryWord);
    EXPECT_EQ(TextEntryFromSetting(QStringLiteral("LINE")), kTextEntryLine);
    EXPECT_EQ(TextEntryFromSetting(QStringLiteral("")), kTextEntryLine);
}

TEST_F(CodeMenu, AMissingAnswerBackFileSkipsOnlyTheUpload) {
    // Lower-case "on" still enables the answer-back, which shows up as "80 D2".
    Open("[amtor]\r\nA_WRU=on\r\n");
    // Removes the file the fixture's home may hold, so the upload has nothing to read.
    QFile::remove(home.path() + "/Msg/wru.txt");
    form->mnuCodeAmtor->trigger();
    const auto wru = std::find(sent.begin(), sent.end(), "80 D2");
    ASSERT_NE(wru, sent.end());
    // No "80 94" upload follows. The sequence goes straight on to its next command.
    EXPECT_EQ(*(wru + 1), "80 C4");
}

TEST_F(CodeMenu, ANulEndsATextParameterSoNothingAfterItReachesTheModemAsACommand) {
    QDir(home.path()).mkpath(QStringLiteral("Msg"));
    // Bytes after the NUL would read 80 09: the modem reset.
    WriteFile(home.path() + "/Msg/wru.txt", QByteArray("A\0\x09", 3));
    Open("[amtor]\r\nA_WRU=ON\r\n");
    // MYCALL476 feeds the "80 90" command. Its text is cut at the NUL, so only "K1" is sent.
    form->settings.MYCALL476 = QString::fromLatin1("K1\0\x09", 4);
    form->mnuCodeAmtor->trigger();
    // Only 'A' (41) goes out, followed by the closing 80 00.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "80 94 80 41 80 00"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "80 90" + TextParameter("K1")), sent.end());
    // No command anywhere in the sequence may contain "80 09".
    for (const std::string& command : sent) {
        EXPECT_EQ(command.find("80 09"), std::string::npos) << command;
    }
}

} // namespace
