/*
 * Carries out the link tool-bar actions on a LinkWindow, which bundles the mode window, the
 * transmit pump, the dialogs and the event panels and timers. Most actions send a one-byte command
 * through the mode window and update settings, captions and status panes. Disconnect and OVER
 * instead put a request line into the transmit pane, so the request follows the typed text. Event
 * panels show a caption and start the shared WaitTimer for a time set per event. Panic stops file
 * work and clears the pane, the pump's positions and the transmit queue before queueing the panic
 * bytes directly.
 */
#include "modes/LinkOperations.h"
#include "config/Jw_utils.h"
#include "link/ModemLink.h"
#include "link/TransmitPump.h"
#include "modes/CallPanel.h"
#include "modes/ModeSetup.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "terminal/TextEntry.h"

#include <QAction>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace tarvis {

namespace {

// Panel times in milliseconds given to WaitTimer: disconnect, MIRVOL broadcast disconnect
// (longer), panic and the OVER box.
constexpr int kDisconnectPanelMs = 1000;
constexpr int kBroadcastDisconnectPanelMs = 3500;
constexpr int kPanicPanelMs = 1300;
constexpr int kOverBoxMs = 1000;
// Connect places the call dialog this many pixels right of and below the main window's position.
constexpr int kCallDialogOffset = 50;
// The call hot key places the dialog this far right of and below the receive pane's place.
constexpr int kCallKeyLeft = 40;
constexpr int kCallKeyTop = 60;
// The call hot key's P-Mode dialog is a little higher than Connect's.
constexpr int kCallKeyPModeHeight = 140;

// Settings are compared without regard to case, so "on" and "ON" both match.
bool Is(const QString& setting, const char* text) {
    return setting.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

void Send(ModeWindow& w, std::uint8_t code) {
    w.sendCommand(Command(code));
}

// Without a WaitTimer the panel is shown, but nothing is started to end it.
void StartWait(LinkWindow& l, int milliseconds) {
    if (l.WaitTimer != nullptr) {
        l.WaitTimer->start(milliseconds);
    }
}

// A null panel skips the caption and the centring, but the timer still starts.
void ShowPanel(LinkWindow& l, QLabel* panel, const QString& caption, int milliseconds) {
    if (panel != nullptr) {
        panel->setText(caption);
        if (l.showCentred) {
            l.showCentred(*panel);
        }
    }
    StartWait(l, milliseconds);
}

// A missing pane counts as empty.
bool PaneEmpty(const ModeWindow& w) {
    return w.reTXData == nullptr || w.reTXData->document()->isEmpty();
}

// The disconnect request goes on the air after everything typed before it: "ZZZZ" on a line
// of its own where text put into the pane goes.
void InsertDisconnectText(LinkWindow& l) {
    QTextEdit& pane = *l.modes.reTXData;
    const int sent = l.pump.SentPosition();
    QTextCursor at = InsertionPoint(pane, sent);
    // Collapses the cursor to the start of any selection before its column is tested.
    at.setPosition(at.selectionStart());
    // Mid-line the request gets a newline first, so ZZZZ opens a line of its own. After "HELLO"
    // the text "\nZZZZ\n\n" goes in; at a line start it is "ZZZZ\n\n".
    InsertAtCaret(pane, sent,
                  at.positionInBlock() != 0 ? QStringLiteral("\nZZZZ\n\n")
                                            : QStringLiteral("ZZZZ\n\n"));
}

void DisconnectNow(LinkWindow& l, int panelMs) {
    // With nothing left to send, the end-of-transmission command goes out at once and the
    // Disconnect panel shows for panelMs.
    Send(l.modes, kCmdEndOfTransmission);
    l.modes.pump.ProcessPendingEvents();
    ShowPanel(l, l.DisconnectPanel, QStringLiteral("Disconnect"), panelMs);
}

// Only AMTOR, Baudot and ASCII have a polarity button and setting; other modes get null from both
// helpers.
QAction* PolarityButton(const ModeToolBars& b, int mode) {
    switch (mode) {
    case kModeAmtor:
        return b.butAmtorNormRev;
    case kModeBaudot:
        return b.butBaudotNormRev;
    case kModeAscii:
        return b.butAsciiNormRev;
    default:
        return nullptr;
    }
}

QString* PolaritySetting(Settings& s, int mode) {
    switch (mode) {
    case kModeAmtor:
        return &s.A_Polarity;
    case kModeBaudot:
        return &s.B_Polarity;
    case kModeAscii:
        return &s.S_Polarity;
    default:
        return nullptr;
    }
}

void ToggleSyncIdle(ModeWindow& w, QString& setting, QAction* monitor) {
    // Any value other than "ON" counts as off, so the toggle turns it on.
    if (Is(setting, "ON")) {
        setting = QStringLiteral("OFF");
        Send(w, kCmdSyncIdleOff);
        SetCaption(monitor, QStringLiteral("OFF"));
        // Status pane 4 shows "SYNC" only while sync idle is on.
        w.setStatusPane(4, QString());
    } else {
        setting = QStringLiteral("ON");
        Send(w, kCmdSyncIdleOn);
        SetCaption(monitor, QStringLiteral("ON"));
        w.setStatusPane(4, QStringLiteral("SYNC"));
    }
    w.configChanged = true;
}

// True only in Baudot or ASCII, with that mode's own sync idle setting on.
bool SyncIdleOn(const ModeWindow& w) {
    const int mode = w.terminal.OperatingMode;
    return (mode == kModeBaudot && Is(w.settings.B_SyncIdle, "ON")) ||
           (mode == kModeAscii && Is(w.settings.S_SyncIdle, "ON"));
}

} // namespace

void butConnectClick(LinkWindow& l) {
    if (l.callPanel == nullptr) {
        return;
    }
    // Prepare runs before each showing so the list, buttons and heights match the current mode.
    l.callPanel->Prepare();
    if (l.modes.mainWindow != nullptr) {
        l.callPanel->move(l.modes.mainWindow->pos() + QPoint(kCallDialogOffset, kCallDialogOffset));
    }
    l.dialogs.ExecModal(*l.callPanel);
}

void butDisconnectClick(LinkWindow& l) {
    ModeWindow& w = l.modes;
    // Without a transmit pane nothing happens, not even the colour reset.
    if (w.reTXData == nullptr) {
        return;
    }
    const int mode = w.terminal.OperatingMode;
    const bool empty = PaneEmpty(w);
    // On an established MIRVOL, AMTOR or P-Mode link, an empty pane disconnects now, while text in
    // the pane gets the ZZZZ request after it. Without a link these modes do nothing here.
    if (w.linkStatus.linkEstablished &&
        (mode == kModeMirvol || mode == kModeAmtor || mode == kModePMode)) {
        if (empty) {
            DisconnectNow(l, kDisconnectPanelMs);
        } else {
            InsertDisconnectText(l);
        }
    } else if (mode == kModeMirvolBroadcast || mode == kModeAmtorBroadcast ||
               mode == kModePModeUnproto) {
        if (empty) {
            DisconnectNow(l, mode == kModeMirvolBroadcast ? kBroadcastDisconnectPanelMs
                                                          : kDisconnectPanelMs);
        } else {
            InsertDisconnectText(l);
        }
    } else if ((mode == kModeBaudot || mode == kModeAscii) && !empty) {
        InsertDisconnectText(l);
    }
    // The typing colour is reset after every case, including when nothing was done.
    SetTypingColour(w.reTXData, w.settings);
}

void DisconnectKey(LinkWindow& l) {
    ModeWindow& w = l.modes;
    if (w.reTXData == nullptr) {
        return;
    }
    const int mode = w.terminal.OperatingMode;
    const bool empty = PaneEmpty(w);
    const bool broadcast = mode == kModeMirvolBroadcast || mode == kModeAmtorBroadcast ||
                           mode == kModePModeUnproto;
    const bool arq = mode == kModeMirvol || mode == kModeAmtor || mode == kModePMode;
    // AMTOR links are left out of this mid-line test and go through the button's handling below.
    if (w.linkStatus.linkEstablished && arq && !empty &&
        w.reTXData->textCursor().positionInBlock() != 0 && mode != kModeAmtor) {
        // Inside a typed line of a MIRVOL or P-Mode link the request is left to the operator.
        SetTypingColour(w.reTXData, w.settings);
        return;
    }
    if (broadcast && !empty) {
        // The request goes into the pane and the broadcast ends now as well.
        InsertDisconnectText(l);
        Send(w, kCmdEndOfTransmission);
    } else if (broadcast) {
        DisconnectNow(l, kBroadcastDisconnectPanelMs);
    } else {
        // The ARQ modes and RTTY take the button's path, which resets the colour itself; hence the
        // early return.
        butDisconnectClick(l);
        return;
    }
    SetTypingColour(w.reTXData, w.settings);
}

QPoint CallDialogAtReceivePane(const ModeWindow& w) {
    // pos() is relative to the pane's parent; with no receive pane the dialog goes to (40, 60).
    const QPoint offset = w.reRXData != nullptr ? w.reRXData->pos() : QPoint();
    return offset + QPoint(kCallKeyLeft, kCallKeyTop);
}

void CallKey(LinkWindow& l) {
    if (l.callPanel == nullptr) {
        return;
    }
    l.callPanel->Prepare();
    if (l.modes.terminal.OperatingMode == kModePMode) {
        // Set after Prepare so that Prepare's P-Mode height of 135 is replaced. SetHeights isn't
        // called here, so the waveform panel stays hidden.
        l.callPanel->setFixedHeight(kCallKeyPModeHeight);
    }
    l.callPanel->move(CallDialogAtReceivePane(l.modes));
    l.dialogs.ExecModal(*l.callPanel);
}

void PanicReset(LinkWindow& l) {
    ModeWindow& w = l.modes;
    ModeToolBars& b = w.bars;
    if (l.stopFileWork) {
        // File work is stopped before the pane and the pump are reset.
        l.stopFileWork();
    }
    if (w.reTXData != nullptr) {
        // Read-only is lifted so the operator can type into the pane again.
        w.reTXData->setReadOnly(false);
    }
    l.pump.InFlight().Reset();
    if (w.reTXData != nullptr) {
        w.reTXData->clear();
        // The sent position is reset with the pane, so it doesn't point into text that is gone;
        // the else branch does the same without a pane.
        l.pump.ResetSentPosition();
        SetTypingColour(w.reTXData, w.settings);
        QTextCursor cursor = w.reTXData->textCursor();
        cursor.movePosition(QTextCursor::Start);
        w.reTXData->setTextCursor(cursor);
    } else {
        l.pump.ResetSentPosition();
    }
    // The queue is emptied before the panic bytes are queued, so nothing queued earlier goes ahead
    // of them.
    w.link.ClearTransmitQueue();
    w.link.QueueDirect(PanicLiteral());
    // Panic ends an AMTOR broadcast: the mode drops back to AMTOR with Connect enabled and
    // Disconnect and Panic disabled.
    if (w.terminal.OperatingMode == kModeAmtorBroadcast) {
        SetEnabled(b.butAmtorDisconnect, false);
        SetEnabled(b.butAmtorPanic, false);
        SetEnabled(b.butAmtorConnect, true);
        w.terminal.OperatingMode = kModeAmtor;
        w.setStatusPane(2, QString());
        w.setStatusPane(1, StandbyText(w.terminal));
    }
    w.setStatusPane(5, QString());
    SetEnabled(l.mnuFilesStopSaveSend, false);
    SetEnabled(w.mnuFilesSendtextfile, true);
    if (w.terminal.OperatingMode == kModeMirvol) {
        // The binary-file menu item is re-enabled only in MIRVOL.
        SetEnabled(w.mnuFilesSendBinaryFile, true);
    }
    SetEnabled(l.mnuFilesSaveStatistics, true);
    SetEnabled(l.mnuFilesSaveRX, true);
    if (l.PanicPanel != nullptr) {
        QLabel& panel = *l.PanicPanel;
        panel.setText(QStringLiteral("    PANIC!    "));
        QPoint at(0, 0);
        int width = panel.parentWidget() != nullptr ? panel.parentWidget()->width() : 0;
        int height = panel.parentWidget() != nullptr ? panel.parentWidget()->height() : 0;
        // The panel is centred across the receive pane, with its top edge at the pane's middle;
        // without the pane it uses its parent's size from (0, 0). Example: a pane at (10, 20), 400
        // by 300, and a panel 100 wide give (10 + 200 - 50, 20 + 150) = (160, 170).
        if (w.reRXData != nullptr && panel.parentWidget() != nullptr) {
            at = w.reRXData->mapTo(panel.parentWidget(), QPoint(0, 0));
            width = w.reRXData->width();
            height = w.reRXData->height();
        }
        panel.move(at.x() + width / 2 - panel.width() / 2, at.y() + height / 2);
        panel.show();
        // raise keeps the panel above the panes it overlaps.
        panel.raise();
    }
    StartWait(l, kPanicPanelMs);
}

void butPanicClick(LinkWindow& l) {
    PanicReset(l);
    // The fax labels change only while the fax panel is visible.
    if (l.FAXTransferPanel != nullptr && l.FAXTransferPanel->isVisible()) {
        if (l.FAXTransferLabel != nullptr) {
            l.FAXTransferLabel->setText(QStringLiteral("FAX Transfer Aborted"));
        }
        if (l.FAXStatusLabel != nullptr) {
            l.FAXStatusLabel->setText(QStringLiteral("FAX Transfer Aborted - Please Wait..."));
        }
    }
}

void butOverClick(LinkWindow& l) {
    ModeWindow& w = l.modes;
    const int mode = w.terminal.OperatingMode;
    if ((mode == kModeAmtor || mode == kModePMode) && w.reTXData != nullptr) {
        // The changeover request is a line of its own after everything in the pane.
        QTextCursor cursor(w.reTXData->document());
        cursor.movePosition(QTextCursor::End);
        // The "+?" line is appended at the document's end, not at the cursor, and gets a leading
        // newline unless the last line is empty.
        cursor.insertText(cursor.block().text().isEmpty() ? QStringLiteral("+?\n")
                                                          : QStringLiteral("\n+?\n"));
    }
    // This is tested after the insertion, so in AMTOR and P-Mode the OVER box shows only when
    // there is no pane; in other modes it shows when the pane is empty.
    if (PaneEmpty(w)) {
        ShowPanel(l, l.OverBox, QStringLiteral(" OVER "), kOverBoxMs);
    }
}

void SendForcedOver(LinkWindow& l) {
    // Sent as a priority command rather than behind the transmit queue.
    l.modes.link.SendPriorityCommand(kCmdForcedOver);
    ShowPanel(l, l.OverBox, QStringLiteral(" Forced OVER "), kOverBoxMs);
}

void butForcedOverClick(LinkWindow& l) {
    const int mode = l.modes.terminal.OperatingMode;
    // Forced OVER is sent only in AMTOR or P-Mode, and only when the link's station role is 1.
    if ((mode == kModeAmtor || mode == kModePMode) && l.modes.linkStatus.stationRole == 1) {
        SendForcedOver(l);
    }
}

void butMonitorClick(LinkWindow& l) {
    ModeWindow& w = l.modes;
    // Baudot and ASCII toggle their own sync idle setting and monitor caption; every other mode
    // toggles listen.
    switch (w.terminal.OperatingMode) {
    case kModeBaudot:
        ToggleSyncIdle(w, w.settings.B_SyncIdle, w.bars.butBaudotMonitor);
        break;
    case kModeAscii:
        ToggleSyncIdle(w, w.settings.S_SyncIdle, w.bars.butAsciiMonitor);
        break;
    default:
        ToggleListen(w);
        break;
    }
}

void ToggleListen(ModeWindow& w) {
    // 2 is the state after the listen-on command, and any other value, 0 included, turns listen
    // on. Example: 1 sends the on command and becomes 2.
    if (w.terminal.ListenState == 2) {
        Send(w, kCmdListenOff);
        w.terminal.ListenState = 1;
    } else {
        Send(w, kCmdListenOn);
        w.terminal.ListenState = 2;
    }
    // Status pane 1 shows the standby text built from the new state.
    w.setStatusPane(1, StandbyText(w.terminal));
}

void MonitorTimerTimer(LinkWindow& l) {
    if (l.MonitorTimer != nullptr) {
        // Stopped on its first tick so it acts once, putting pane 1 back to the standby text.
        l.MonitorTimer->stop();
    }
    l.modes.setStatusPane(1, StandbyText(l.modes.terminal));
}

void butTXEnableClick(LinkWindow& l) {
    ModeWindow& w = l.modes;
    // The new state is worked out first so the sync idle command and the buttons match it; the
    // flag is stored last.
    const bool enable = !w.terminal.TxEnabled;
    if (SyncIdleOn(w)) {
        // With sync idle on, enabling transmit sends sync idle on to the modem and disabling sends
        // it off.
        Send(w, enable ? kCmdSyncIdleOn : kCmdSyncIdleOff);
    }
    // Each TX-enable button that ButtonsOf returns shows the new state.
    for (QAction* button : ButtonsOf(w.bars, ToolFunction::TxEnable)) {
        ShowTxEnable(w.bars, button, enable);
    }
    w.terminal.TxEnabled = enable;
}

void RxPolarityCommand(ModeWindow& w) {
    Send(w, w.settings.RXPolaritySameAsTX ? kCmdRxPolarityFollows : kCmdRxPolarityIndependent);
}

void ToggleNormRev(ModeWindow& w, bool rxToo) {
    const int mode = w.terminal.OperatingMode;
    // Modes without a polarity setting still flip NormFlag, update pane 5 and send the command,
    // but change no setting and leave configChanged alone.
    const bool normal = !w.terminal.NormFlag;
    w.terminal.NormFlag = normal;
    if (QString* setting = PolaritySetting(w.settings, mode)) {
        *setting = normal ? QStringLiteral("NORM") : QStringLiteral("REV");
        QAction* button = PolarityButton(w.bars, mode);
        SetPicture(w.bars, button, normal ? kImageNormal : kImageReverse);
        SetCaption(button, normal ? QStringLiteral("Normal ") : QStringLiteral("Reverse"));
        w.configChanged = true;
    }
    w.setStatusPane(5, normal ? QStringLiteral("NORM") : QStringLiteral("REV"));
    Send(w, normal ? kCmdTxPolarityNormal : kCmdTxPolarityReverse);
    if (rxToo) {
        RxPolarityCommand(w);
    }
}

void butNormRevClick(LinkWindow& l) {
    ToggleNormRev(l.modes, true);
}

int NextRttyRate(int rate) {
    // A rate found in kRttyRates steps to the next entry, wrapping from the last to the first; a
    // rate not in the table restarts at the first.
    for (std::size_t i = 0; i < kRttyRates.size(); ++i) {
        if (kRttyRates[i] == rate) {
            return kRttyRates[(i + 1) % kRttyRates.size()];
        }
    }
    return kRttyRates[0];
}

void StepRttyRate(ModeWindow& w) {
    const int mode = w.terminal.OperatingMode;
    // Only Baudot and ASCII have an RTTY rate; other modes return with nothing changed.
    if (mode != kModeBaudot && mode != kModeAscii) {
        return;
    }
    const bool baudot = mode == kModeBaudot;
    int& rate = baudot ? w.settings.B_Rate : w.settings.S_Rate;
    rate = NextRttyRate(rate);
    // code starts at 0 and is passed to RttyRateCode by reference; the command sends whatever it
    // holds afterwards.
    std::uint8_t code = 0;
    RttyRateCode(rate, code);
    w.sendCommand(ByteCommand(baudot ? kCmdBaudotRate : kCmdAsciiRate, code));
    // The new rate shows in status pane 1 and as the caption of the mode's rate button.
    w.setStatusPane(1, QString::number(rate));
    SetCaption(baudot ? w.bars.butBaudotRttyRate : w.bars.butAsciiRttyRate, QString::number(rate));
    w.configChanged = true;
}

void butRttyRateClick(LinkWindow& l) {
    StepRttyRate(l.modes);
}

} // namespace tarvis
