/*
 * Brings the modem and the main window into one operating mode. Each set-up sends a fixed sequence
 * of modem commands through ModeWindow::sendCommand, then updates the status panes, the Code menu,
 * the tone-test list, the tool bars and the terminal's mode state. The helpers in the unnamed
 * namespace hold the steps that several modes share. CodeMenuClick and CodeMenuPsk31Click are the
 * menu entry points: they mark the configuration changed and then run a set-up, and RunModeSetUp
 * chooses the set-up by mode number. Some steps rewrite settings they find invalid (TXEnable, the
 * ASCII rate) and raise configChanged so that the correction is recorded.
 */
#include "modes/ModeSetup.h"
#include "config/Utils.h"
#include "link/ModemLink.h"
#include "link/TransmitPump.h"
#include "platform/Clock.h"
#include "terminal/MessageFiles.h"
#include "tuning/SoundCardEngine.h"
#include "tuning/ToolWindows.h"
#include "tuning/TuneView.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <algorithm>

namespace tarvis {

namespace {

// Whole-string comparison that ignores case: "norm", "Norm" and "NORM" all match "NORM", but a
// longer value such as "NORMAL" does not.
bool Is(const QString& setting, const char* text) {
    return setting.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// Sends a bare command code; the overload below adds one parameter byte.
void Send(ModeWindow& w, std::uint8_t code) {
    w.sendCommand(Command(code));
}
void Send(ModeWindow& w, std::uint8_t code, std::uint8_t parameter) {
    w.sendCommand(ByteCommand(code, parameter));
}
// Each code goes as its own bare command, in the listed order, so the modem receives them exactly
// in that sequence.
void SendEach(ModeWindow& w, std::initializer_list<std::uint8_t> codes) {
    for (std::uint8_t code : codes) {
        Send(w, code);
    }
}

void Pane(ModeWindow& w, int pane, const QString& text) {
    w.setStatusPane(pane, text);
}
// Blanks panes first through last inclusive: ClearPanes(w, 2, 5) empties four panes, and a first
// greater than last does nothing.
void ClearPanes(ModeWindow& w, int first, int last) {
    for (int pane = first; pane <= last; ++pane) {
        Pane(w, pane, QString());
    }
}

// Makes every existing Code-menu item checkable and checks only the item whose index equals slot,
// so the check mark moves instead of piling up. Null items are skipped, and a slot outside the
// list leaves every item unchecked.
void CheckCodeItem(ModeWindow& w, ModeSlot slot) {
    for (std::size_t i = 0; i < w.codeItems.size(); ++i) {
        if (w.codeItems[i] != nullptr) {
            w.codeItems[i]->setCheckable(true);
            w.codeItems[i]->setChecked(static_cast<int>(i) == slot);
        }
    }
}

// Replaces the whole list; without the clear, each mode change would append its tests to the
// previous mode's entries.
void SetToneList(ModeWindow& w, const QStringList& entries) {
    if (w.toneBox != nullptr) {
        w.toneBox->clear();
        w.toneBox->addItems(entries);
    }
}

// Built once, on first use, and shared by AMTOR, Baudot and ASCII, which all offer the same four
// FSK tests.
const QStringList& FskToneTests() {
    static const QStringList kEntries = {
        QStringLiteral("Test OFF"), QStringLiteral("MARK Tone Test"),
        QStringLiteral("SPACE Tone Test"), QStringLiteral("M/S Tone Test")};
    return kEntries;
}

// Both print-squelch markers are shown or hidden together; without an amplitude tuning tool
// nothing changes.
void SetSquelchMarkersVisible(ModeWindow& w, bool visible) {
    if (w.amplitudeTune != nullptr) {
        w.amplitudeTune->PrintSquelch->setVisible(visible);
        w.amplitudeTune->PrintSquelch2->setVisible(visible);
    }
}

// Puts the tone pair on the tuning strip and selects the strip's display; nothing happens when
// there is no tuning view.
void ShowTuneTones(ModeWindow& w, int index, int mark, int space) {
    if (w.tuneView != nullptr) {
        w.tuneView->SetMark(mark);
        w.tuneView->SetSpace(space);
        w.tuneView->SetDisplayIndex(index);
    }
}

void PolarityStep(ModeWindow& w) {
    // Only NORM, in any case, sends normal polarity; every other value, including an empty one,
    // sends reverse.
    Send(w, Is(w.settings.FSKPol, "NORM") ? kCmdFskPolarityNormal : kCmdFskPolarityReverse);
}

// The receive gain is always sent. A second audio-gain command carries TXGain only on hardware
// that HasTransmitGain accepts and only when TXGain is at least 32, so a TXGain of 20 is never
// sent. Each value is cut to its low byte.
void GainStep(ModeWindow& w) {
    Send(w, kCmdAudioGain, LowByte(w.settings.RXGain));
    if (HasTransmitGain(w.identity.hardwareVersion) && w.settings.TXGain >= 32) {
        Send(w, kCmdAudioGain, LowByte(w.settings.TXGain));
    }
}

void FocusTransmitWindow(ModeWindow& w) {
    // Focus moves only while the main window is visible, so a set-up that runs before the window
    // appears leaves focus alone.
    if (w.mainWindow != nullptr && w.mainWindow->isVisible() && w.reTXData != nullptr) {
        w.reTXData->setFocus();
    }
}

void TextEntryStep(ModeWindow& w, const QString& setting) {
    w.terminal.TextEntryMode = TextEntryFromSetting(setting);
    FocusTransmitWindow(w);
}

// longTextsAllowed picks the full end-of-line list, otherwise the short one. The terminal's call
// index is marked invalid after every mode change.
void FinishLineRules(ModeWindow& w, const QString& endOfLine, bool longTextsAllowed) {
    EndOfLineFromSetting(endOfLine, w.terminal.EndOfLineText,
                         longTextsAllowed ? LineEnds::FullList : LineEnds::ShortList);
    w.terminal.CallIndexValid = false;
}

// The transmit enable all modem modes share: exactly "EN" enables; anything else disables and
// is rewritten "OFF".
void SharedTxEnable(ModeWindow& w, QAction* txButton) {
    const bool enabled = w.settings.TXEnable == QLatin1String("EN");
    // The check is case-sensitive: "en", "On" or an empty value disables transmit and is rewritten
    // to OFF with configChanged raised. A value already equal to OFF is left as it is and raises
    // nothing.
    if (!enabled && w.settings.TXEnable != QLatin1String("OFF")) {
        w.settings.TXEnable = QStringLiteral("OFF");
        w.configChanged = true;
    }
    ShowTxEnable(w.bars, txButton, enabled);
    w.terminal.TxEnabled = enabled;
}

// Only the bar for slot escapes the hiding; its own visibility is left for the caller to set.
void HideOtherToolBars(ModeWindow& w, ModeSlot slot) {
    for (std::size_t i = 0; i < w.toolBars.size(); ++i) {
        if (static_cast<int>(i) != slot && w.toolBars[i] != nullptr) {
            w.toolBars[i]->hide();
        }
    }
}

// Every mode's set-up shows the status bar as the settings say, so that a station that starts
// in that mode shows its panes too.
void ShowStatusBar(ModeWindow& w) {
    if (w.statusBar != nullptr) {
        w.statusBar->setVisible(w.settings.StatusBar);
    }
}

// Common tool-bar finish of the modem modes. The squelch markers show only in Baudot and ASCII,
// and only with PrintSquelchEnable exactly "ON" (case-sensitive). Because SharedTxEnable runs
// here, after any RttyTxEnable, the shared TXEnable setting has the last word on the button and on
// terminal.TxEnabled.
void ToolBarStep(ModeWindow& w, ModeSlot slot, QAction* txButton) {
    const bool rtty = slot == kSlotBaudot || slot == kSlotAscii;
    SetSquelchMarkersVisible(w, rtty && w.settings.PrintSquelchEnable == QLatin1String("ON"));
    HideOtherToolBars(w, slot);
    SharedTxEnable(w, txButton);
    // toolBars is indexed directly by slot, so slot must lie inside the array.
    if (QToolBar* bar = w.toolBars[static_cast<std::size_t>(slot)]) {
        bar->setVisible(w.settings.ToolBar);
    }
    ShowStatusBar(w);
}

// The RTTY modes' own transmit enable, before the shared one decides.
void RttyTxEnable(ModeWindow& w, const QString& setting, QAction* button) {
    // Only OFF, in any case, disables, so an empty setting counts as enabled.
    const bool enabled = !Is(setting, "OFF");
    ShowTxEnable(w.bars, button, enabled);
    w.terminal.TxEnabled = enabled;
}

// Shows NORM or REV in pane 5, sends the transmit-polarity command and sets the picture. Baudot
// and ASCII pass captioned true to get the Normal or Reverse caption; AMTOR's caption stays
// unchanged.
void PolarityButton(ModeWindow& w, const QString& setting, QAction* button, bool captioned) {
    const bool normal = Is(setting, "NORM");
    Pane(w, 5, normal ? QStringLiteral("NORM") : QStringLiteral("REV"));
    Send(w, normal ? kCmdTxPolarityNormal : kCmdTxPolarityReverse);
    if (captioned) {
        SetCaption(button, normal ? QStringLiteral("Normal") : QStringLiteral("Reverse"));
    }
    SetPicture(w.bars, button, normal ? kImageNormal : kImageReverse);
}

void SyncIdle(ModeWindow& w, const QString& setting, QAction* monitor) {
    // ON, in any case, writes SYNC in pane 4, captions the monitor button ON and sends sync idle
    // on. Any other value clears the pane and sends it off.
    const bool on = Is(setting, "ON");
    Pane(w, 4, on ? QStringLiteral("SYNC") : QString());
    SetCaption(monitor, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    Send(w, on ? kCmdSyncIdleOn : kCmdSyncIdleOff);
}

void ListenStandby(ModeWindow& w) {
    // Listen goes on only when ListenState is 2; any other state sends listen off. Pane 1 then
    // shows the terminal's standby text.
    Send(w, w.terminal.ListenState == 2 ? kCmdListenOn : kCmdListenOff);
    Pane(w, 1, StandbyText(w.terminal));
}

// Baudot and ASCII can send text files but never binary files.
void RttyMenus(ModeWindow& w, ModeSlot slot) {
    CheckCodeItem(w, slot);
    SetEnabled(w.mnuFilesSendtextfile, true);
    SetEnabled(w.mnuFilesSendBinaryFile, false);
}

// Shared ending of the Baudot and ASCII set-ups: focus, line rules, the Test menu and the FSK tone
// tests.
void RttyFinish(ModeWindow& w, const QString& endOfLine, bool longTextsAllowed) {
    FocusTransmitWindow(w);
    FinishLineRules(w, endOfLine, longTextsAllowed);
    SetEnabled(w.mnuSpecialTest, true);
    SetToneList(w, FskToneTests());
}

// The rate appears in decimal both in pane 1 and on the button, e.g. 110 as "110".
void ShowRate(ModeWindow& w, QAction* button, int rate) {
    Pane(w, 1, QString::number(rate));
    SetCaption(button, QString::number(rate));
}

void SendTextCommand(ModeWindow& w, std::uint8_t code, const QString& text) {
    // The text goes as Latin-1, and QString::toLatin1 replaces characters outside Latin-1 with
    // '?'.
    w.sendCommand(TextCommand(code, text.toLatin1().toStdString()));
}

// The opening every tone mode shares: its four selection commands, its tone pair (also on
// the tuning strip), polarity and gains.
void ToneModeOpening(ModeWindow& w, std::uint8_t third, std::uint8_t fourth, int tuneIndex,
                     int mark, int space) {
    // Only the last two selection commands differ: AMTOR and P-Mode pass Setup84 and their select
    // command, while Baudot and ASCII pass Setup4D then Setup84.
    SendEach(w, {kCmdSetup41, kCmdSetup46, third, fourth});
    SendTonePair(w, mark, space);
    ShowTuneTones(w, tuneIndex, mark, space);
    PolarityStep(w);
    GainStep(w);
}

} // namespace

// Linear search of kRttyRates; the code is the index of the match, so 75 gives 3. No match sets
// code to 0 and returns false, which lets callers tell an unknown rate from 45.
bool RttyRateCode(int rate, std::uint8_t& code) {
    for (std::uint8_t i = 0; i < kRttyRates.size(); ++i) {
        if (kRttyRates[i] == rate) {
            code = i;
            return true;
        }
    }
    code = 0x00;
    return false;
}

// WORD and CHAR are matched ignoring case; anything else, including empty or misspelled values,
// falls back to line entry.
int TextEntryFromSetting(const QString& setting) {
    if (Is(setting, "WORD")) {
        return kTextEntryWord;
    }
    if (Is(setting, "CHAR")) {
        return kTextEntryChar;
    }
    return kTextEntryLine;
}

// SetPicture and SetCaption both ignore a null button, so a missing button does no harm.
void ShowTxEnable(const ModeToolBars& bars, QAction* button, bool enabled) {
    SetPicture(bars, button, enabled ? kImageTxEnabled : kImageTxDisabled);
    SetCaption(button, enabled ? QStringLiteral("TX EN ") : QStringLiteral("TX DIS"));
}

// MYCALL goes to the modem first; then the tool tips of the "de MY" and "HIS de MY" buttons on the
// bar chosen by hintMode are rewritten. MIRVOL, P-Mode and Baudot have their own branch; every
// other mode, AMTOR and PSK31 included, uses the ASCII bar's buttons. With HISCALL "X" and MYCALL
// "Y", the tips read "de Y" and "X de Y".
void SendMyCall(ModeWindow& w, int hintMode) {
    SendTextCommand(w, kCmdMyCall, w.settings.MYCALL);
    const ModeToolBars& b = w.bars;
    QAction* deMy = b.butAsciideMY;
    QAction* hisDeMy = b.butAsciiHISdeMY;
    if (hintMode == kModeMirvol) {
        deMy = b.butMVLdeMY;
        hisDeMy = b.butMVLHisDeMY;
    } else if (hintMode == kModePMode) {
        deMy = b.butPModedeMY;
        hisDeMy = b.butPModeHISdeMY;
    } else if (hintMode == kModeBaudot) {
        deMy = b.butBaudotdeMY;
        hisDeMy = b.butBaudotHISdeMY;
    }
    if (deMy != nullptr) {
        deMy->setToolTip(QStringLiteral("de ") + w.settings.MYCALL);
    }
    if (hisDeMy != nullptr) {
        hisDeMy->setToolTip(w.settings.HISCALL + QStringLiteral(" de ") + w.settings.MYCALL);
    }
}

void SendMyCall476(ModeWindow& w) {
    SendTextCommand(w, kCmdMyCall476, w.settings.MYCALL476);
}
void SendMyCall625(ModeWindow& w) {
    SendTextCommand(w, kCmdMyCall625, w.settings.MYCALL625);
}
void SendGroupCall(ModeWindow& w) {
    SendTextCommand(w, kCmdGroupCall, w.settings.GROUPCALL);
}

void SendAnswerback(ModeWindow& w) {
    // MissingMessage::Leave; a missing file or any read error returns before anything is sent.
    const MessageFile file = ReadMessageFile(w.messageFolder, kWruMessage, MissingMessage::Leave);
    if (file.missing || !file.error.isEmpty()) {
        return;
    }
    w.sendCommand(AnswerBackCommand(kCmdAnswerBack, file.bytes.toStdString()));
}

// Each tone is masked to its low 16 bits, so 70000 would go as 4464.
void SendTonePair(ModeWindow& w, int mark, int space) {
    w.sendCommand(WordPairCommand(kCmdTonePair, static_cast<std::uint16_t>(mark & 0xFFFF),
                                  static_cast<std::uint16_t>(space & 0xFFFF)));
}

// Both MIRVOL variants take this path. With mirvol2000 set, the monitor button is hidden and
// disabled, no audio-channel command goes and the strip uses its own display.
void SetUpMirvol(ModeWindow& w) {
    Settings& s = w.settings;
    ModeToolBars& b = w.bars;
    const bool m2000 = w.identity.mirvol2000;
    SendEach(w, {kCmdSetup41, kCmdSetup46, kCmdSetup4D, kCmdSelectMirvol});
    w.terminal.ListenState = 1;
    if (b.butMVLMonitor != nullptr) {
        b.butMVLMonitor->setVisible(!m2000);
        b.butMVLMonitor->setEnabled(!m2000);
    }
    if (!m2000) {
        Send(w, kCmdAudioChannel, LowByte(s.AFChannel));
    }
    if (w.tuneView != nullptr) {
        if (m2000) {
            w.tuneView->SetDisplayIndex(kTuneMirvol2000);
        } else if (s.AFChannel >= 1 && s.AFChannel <= 4) {
            w.tuneView->SetDisplayIndex(kTuneMirvolChannel1 + s.AFChannel - 1);
        }
    }
    PolarityStep(w);
    // AutoBias ROBUST, NORMAL and FAST give 0, 1 and 2, ignoring case; any other value sends 3.
    std::uint8_t bias = 3;
    if (Is(s.AutoBias, "ROBUST")) {
        bias = 0;
    } else if (Is(s.AutoBias, "NORMAL")) {
        bias = 1;
    } else if (Is(s.AutoBias, "FAST")) {
        bias = 2;
    }
    Send(w, kCmdAdaptiveBias, bias);
    Send(w, kCmdNormalRetry, LowByte(s.NormalRetry));
    Send(w, kCmdRobustRetry, LowByte(s.RobustRetry));
    Send(w, kCmdFailRetry, LowByte(s.FailRetry));
    Send(w, kCmdChatCount, LowByte(s.ChatCount));
    // Hidden here, but ToolBarStep below sets the status bar visible again as settings.StatusBar
    // says.
    if (w.statusBar != nullptr) {
        w.statusBar->hide();
    }
    Pane(w, 0, QStringLiteral("MIRVOL"));
    ClearPanes(w, 2, 5);
    Pane(w, 6, s.TextEntry);
    Pane(w, 7, QString());
    CheckCodeItem(w, kSlotMirvol);
    SetEnabled(w.mnuFilesSendtextfile, false);
    SetEnabled(w.mnuFilesSendBinaryFile, false);
    TextEntryStep(w, s.TextEntry);
    FinishLineRules(w, s.EndOfLine, false);
    SetEnabled(w.mnuSpecialTest, true);
    // The last test is Eight Tone for MIRVOL 2000 and Four Tone otherwise.
    SetToneList(w, {QStringLiteral("Test OFF"), QStringLiteral("Single Tone Test"),
                    m2000 ? QStringLiteral("Eight Tone Test") : QStringLiteral("Four Tone Test")});
    SetCaption(b.butMVLFEC, QStringLiteral("BDCST"));
    ToolBarStep(w, kSlotMirvol, b.butMVLTXEnable);
    // The hints go to the MIRVOL bar's buttons, the one being set up, whichever mode came before.
    SendMyCall(w, kModeMirvol);
    SendEach(w, {kCmdSetup51, kCmdMirvolCallAdaptive, kCmdSetup56, kCmdSetup5A});
    Pane(w, 1, QStringLiteral("STBY"));
    Send(w, kCmdSetup59);
    w.terminal.EnterMode(kModeMirvol);
    // Repaints the receive view so that it redraws in the new mode.
    if (w.reRXData != nullptr) {
        w.reRXData->viewport()->update();
    }
}

void SetUpAmtor(ModeWindow& w) {
    Settings& s = w.settings;
    // AMTOR's tone pair comes from AMTORMark and AMTORSpace.
    ToneModeOpening(w, kCmdSetup84, kCmdSelectAmtor, kTuneAmtor, s.AMTORMark, s.AMTORSpace);
    ListenStandby(w);
    SendEach(w, {kCmdSetup59, kCmdSetup5A, kCmdSetup51, kCmdSetup56, kCmdSetup5D});
    Send(w, kCmdSetupEE, 0x07);
    Pane(w, 0, QStringLiteral("AMTOR"));
    ClearPanes(w, 2, 6);
    w.terminal.EnterMode(kModeAmtor);
    SendMyCall476(w);
    SendMyCall625(w);
    SendGroupCall(w);
    CheckCodeItem(w, kSlotAmtor);
    SetEnabled(w.mnuSpecialTest, true);
    SetEnabled(w.mnuFilesSendtextfile, false);
    // captioned is false, so the AMTOR button keeps its caption and changes only its picture.
    PolarityButton(w, s.A_Polarity, w.bars.butAmtorNormRev, false);
    Send(w, kCmdAmtorCd, LowByte(s.A_CD));
    // The modem's reports after CD are held off the display for a moment.
    w.link.Flags().dispatchPaused = true;
    // The 100 ms wait on the window's clock is the only time the flag is raised; the TD command
    // goes after dispatch has resumed.
    w.clock.Sleep(100);
    w.link.Flags().dispatchPaused = false;
    Send(w, kCmdAmtorTd, LowByte(s.A_TD));
    Send(w, kCmdAmtorTimeOut, LowByte(s.A_TimeOut));
    Send(w, kCmdModeParameter, 0x01);
    // With A_WRU set to ON, in any case, answerback is switched on and then its text is loaded;
    // otherwise answerback goes off and no file is read.
    if (Is(s.A_WRU, "ON")) {
        Send(w, kCmdAnswerBackOn);
        SendAnswerback(w);
    } else {
        Send(w, kCmdAnswerBackOff);
    }
    // Only a value starting with an uppercase U selects upper case; "upper" in lowercase or an
    // empty value selects lower case.
    Send(w,
         s.A_LetterCase.startsWith(QLatin1Char('U')) ? kCmdLetterCaseUpper : kCmdLetterCaseLower);
    TextEntryStep(w, s.A_TextEntry);
    FinishLineRules(w, s.A_EndOfLine, true);
    SetToneList(w, FskToneTests());
    ToolBarStep(w, kSlotAmtor, w.bars.butAmtorTXEnable);
}

void SetUpPMode(ModeWindow& w) {
    Settings& s = w.settings;
    ToneModeOpening(w, kCmdSetup84, kCmdSelectPMode, kTunePMode, s.PMODEFREQ1, s.PMODEFREQ2);
    Send(w, kCmdPModeF0, 0x02);
    Send(w, kCmdPModeCsDelay, LowByte(s.P_CSDelay));
    Send(w, kCmdPModeMaxUp, LowByte(s.P_MaxUp));
    Send(w, kCmdPModeMaxTry, LowByte(s.P_MaxTry));
    Send(w, kCmdPModeMaxDown, LowByte(s.P_MaxDown));
    Send(w, kCmdPModeMaxError, LowByte(s.P_MaxError));
    Send(w, kCmdPModeFecRepeats, LowByte(s.P_FECRepeats));
    Send(w, kCmdPModeMaxArqSum, LowByte(s.P_MaxARQSum));
    // Huffman is on only for P_Huffman exactly "ON"; this comparison is case-sensitive, unlike Is.
    Send(w, s.P_Huffman == QLatin1String("ON") ? kCmdHuffmanOn : kCmdHuffmanOff);
    Send(w, kCmdModeParameter, 0x02);
    SendEach(w, {kCmdSetup59, kCmdListenOn, kCmdSetup5D, kCmdSetup5A, kCmdSetup51, kCmdSetup56});
    Send(w, kCmdSetupEE, 0x07);
    ListenStandby(w);
    ClearPanes(w, 2, 6);
    w.terminal.EnterMode(kModePMode);
    // The one-argument form takes the bar from terminal.OperatingMode, and it runs after EnterMode
    // here.
    SendMyCall(w);
    Pane(w, 0, QStringLiteral("P-Mode"));
    CheckCodeItem(w, kSlotPMode);
    SetEnabled(w.mnuSpecialTest, true);
    SetEnabled(w.mnuFilesSendtextfile, false);
    TextEntryStep(w, s.P_TextEntry);
    FinishLineRules(w, s.P_EndOfLine, false);
    ToolBarStep(w, kSlotPMode, w.bars.butPModeTXEnable);
}

void SetUpBaudot(ModeWindow& w) {
    Settings& s = w.settings;
    ModeToolBars& b = w.bars;
    ToneModeOpening(w, kCmdSetup4D, kCmdSetup84, kTuneBaudot, s.BAUDOTMark, s.BAUDOTSpace);
    std::uint8_t rate = 0;
    RttyRateCode(s.B_Rate, rate); // an unknown rate goes as 00 and is kept
    Send(w, kCmdBaudotRate, rate);
    ShowRate(w, b.butBaudotRttyRate, s.B_Rate);
    Send(w, kCmdModeParameter, 0x00);
    // US, in any case, selects the US code set; anything else selects the other one.
    Send(w, Is(s.B_CodeType, "US") ? kCmdBaudotUs : kCmdBaudotNo2);
    Send(w, kCmdPttOnDelay, LowByte(s.B_PTTON));
    Send(w, kCmdPttOffDelay, LowByte(s.B_PTTOFF));
    SendEach(w, {kCmdSetup5D, kCmdSetup5A, kCmdSetup51, kCmdSetup56, kCmdSetup59});
    // This enable shows first; ToolBarStep later replaces it from settings.TXEnable.
    RttyTxEnable(w, s.B_TXEnable, b.butBaudotTXEnable);
    Pane(w, 0, QStringLiteral("Baudot"));
    ShowRate(w, b.butBaudotRttyRate, s.B_Rate);
    if (b.butBaudotRttyRate != nullptr) {
        b.butBaudotRttyRate->setVisible(true);
    }
    Pane(w, 2, QStringLiteral("RX"));
    const bool usos = Is(s.B_USOS, "ON");
    Pane(w, 3, usos ? QStringLiteral("USOS") : QString());
    Send(w, usos ? kCmdUsosOn : kCmdUsosOff);
    SyncIdle(w, s.B_SyncIdle, b.butBaudotMonitor);
    if (b.butBaudotMonitor != nullptr) {
        b.butBaudotMonitor->setToolTip(QStringLiteral("Toggle SYNC IDLE ON/OFF."));
    }
    PolarityButton(w, s.B_Polarity, b.butBaudotNormRev, true);
    SendMyCall(w, kModeBaudot);
    // Set directly instead of through TextEntryStep, so focus moves only later, in RttyFinish.
    w.terminal.TextEntryMode = TextEntryFromSetting(s.B_TextEntry);
    Pane(w, 6, s.B_TextEntry);
    Pane(w, 7, QString());
    w.terminal.EnterMode(kModeBaudot);
    RttyMenus(w, kSlotBaudot);
    RttyFinish(w, s.B_EndOfLine, true);
    ToolBarStep(w, kSlotBaudot, b.butBaudotTXEnable);
    Send(w, kCmdRxPolarityFollows);
    // The transmit text is emptied before the select command, which is the last command the Baudot
    // set-up sends.
    if (w.reTXData != nullptr) {
        w.reTXData->clear();
    }
    Send(w, kCmdSelectBaudot);
}

void SetUpAscii(ModeWindow& w) {
    Settings& s = w.settings;
    ModeToolBars& b = w.bars;
    ToneModeOpening(w, kCmdSetup4D, kCmdSetup84, kTuneAscii, s.ASCIIMark, s.ASCIISpace);
    Send(w, kCmdModeParameter, 0x00);
    Send(w, kCmdPttOnDelay, LowByte(s.S_PTTON));
    Send(w, kCmdPttOffDelay, LowByte(s.S_PTTOFF));
    std::uint8_t rate = 0;
    // Unlike Baudot, an unknown ASCII rate is replaced by 45 and recorded as a configuration
    // change. The code sent is then 0, which is 45's own code.
    if (!RttyRateCode(s.S_Rate, rate)) {
        s.S_Rate = 45;
        w.configChanged = true;
    }
    Send(w, kCmdAsciiRate, rate);
    ShowRate(w, b.butAsciiRttyRate, s.S_Rate);
    RttyTxEnable(w, s.S_TXEnable, b.butAsciiTXEnable);
    Pane(w, 0, QStringLiteral("Ascii"));
    Pane(w, 2, QStringLiteral("RX"));
    SyncIdle(w, s.S_SyncIdle, b.butAsciiMonitor);
    PolarityButton(w, s.S_Polarity, b.butAsciiNormRev, true);
    w.terminal.TextEntryMode = TextEntryFromSetting(s.S_TextEntry);
    Pane(w, 6, s.S_TextEntry);
    SendEach(w, {kCmdSetup59, kCmdSetup5A, kCmdSetup51, kCmdSetup56, kCmdSetup5D});
    Pane(w, 2, QStringLiteral("RX"));
    Pane(w, 3, QString());
    SendMyCall(w, kModeAscii);
    w.terminal.EnterMode(kModeAscii);
    RttyMenus(w, kSlotAscii);
    // longTextsAllowed is false, so ASCII chooses only from the short end-of-line list.
    RttyFinish(w, s.S_EndOfLine, false);
    ToolBarStep(w, kSlotAscii, b.butAsciiTXEnable);
    if (w.reTXData != nullptr) {
        w.reTXData->clear();
    }
    Send(w, kCmdSelectAscii);
}

// PSK31 returns false with nothing done. Any mode number not listed, including values out of
// range, runs the MIRVOL set-up.
bool RunModeSetUp(ModeWindow& w, int mode) {
    switch (mode) {
    case kModeAmtor:
        SetUpAmtor(w);
        return true;
    case kModePMode:
        SetUpPMode(w);
        return true;
    case kModeBaudot:
        SetUpBaudot(w);
        return true;
    case kModeAscii:
        SetUpAscii(w);
        return true;
    case kModePsk31:
        return false;
    default:
        SetUpMirvol(w);
        return true;
    }
}

void CodeMenuClick(ModeWindow& w, int mode) {
    // Leaving PSK31 stops the engine's transmitter, clears the pump's PSK flag and sends the end
    // of sound-card transmit before any command of the new mode goes.
    if (w.terminal.OperatingMode == kModePsk31) {
        if (w.engine != nullptr) {
            w.engine->StopTX();
        }
        if (w.transmitPump != nullptr) {
            w.transmitPump->SetPskTransmitting(false);
        }
        Send(w, kCmdEndSoundCardTx);
    }
    // The slot is the mode's offset from MIRVOL, so this needs the mode numbers to run in the same
    // order as the slots.
    const ModeSlot slot = static_cast<ModeSlot>(mode - kModeMirvol);
    CheckCodeItem(w, slot);
    ModeToolBars& b = w.bars;
    switch (mode) {
    case kModeMirvol:
        SetCaption(b.butMVLConnect, QStringLiteral("Connect"));
        break;
    case kModeAmtor:
        SetCaption(b.butAmtorConnect, QStringLiteral("Connect"));
        break;
    case kModePMode:
        SetCaption(b.butPModeConnect, QStringLiteral("Connect"));
        break;
    // Baudot and ASCII enter the mode and label panes 0 and 1 here, before their set-up runs; the
    // link modes only reset their Connect caption.
    default:
        w.terminal.EnterMode(mode);
        Pane(w, 0, mode == kModeBaudot ? QStringLiteral("Baudot") : QStringLiteral("ASCII"));
        Pane(w, 1, QString());
        break;
    }
    // Raised before the set-up, which may raise it again.
    w.configChanged = true;
    RunModeSetUp(w, mode);
}

void SetUpPsk31(ModeWindow& w) {
    Settings& s = w.settings;
    w.terminal.EnterMode(kModePsk31);
    ClearPanes(w, 3, 5);
    CheckCodeItem(w, kSlotPsk31);
    Pane(w, 0, QStringLiteral("PSK31"));
    Pane(w, 1, QStringLiteral("(Sound Card)"));
    SendEach(w, {kCmdSetup41, kCmdSetup46, kCmdSetup4D, kCmdSetup84});
    if (w.tuneView != nullptr) {
        w.tuneView->SetDisplayIndex(kTunePsk31);
    }
    QAction* txButton = w.bars.butPSKTXEnable;
    // The PSK31 setting decides first: anything but OFF, in any case, enables.
    const bool txEnabled = !Is(s.PSK31_TXEnable, "OFF");
    ShowTxEnable(w.bars, txButton, txEnabled);
    w.terminal.TxEnabled = txEnabled;
    Pane(w, 2, QStringLiteral("RX"));
    w.terminal.TextEntryMode = TextEntryFromSetting(s.PSK31_TextEntry);
    Pane(w, 6, s.PSK31_TextEntry);
    Pane(w, 7, QString());
    SetEnabled(w.mnuFilesSendtextfile, true);
    SetEnabled(w.mnuFilesSendBinaryFile, false);
    SetEnabled(w.mnuSpecialTest, false);
    FocusTransmitWindow(w);
    // PSK31 ends lines with a bare newline and ignores the end-of-line settings.
    w.terminal.EndOfLineText = Bytes("\n");
    HideOtherToolBars(w, kSlotPsk31);
    // With the tool bar on, the bar is shown and the PSK31 enable stands. Otherwise the bar is
    // hidden and SharedTxEnable replaces the enable from settings.TXEnable.
    if (QToolBar* bar = w.toolBars[kSlotPsk31]; bar != nullptr && s.ToolBar) {
        bar->show();
    } else {
        if (bar != nullptr) {
            bar->hide();
        }
        SharedTxEnable(w, txButton);
    }
    ShowStatusBar(w);
    if (w.engine != nullptr) {
        // AFC on gives a limit of 50 and off gives 0. Squelch is held to 1..99, so 0 becomes 1 and
        // 150 becomes 99.
        w.engine->SetAFCLimit(s.PSK31_AFCEnable ? 50 : 0);
        w.engine->SetSquelchThreshold(std::clamp(s.PSK31_SQUELCH, 1, 99));
    }
}

void CodeMenuPsk31Click(ModeWindow& w) {
    w.configChanged = true;
    SetUpPsk31(w);
}

int Psk31FrequencyClick(ModeWindow& w, int x) {
    // Outside PSK31 the click changes nothing and -1 tells the caller so.
    if (w.terminal.OperatingMode != kModePsk31) {
        return -1;
    }
    // Receive and transmit get the same frequency, so transmission lands where the user clicked.
    const int frequency = TuneClickFrequency(x);
    if (w.engine != nullptr) {
        w.engine->SetRXFrequency(frequency);
        w.engine->SetTXFrequency(frequency);
    }
    if (w.tuneView != nullptr) {
        w.tuneView->SetCenter(frequency);
    }
    return frequency;
}

} // namespace tarvis
