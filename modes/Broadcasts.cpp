/*
 * Starts the broadcast (one-way) transmissions of the mode window. butFECClick branches on the
 * operating mode: Baudot sends a force-letters command at once, MIRVOL opens a modal modulation
 * dialog and then sends the modulation code and the broadcast command, AMTOR opens a panel
 * offering Mode B, Mode S or CFEC, and P-Mode opens a data-rate panel. Each panel's OK handler
 * sets OperatingMode, sends the modem command, sets status pane 1 and switches tool-bar buttons
 * and menu items, while its Cancel handler hides the panel. Mode S takes a second step through the
 * group-call panel before Button2Click sends anything, and the modulation table below feeds both
 * the dialog's figures and the byte sent to the modem.
 */
#include "modes/Broadcasts.h"

#include "link/ModemLink.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tarvis {

namespace {

// Each row holds a name for the combo box, three texts shown as the dialog's figures, and the code
// byte sent with the modulation command; the row order is also the list order in the combo box.
constexpr FecModulation kFecModulations[] = {
    {"BPSM", "85", "125", "75", 0x99},    {"QPSM", "85", "250", "150", 0x9D},
    {"8PSM", "255", "375", "225", 0xE1},  {"8P2A", "255", "500", "300", 0xE5},
    {"16P4A", "255", "750", "450", 0xED}, {"2DPSM", "51", "63", "38", 0x55},
};
// Equals the first row's code (BPSM) and is sent when the stored name matches no row.
constexpr std::uint8_t kDefaultFecCode = 0x99;
// The dialog opens this far right of and below the main window's top-left corner.
constexpr int kDialogOffset = 50;

// Tool-bar and menu pointers may be null, so each one is checked and a null one is skipped.
void Enable(std::initializer_list<QAction*> buttons, bool on) {
    for (QAction* button : buttons) {
        if (button != nullptr) {
            button->setEnabled(on);
        }
    }
}

void FocusTransmitPane(ModeWindow& w) {
    if (w.reTXData != nullptr) {
        w.reTXData->setFocus();
    }
}

// A showCentred callback, when set, replaces the plain show; the focus goes to the panel either
// way, and a null panel does nothing.
void ShowPanel(BroadcastWindow& b, QWidget* panel) {
    if (panel == nullptr) {
        return;
    }
    if (b.showCentred) {
        b.showCentred(*panel);
    } else {
        panel->show();
    }
    panel->setFocus();
}

// A Mode B, Mode S or CFEC broadcast has begun: its panel goes, the AMTOR tool bar's
// broadcast controls and the text-file menu item come on, and the operator types.
void AmtorBroadcastBegun(ModeWindow& w, QWidget& panel, bool testTones) {
    const ModeToolBars& bars = w.bars;
    panel.hide();
    Enable({bars.butAmtorConnect, bars.butAmtorFEC}, false);
    Enable({bars.butAmtorDisconnect, bars.butAmtorPanic, bars.butAmtorFoxes, bars.butAmtorCallCQ},
           true);
    Enable({w.mnuFilesSendtextfile}, true);
    // Mode B and CFEC pass true here, while Mode S (from the group-call panel) passes false.
    Enable({w.mnuSpecialTest}, testTones);
    FocusTransmitPane(w);
}

QPushButton* Button(QWidget* parent, const char* caption, const char* name) {
    auto* button = new QPushButton(QLatin1String(caption), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Matches the name exactly, case included, and gives null on no match; the dialog uses this to
// decide whether the figures can be shown.
const FecModulation* FindFecModulation(const QString& text) {
    for (const FecModulation& m : kFecModulations) {
        if (text == QLatin1String(m.name)) {
            return &m;
        }
    }
    return nullptr;
}

// Unlike FindFecModulation this ignores case and never fails. For example "qpsm" gives 0x9D here,
// while the dialog finds no row for it and shows "Invalid Entry".
std::uint8_t FecModulationCode(const QString& text) {
    for (const FecModulation& m : kFecModulations) {
        if (text.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
            return m.code;
        }
    }
    return kDefaultFecCode;
}

TMirvolFECFrm::TMirvolFECFrm(QWidget* parent, Dialogs& dialogs)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MirvolFECFrm"));
    setWindowTitle(QStringLiteral("Mirvol Broadcast Modulation"));
    ModComboBox = new QComboBox(this);
    ModComboBox->setObjectName(QStringLiteral("ModComboBox"));
    // NoInsert keeps typed text as edit text only, so the list always holds just the table's
    // names.
    ModComboBox->setEditable(true);
    ModComboBox->setInsertPolicy(QComboBox::NoInsert);
    for (const FecModulation& m : kFecModulations) {
        ModComboBox->addItem(QLatin1String(m.name));
    }
    auto label = [this](const char* text, const char* name) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The code-efficiency text is set once here and is not changed by ShowFigures.
    CodeEffLabel = label("60%", "CodeEffLabel");
    BlockSizeLabel = label("", "BlockSizeLabel");
    BaseRateLabel = label("", "BaseRateLabel");
    ActualLabel = label("", "ActualLabel");
    OKBtn = Button(this, "OK", "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Button(this, "Cancel", "CancelBtn");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Modulation:"), ModComboBox);
    form->addRow(QStringLiteral("Code Effic:"), CodeEffLabel);
    form->addRow(QStringLiteral("Block Size:"), BlockSizeLabel);
    form->addRow(QStringLiteral("Base Rate:"), BaseRateLabel);
    form->addRow(QStringLiteral("Actual:"), ActualLabel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ButtonRow(OKBtn, CancelBtn));

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A modulation picked from the list shows its figures at once; a typed text is judged
    // when the operator has finished it, so that every keystroke does not raise a message.
    connect(ModComboBox, &QComboBox::activated, this, [this] { ModComboBoxChange(); });
    connect(ModComboBox, &QComboBox::editTextChanged, this,
            [this](const QString& text) { ShowFigures(text); });
    connect(ModComboBox->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { ModComboBoxChange(); });
}

// On an unknown name this returns false and leaves the previous figures in the labels; it raises
// no message, which is why it can run on every edit.
bool TMirvolFECFrm::ShowFigures(const QString& text) {
    const FecModulation* m = FindFecModulation(text);
    if (m == nullptr) {
        return false;
    }
    BlockSizeLabel->setText(QLatin1String(m->blockSize));
    BaseRateLabel->setText(QLatin1String(m->baseRate));
    ActualLabel->setText(QLatin1String(m->actual));
    return true;
}

void TMirvolFECFrm::ModComboBoxChange() {
    if (!ShowFigures(ModComboBox->currentText())) {
        dialogs_.ShowMessage(QStringLiteral("Invalid Entry"));
    }
}

void TMirvolFECFrm::FormShow() {
    ModComboBoxChange();
}

// Because butFECClick sets the edit text before the dialog runs, this check sees the stored
// modulation, so a stored name outside the table raises the message as the dialog opens.
void TMirvolFECFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

TFECModePanel::TFECModePanel(QWidget* owner) : TPanelFrame(owner, QStringLiteral("FECModePanel")) {
    butModeA = AddRadio("Send FEC (Mode B)", "butModeA");
    butModeA->setChecked(true);
    butModeS = AddRadio("Send SFEC (Mode S)", "butModeS");
    butCFEC = AddRadio("Send CFEC (Converse)", "butCFEC");
    butFECOK = AddButton("OK", "butFECOK");
    butFECCancel = AddButton("Cancel", "butFECCancel");
    auto* layout = new QVBoxLayout(this);
    for (QRadioButton* radio : {butModeA, butModeS, butCFEC}) {
        layout->addWidget(radio);
    }
    layout->addLayout(OkCancelRow(butFECOK, butFECCancel));
    resize(260, 150);
}

TGroupCallPanel::TGroupCallPanel(QWidget* owner)
    : TPanelFrame(owner, QStringLiteral("GroupCallPanel")) {
    edGroupCall = AddEdit("edGroupCall", "Group call");
    // A group call is at most four characters and is shown upper case.
    edGroupCall->setMaxLength(4);
    MakeUpperCase(*edGroupCall);
    Button2 = AddButton("OK", "Button2");
    Button17 = AddButton("Cancel", "Button17");
    LayOutField("Sending", edGroupCall, Button2, Button17);
}

TFECRatePanel::TFECRatePanel(QWidget* owner) : TPanelFrame(owner, QStringLiteral("FECRatePanel")) {
    auto* label = new QLabel(QStringLiteral("Data Rate"), this);
    butFECRate100 = AddRadio("100", "butFECRate100");
    butFECRate100->setChecked(true);
    butFECRate200 = AddRadio("200", "butFECRate200");
    Button7 = AddButton("O&K", "Button7");
    Button8 = AddButton("&Cancel", "Button8");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    auto* rates = new QHBoxLayout;
    rates->addWidget(butFECRate100);
    rates->addWidget(butFECRate200);
    layout->addLayout(rates);
    layout->addLayout(OkCancelRow(Button7, Button8));
    resize(220, 110);
}

// BaseMode is saved before the branch, so it is set even when the MIRVOL dialog is cancelled and
// OperatingMode is left unchanged.
void butFECClick(BroadcastWindow& b) {
    ModeWindow& w = b.modes;
    const ModeToolBars& bars = w.bars;
    w.terminal.BaseMode = w.terminal.OperatingMode;
    switch (w.terminal.OperatingMode) {
    case kModeBaudot:
        w.sendCommand(Command(kCmdForceLtrs));
        break;
    case kModeMirvol: {
        TMirvolFECFrm* frm = b.MirvolFECFrm;
        if (frm == nullptr) {
            return;
        }
        frm->ModComboBox->setEditText(w.settings.FECMod);
        if (w.mainWindow != nullptr) {
            frm->move(w.mainWindow->pos() + QPoint(kDialogOffset, kDialogOffset));
        }
        if (b.dialogs.ExecModal(*frm) != QDialog::Accepted) {
            return;
        }
        // configChanged is set only when the text really differs, and OK is accepted with any
        // text, so a name outside the table is stored and then sends the default code.
        if (w.settings.FECMod != frm->ModComboBox->currentText()) {
            w.settings.FECMod = frm->ModComboBox->currentText();
            w.configChanged = true;
        }
        // The modulation command goes first, then the mode switches, then the broadcast command
        // with byte 0 follows.
        w.sendCommand(ByteCommand(kCmdModulation, FecModulationCode(w.settings.FECMod)));
        w.terminal.OperatingMode = kModeMirvolBroadcast;
        w.sendCommand(ByteCommand(kCmdMirvolBroadcast, 0));
        Enable({bars.butAmtorConnect, bars.butPModeConnect, bars.butMVLConnect}, false);
        Enable({bars.butAmtorDisconnect, bars.butPModeDisconnect, bars.butMVLDisconnect,
                bars.butAmtorPanic, bars.butPModePanic, bars.butMVLPanic, bars.butAmtorFoxes,
                bars.butPModeFoxes, bars.butMVLFoxes},
               true);
        w.setStatusPane(1, QStringLiteral("FEC-TX"));
        Enable({bars.butAmtorFEC, bars.butPModeFEC, bars.butMVLFEC}, false);
        Enable({w.mnuFilesSendtextfile}, true);
        Enable({w.mnuFilesSendBinaryFile, w.mnuSpecialTest}, false);
        break;
    }
    case kModeAmtor:
        ShowPanel(b, b.FECModePanel);
        break;
    // The Call-CQ button and the text-file menu item come on as the panel opens, not on OK, and
    // Button8Click does not turn them off again.
    case kModePMode:
        ShowPanel(b, b.FECRatePanel);
        Enable({bars.butPModeCallCQ, w.mnuFilesSendtextfile}, true);
        break;
    default:
        break;
    }
}

// Mode S only moves on to the group-call panel, filled with the stored group call, and
// OperatingMode stays as it is until Button2Click.
void butFECOKClick(BroadcastWindow& b) {
    ModeWindow& w = b.modes;
    TFECModePanel& panel = *b.FECModePanel;
    if (panel.butModeS->isChecked()) {
        panel.hide();
        b.GroupCallPanel->edGroupCall->setText(w.settings.GROUPCALL);
        ShowPanel(b, b.GroupCallPanel);
        b.GroupCallPanel->edGroupCall->setFocus();
        return;
    }
    w.terminal.OperatingMode = kModeAmtorBroadcast;
    // CFEC leaves status pane 1 untouched and waits briefly through the clock after its command,
    // while Mode B sends byte 0 and shows "FEC-TX".
    if (panel.butCFEC->isChecked()) {
        w.sendCommand(Command(kCmdAmtorCfec));
        w.clock.Sleep(1);
    } else {
        w.sendCommand(ByteCommand(kCmdAmtorModeB, 0));
        w.setStatusPane(1, QStringLiteral("FEC-TX"));
    }
    AmtorBroadcastBegun(w, panel, true);
}

void butFECCancelClick(BroadcastWindow& b) {
    b.FECModePanel->hide();
    FocusTransmitPane(b.modes);
}

// The field's text is stored in settings before it is sent, and an empty field is sent as it is.
void Button2Click(BroadcastWindow& b) {
    ModeWindow& w = b.modes;
    w.terminal.OperatingMode = kModeAmtorBroadcast;
    w.settings.GROUPCALL = b.GroupCallPanel->edGroupCall->text();
    w.sendCommand(GroupBroadcastCommand(w.settings.GROUPCALL.toLatin1().toStdString()));
    w.setStatusPane(1, QStringLiteral("SELFEC-TX"));
    AmtorBroadcastBegun(w, *b.GroupCallPanel, false);
}

void Button17Click(BroadcastWindow& b) {
    b.GroupCallPanel->hide();
    FocusTransmitPane(b.modes);
}

void Button7Click(BroadcastWindow& b) {
    ModeWindow& w = b.modes;
    const ModeToolBars& bars = w.bars;
    TFECRatePanel& panel = *b.FECRatePanel;
    panel.hide();
    // The rate byte is 0 for 100 and 1 for 200, and it goes before the unproto command, whose byte
    // is 0.
    w.sendCommand(ByteCommand(kCmdPModeUnprotoRate, panel.butFECRate100->isChecked() ? 0 : 1));
    w.terminal.OperatingMode = kModePModeUnproto;
    w.sendCommand(ByteCommand(kCmdPModeUnproto, 0));
    Enable({bars.butPModeConnect, bars.butPModeFEC}, false);
    Enable({bars.butPModeDisconnect, bars.butPModePanic, bars.butPModeFoxes}, true);
    w.setStatusPane(1, QStringLiteral("UNPROTO"));
    Enable({w.mnuSpecialTest}, false);
    FocusTransmitPane(w);
}

// Unlike the other cancel handlers, this one leaves the focus where it is.
void Button8Click(BroadcastWindow& b) {
    b.FECRatePanel->hide();
}

} // namespace tarvis
