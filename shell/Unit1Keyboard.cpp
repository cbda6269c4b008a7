// The main window's keyboard: the operator panels over the panes, the receive pane's
// call-sign menu, and the hot keys every key passes before it reaches the focused control.
#include "config/Config1.h"
#include "config/Jw_utils.h"
#include "modes/LinkOperations.h"
#include "platform/Centring.h"
#include "platform/Clock.h"
#include "modes/ModeSetup.h"
#include "modes/TestTones.h"
#include "terminal/CannedMessages.h"
#include "terminal/MessageFiles.h"
#include "link/ModemLink.h"
#include "modes/CallPanel.h"
#include "modes/OperatorPanels.h"
#include "shell/Panels.h"
#include "shell/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

namespace tarvis {

namespace {

// Right-clicks in the receive pane, for the call-sign menu.
class ReceivePaneMouse final : public QObject {
public:
    // Parented to the pane, so the filter goes with it. Mouse presses in a QTextEdit arrive at its
    // viewport, which is why the filter is installed there.
    ReceivePaneMouse(TForm1& form, QTextEdit& pane) : QObject(&pane), form_(form), pane_(pane) {
        pane.viewport()->installEventFilter(this);
    }

protected:
    // Every press in the viewport is passed on with its button and its viewport position.
    // Returning false lets the pane handle the press as usual as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == pane_.viewport() && event->type() == QEvent::MouseButtonPress) {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            form_.reRXDataMouseDown(mouse.button(), mouse.position().toPoint());
        }
        return false;
    }

private:
    TForm1& form_;
    QTextEdit& pane_;
};

// Key preview: every key pressed in the main window or in a panel over its panes reaches the
// hot keys before the focused control. Keys in dialogs of their own (modal or not) do not.
class KeyPreview final : public QObject {
public:
    // The form owns the filter. It is installed on the whole application, so it sees keys meant
    // for any widget before that widget does.
    explicit KeyPreview(TForm1& form) : QObject(&form), form_(form) {
        qApp->installEventFilter(this);
    }

protected:
    // Qt sends ShortcutOverride before KeyPress. A hot key accepts the override, so no shortcut
    // claims it, and is handled at its press. Any other key runs FormKeyDown already at the
    // override and is recorded in ranEarly_, so that if its press still arrives it does not run a
    // second time.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Keys for widgets in other top-level windows, dialogs included, pass untouched.
        if (widget == nullptr || widget->window() != &form_) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        const bool consumed = HotKeyConsumed(key->modifiers(), key->key());
        if (type == QEvent::ShortcutOverride) {
            if (consumed) {
                // A hot key is no menu's or button's accelerator: it arrives as a key press.
                event->accept();
                return true;
            }
            // A key that goes on (help) acts now: a menu accelerator may take its press.
            ranEarly_ = form_.FormKeyDown(key->key(), key->modifiers()) ? 0 : Code(*key);
            return false;
        }
        // The press of a key that already ran at its override goes on to the focused control.
        // Clearing ranEarly_ lets the next press of that key run again.
        if (!consumed && ranEarly_ == Code(*key)) {
            ranEarly_ = 0;
            return false;
        }
        // The return value decides whether the focused control ever sees the key.
        return form_.FormKeyDown(key->key(), key->modifiers());
    }

private:
    // Modifiers go in the high 32 bits and the key in the low bits. Ctrl+A, that is 0x04000000 and
    // 0x41, gives 0x0400000000000041. Equal codes mean the same key with the same modifiers.
    static std::int64_t Code(const QKeyEvent& key) {
        return (static_cast<std::int64_t>(key.modifiers().toInt()) << 32) | key.key();
    }

    TForm1& form_;
    // The key whose action ran when its shortcut was looked up; its press does not run it
    // again.
    std::int64_t ranEarly_ = 0;
};

// One second: the time WaitTimer is started with after a transient panel is shown.
constexpr int kTransientMs = 1000;
// Twelve LTRS shifts.
constexpr int kLtrsShifts = 12;
constexpr char16_t kCurrencySign = 0xA4;

// Case-insensitive: "on" and "On" count, while "OFF", an empty string or any other value do not.
bool IsOn(const QString& setting) {
    return setting.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds a fresh PanelWindow on each call, with its callbacks bound to this form. Both
// configuration callbacks do nothing when Form2 does not exist or has no child of the given object
// name. configText tries a QLineEdit of that name before a QLabel, and otherwise returns an empty
// string.
PanelWindow TForm1::PanelContext() {
    PanelWindow p{*modes_, panels};
    p.setDispatchPaused = [this](bool paused) { link_.Flags().dispatchPaused = paused; };
    p.showCentred = [this](QWidget& panel) { ShowCentred(panel, *this); };
    p.checkConfigRadio = [this](const char* name) {
        if (Form2 == nullptr) {
            return;
        }
        if (auto* radio = Form2->findChild<QRadioButton*>(QLatin1String(name))) {
            radio->setChecked(true);
        }
    };
    p.configText = [this](const char* name) {
        if (Form2 == nullptr) {
            return QString();
        }
        if (auto* edit = Form2->findChild<QLineEdit*>(QLatin1String(name))) {
            return edit->text();
        }
        if (auto* label = Form2->findChild<QLabel*>(QLatin1String(name))) {
            return label->text();
        }
        return QString();
    };
    return p;
}

// The panels are made first because the table below reads their buttons. The two filter objects
// are created with Qt parents that own them, so no pointer to them is kept.
void TForm1::CreateKeyboard() {
    panels = MakeOperatorPanels(this);
    const std::pair<QPushButton*, void (TForm1::*)()> buttons[] = {
        {panels.MycallPanel->Button1, &TForm1::Button1Click},
        {panels.MycallPanel->Button3, &TForm1::Button3Click},
        {panels.HisCallPanel->Button9, &TForm1::Button9Click},
        {panels.HisCallPanel->Button10, &TForm1::Button10Click},
        {panels.AFChannelPanel->Button11, &TForm1::Button11Click},
        {panels.AFChannelPanel->Button12, &TForm1::Button12Click},
        {panels.FSKTonesPanel->okButton, &TForm1::Button13Click},
        {panels.FSKTonesPanel->cancelButton, &TForm1::Button14Click},
        {panels.PModeTonesPanel->okButton, &TForm1::Button15Click},
        {panels.PModeTonesPanel->cancelButton, &TForm1::Button16Click},
    };
    for (const auto& [button, handler] : buttons) {
        connect(button, &QPushButton::clicked, this, handler);
    }

    CallSignPopup = new QMenu(this);
    CallSignPopup->setObjectName(QStringLiteral("CallSignPopup"));
    AddtoHisCallList1 = CallSignPopup->addAction(QStringLiteral("Add to HisCall List"));
    AddtoHisCallList1->setObjectName(QStringLiteral("AddtoHisCallList1"));
    Makecalltothiscallsign1 = CallSignPopup->addAction(QStringLiteral("Make call to this callsign"));
    Makecalltothiscallsign1->setObjectName(QStringLiteral("Makecalltothiscallsign1"));
    // Both items run the same handler.
    for (QAction* item : {AddtoHisCallList1, Makecalltothiscallsign1}) {
        connect(item, &QAction::triggered, this, &TForm1::Makecalltothiscallsign1Click);
    }
    new KeyPreview(*this);
    // The pane's own menu would stand in for the call-sign menu.
    reRXData->setContextMenuPolicy(Qt::NoContextMenu);
    new ReceivePaneMouse(*this, *reRXData);
}

namespace {

// Each click gets a PanelWindow built at that moment. In the callers, the tarvis:: qualifier
// selects the namespace-level function of the same name, not the member that calls it.
template <typename Handler> void RunPanel(TForm1& form, Handler handler) {
    PanelWindow p = form.PanelContext();
    handler(p);
}

} // namespace

void TForm1::Button1Click() {
    RunPanel(*this, tarvis::Button1Click);
}
void TForm1::Button3Click() {
    RunPanel(*this, tarvis::Button3Click);
}
void TForm1::Button9Click() {
    RunPanel(*this, tarvis::Button9Click);
}
void TForm1::Button10Click() {
    RunPanel(*this, tarvis::Button10Click);
}
void TForm1::Button11Click() {
    RunPanel(*this, tarvis::Button11Click);
}
void TForm1::Button12Click() {
    RunPanel(*this, tarvis::Button12Click);
}
void TForm1::Button13Click() {
    RunPanel(*this, tarvis::Button13Click);
}
void TForm1::Button14Click() {
    RunPanel(*this, tarvis::Button14Click);
}
void TForm1::Button15Click() {
    RunPanel(*this, tarvis::Button15Click);
}
void TForm1::Button16Click() {
    RunPanel(*this, tarvis::Button16Click);
}

// The call-sign menu opens only for a right press while text is selected. It pops up 45 pixels
// below the press: a press at (100, 20) in the viewport opens it at that viewport's (100, 65),
// mapped to screen coordinates.
void TForm1::reRXDataMouseDown(Qt::MouseButton button, const QPoint& at) {
    if (button != Qt::RightButton || !reRXData->textCursor().hasSelection()) {
        return;
    }
    CallSignPopup->popup(reRXData->viewport()->mapToGlobal(at + QPoint(0, 45)));
}

// Does nothing until the call panel exists.
void TForm1::Makecalltothiscallsign1Click() {
    if (CallPanel != nullptr) {
        tarvis::Makecalltothiscallsign1Click(*modes_, *CallPanel, *env_.dialogs);
    }
}


// A snapshot of the mode, link and transfer state that FindHotKey checks each row against.
HotKeyState TForm1::HotKeyStateNow() const {
    HotKeyState s;
    s.mode = terminal.OperatingMode;
    s.linked = linkStatus.linkEstablished;
    s.transmitting = linkStatus.transmitting;
    s.sendingBinary = pump_->binary.Busy();
    return s;
}

// Whether the key is swallowed depends on the key and modifiers alone. Its action, though, runs
// only when FindHotKey finds a row for the present state. So a hot key can be swallowed with
// nothing done.
bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    const bool consumed = HotKeyConsumed(shift, key);
    if (const HotKeyRow* row = FindHotKey(shift, key, HotKeyStateNow())) {
        RunHotKey(row->action);
    }
    return consumed;
}

// The text goes in at the caret in the typing colour, with the pump's sent position passed to
// InsertAtCaret.
void TForm1::InsertHotKeyText(const QString& text) {
    SetTypingColour(reTXData, settings);
    InsertAtCaret(*reTXData, pump_->SentPosition(), text);
}

// Sets the caption, centres the panel over the form and starts WaitTimer for kTransientMs.
void TForm1::ShowTransient(FloatingPanel& panel, const QString& caption) {
    panel.setText(caption);
    ShowCentred(panel, *this);
    WaitTimer->start(kTransientMs);
}

// The five transmit-enable buttons of the mode tool bars, where they exist, show the new state
// before TxEnabled is set to it.
void TForm1::ToggleTxEnableKey() {
    const bool enable = !terminal.TxEnabled;
    for (QAction* button : {bars.butMVLTXEnable, bars.butAmtorTXEnable, bars.butPModeTXEnable,
                            bars.butBaudotTXEnable, bars.butAsciiTXEnable}) {
        if (button != nullptr) {
            ShowTxEnable(bars, button, enable);
        }
    }
    terminal.TxEnabled = enable;
}

// Runs the action of the row that FindHotKey matched; each case belongs to one hot key.
void TForm1::RunHotKey(HotKeyAction action) {
    using A = HotKeyAction;
    switch (action) {
    case A::InsertDate:
        InsertHotKeyText(DateStamp(env_.clock->UtcNow()));
        break;
    case A::InsertTimeAndDate: {
        const QDateTime now = env_.clock->UtcNow();
        // Time first, then date, joined with nothing in between.
        InsertHotKeyText(TimeStamp(now) + DateStamp(now));
        break;
    }
    case A::InsertTime:
        InsertHotKeyText(TimeStamp(env_.clock->UtcNow()));
        break;
    case A::InsertDateTimeGroup:
        InsertHotKeyText(DateTimeGroup(env_.clock->UtcNow()));
        break;
    case A::StartCapture:
        // The key opens the chosen path as "Save RX to disk..." does: one capture start.
        mnuFilesSaveRXClick();
        break;
    case A::StopSaveSend:
        // Triggering the action runs mnuFilesStopSaveSendClick through its connection, just as the
        // menu item does.
        mnuFilesStopSaveSend->trigger();
        break;
    case A::ForceLtrs:
        link_.QueueDirect(Command(kCmdForceLtrs));
        break;
    case A::Help:
        mnuHelpContentsClick();
        break;
    case A::ToggleCwId: {
        // Any value other than ON, in any letter case, turns CW ID on. The setting, the
        // configuration dialog's radio button and the modem are all set, and the choice is shown
        // for a second.
        const bool on = !IsOn(settings.CWID);
        settings.CWID = on ? QStringLiteral("ON") : QStringLiteral("OFF");
        PanelWindow p = PanelContext();
        p.checkConfigRadio(on ? "sysCWIDON" : "sysCWIDOFF");
        SendCommand(Command(on ? kCmdCwIdOn : kCmdCwIdOff));
        ShowTransient(*DisconnectPanel, on ? QStringLiteral("CW ID ON") : QStringLiteral("CW ID OFF"));
        ConfigChanged = true;
        break;
    }
    case A::MycallPanel: {
        PanelWindow p = PanelContext();
        OpenMycallPanel(p);
        break;
    }
    case A::HisCallPanel: {
        PanelWindow p = PanelContext();
        OpenHisCallPanel(p);
        break;
    }
    case A::AFChannelPanel: {
        PanelWindow p = PanelContext();
        OpenAFChannelPanel(p);
        break;
    }
    case A::TonesPanel: {
        PanelWindow p = PanelContext();
        OpenTonesPanel(p);
        break;
    }
    case A::NormRevTxOnly:
        ToggleNormRev(*modes_, false);
        ConfigChanged = true;
        break;
    case A::NormRev:
        // Going to REV sends the receive polarity after the transmit one; going to NORM not.
        ToggleNormRev(*modes_, terminal.NormFlag);
        ConfigChanged = true;
        break;
    case A::PrintSquelch:
        ShowPrintSquelch();
        break;
    case A::FoxLine:
        butFoxesClick();
        break;
    case A::StepRttyRate:
        StepRttyRate(*modes_);
        break;
    case A::ClearReceive:
        mnuSpecialClearRX->trigger();
        break;
    case A::ClearTransmit: {
        // As with the stop command, clearing the pane sends the end-of-line text when either
        // sync-idle setting is ON.
        ClearTransmitPane(Clearing());
        reTXData->moveCursor(QTextCursor::Start);
        if (IsOn(settings.B_SyncIdle) || IsOn(settings.S_SyncIdle)) {
            SendText(terminal.EndOfLineText);
        }
        break;
    }
    case A::ToggleWideShift:
        // Status pane 7 reads WIDE while wide shift is on and is blank otherwise.
        WideShift = !WideShift;
        SendCommand(Command(WideShift ? kCmdWideShiftOn : kCmdWideShiftOff));
        SetStatusPane(7, WideShift ? QStringLiteral("WIDE") : QString());
        ShowTransient(*WideShiftPanel,
                      WideShift ? QStringLiteral("Wide Shift ON") : QStringLiteral("Wide Shift OFF"));
        break;
    case A::MarkConfigChanged:
        ConfigChanged = true;
        break;
    case A::LtrsShifts:
        InsertHotKeyText(QString(kLtrsShifts, QLatin1Char('<')));
        break;
    case A::ToggleHuffman:
        // Flips between ON and OFF; any value other than ON becomes ON.
        settings.P_Huffman = IsOn(settings.P_Huffman) ? QStringLiteral("OFF") : QStringLiteral("ON");
        ConfigChanged = true;
        break;
    case A::CwIdNow:
        link_.QueueDirect(Command(kCmdCwIdNow));
        ShowTransient(*CWIDBox, QStringLiteral("CW ID"));
        break;
    // The held form pauses dispatch and then opens the same panel at the first message. The plain
    // form leaves dispatch as it is.
    case A::HereIsPanelHeld:
        link_.Flags().dispatchPaused = true;
        [[fallthrough]];
    case A::HereIsPanel: {
        CannedWindow c = CannedContext();
        OpenHereIsPanel(c, kFirstMessage);
        break;
    }
    case A::PanicReset:
        PanicReset();
        break;
    case A::ToneTest:
        tarvis::mnuSpecialTestClick(*modes_, *ToneTestBox, false);
        break;
    case A::MirvolCq:
        SendCommand(ByteCommand(kCmdMirvolCq, 0));
        // The MIRVOL panic button, where it exists, is enabled once the CQ is sent.
        if (bars.butMVLPanic != nullptr) {
            bars.butMVLPanic->setEnabled(true);
        }
        break;
    case A::ToggleTxEnable:
        ToggleTxEnableKey();
        break;
    case A::ToggleBell:
        // Toggles the display's bell and shows its new state for a second.
        display_->bell = !display_->bell;
        ShowTransient(*OverBox, display_->bell ? QStringLiteral("  BELL ON  ")
                                              : QStringLiteral("  BELL OFF  "));
        break;
    case A::InsertCurrency:
        InsertHotKeyText(QString(QChar(kCurrencySign)));
        break;
    case A::ForcedOver: {
        LinkWindow l = LinkContext();
        SendForcedOver(l);
        break;
    }
    case A::InsertHisDeMy:
        // Both call signs come from the settings: with HISCALL "A" and MYCALL "B", the text is "A
        // DE B ".
        InsertHotKeyText(settings.HISCALL + QStringLiteral(" DE ") + settings.MYCALL +
                         QLatin1Char(' '));
        break;
    case A::InsertHisCall:
        InsertHotKeyText(settings.HISCALL + QLatin1Char(' '));
        break;
    case A::InsertMyCall:
        InsertHotKeyText(settings.MYCALL + QLatin1Char(' '));
        break;
    case A::OverRequest:
        InsertHotKeyText(QStringLiteral("+?\n"));
        if (reTXData->document()->isEmpty()) {
            ShowTransient(*OverBox, QStringLiteral(" OVER "));
        }
        break;
    case A::Disconnect: {
        LinkWindow l = LinkContext();
        DisconnectKey(l);
        break;
    }
    case A::ToggleListen:
        ToggleListen(*modes_);
        ConfigChanged = true;
        break;
    case A::Call: {
        LinkWindow l = LinkContext();
        CallKey(l);
        break;
    }
    }
}

} // namespace tarvis
