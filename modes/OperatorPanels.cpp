/*
 * Builds the operator's floating panels and runs their open, OK and Cancel steps against the
 * shared ModeWindow state. Opening fills a panel from the stored settings, or from the
 * configuration pages' text through PanelWindow's callbacks, and shows it with focus on its field.
 * OK reads the field back into Settings, marks the configuration changed and, for the own call,
 * the channel and the tones, sends the matching modem command; Cancel only hides. The call-sign
 * panels pause the receive dispatch while up, and both their OK and Cancel resume it. Each
 * PanelWindow callback is checked before it is called.
 */
#include "modes/OperatorPanels.h"

#include "modes/CallPanel.h"
#include "modes/LinkOperations.h"
#include "modes/ModeSetup.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <limits>

namespace tarvis {

namespace {

// A panel that was never made is skipped rather than dereferenced.
void Hide(QWidget* panel) {
    if (panel != nullptr) {
        panel->hide();
    }
}

void FocusTransmitPane(ModeWindow& w) {
    if (w.reTXData != nullptr) {
        w.reTXData->setFocus();
    }
}

void SetDispatchPaused(PanelWindow& p, bool paused) {
    if (p.setDispatchPaused) {
        p.setDispatchPaused(paused);
    }
}

// Without showCentred the panel shows where it last stood; focus is set after showing so the first
// keystroke lands in the field.
void Show(PanelWindow& p, QWidget& panel, QWidget& focus) {
    if (p.showCentred) {
        p.showCentred(panel);
    } else {
        panel.show();
    }
    focus.setFocus();
}

// Without a configText callback the edit is filled with an empty string.
QString ConfigText(PanelWindow& p, const char* name) {
    return p.configText ? p.configText(name) : QString();
}

// Closes a call-sign panel: dispatch runs again and the operator types on.
void CloseCallPanel(PanelWindow& p, QWidget* panel) {
    SetDispatchPaused(p, false);
    Hide(panel);
    FocusTransmitPane(p.modes);
}

// Opens a call-sign panel with the AMTOR call in AMTOR and the other call otherwise; the
// receive dispatch waits until the panel closes.
void OpenCallPanel(PanelWindow& p, QWidget& panel, QLineEdit& edit, const QString& amtorCall,
                   const QString& call) {
    // Dispatch is paused before the panel shows, so it stays held for the whole time the panel can
    // take input; CloseCallPanel and StoreTypedCall resume it.
    SetDispatchPaused(p, true);
    edit.setText(p.modes.terminal.OperatingMode == kModeAmtor ? amtorCall : call);
    Show(p, panel, edit);
}

// OK of a call-sign panel: dispatch runs again, the panel goes, and the call typed is stored
// (the AMTOR one in AMTOR) for the configuration to keep. True in AMTOR.
bool StoreTypedCall(PanelWindow& p, QWidget* panel, const QLineEdit& edit, QString& amtorCall,
                    QString& call) {
    SetDispatchPaused(p, false);
    Hide(panel);
    // The mode is read again at OK, so the typed call goes to the AMTOR or the other setting by
    // the mode in force when OK is pressed, not when the panel opened.
    const bool amtor = p.modes.terminal.OperatingMode == kModeAmtor;
    (amtor ? amtorCall : call) = edit.text();
    p.modes.configChanged = true;
    return amtor;
}

// Pointers into Settings in the order of the tone panel's edits: first tone, second tone, centre,
// shift.
struct ToneSettings {
    int* first;
    int* second;
    int* centre;
    int* shift;
};

// Reads the four edits into the settings and sends the tone pair.
void ApplyTones(PanelWindow& p, TTonesPanel& panel, const ToneSettings& s) {
    Hide(&panel);
    // Index i of targets matches edit i, so the four edits of both tones panels map onto the four
    // fields given.
    int* targets[] = {s.first, s.second, s.centre, s.shift};
    for (std::size_t i = 0; i < panel.edits.size(); ++i) {
        *targets[i] = ReadPanelNumber(panel.edits[i]->text());
    }
    // Only the two tones go to the modem; centre and shift are kept in the settings alone.
    SendTonePair(p.modes, *s.first, *s.second);
    p.modes.configChanged = true;
}

} // namespace

// Worked example: "  -12ab" skips two blanks, takes the minus, reads 1 then 2 and stops at 'a',
// giving -12. "", "abc" or a lone "+" give 0.
int ReadPanelNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
         ++i) {
        // Capping at each digit keeps value at most the int maximum, so value * 10 always fits in
        // long long; once capped, further digits keep it at 2147483647.
        value = std::min<long long>(value * 10 + (text.at(i).unicode() - '0'),
                                    std::numeric_limits<int>::max());
    }
    // The cap is applied before the sign, so a long negative number ends at -2147483647, not the
    // int minimum.
    return static_cast<int>(negative ? -value : value);
}

// LayOutField makes OK and Cancel the Enter and Escape targets of the panel.
TMycallPanel::TMycallPanel(QWidget* owner) : TPanelFrame(owner, QStringLiteral("MycallPanel")) {
    edMycall = AddEdit("edMycall", "Own call sign");
    MakeUpperCase(*edMycall);
    Button1 = AddButton("O&K", "Button1");
    Button3 = AddButton("&Cancel", "Button3");
    LayOutField("Mycall", edMycall, Button1, Button3);
}

// Enter in the edit presses OK (edHisCallKeyDown), as in every panel.
THisCallPanel::THisCallPanel(QWidget* owner) : TPanelFrame(owner, QStringLiteral("HisCallPanel")) {
    edHisCall = AddEdit("edHisCall", "Other station's call sign");
    MakeUpperCase(*edHisCall);
    Button9 = AddButton("O&K", "Button9");
    Button10 = AddButton("&Cancel", "Button10");
    LayOutField("HisCall", edHisCall, Button9, Button10);
}

TAFChannelPanel::TAFChannelPanel(QWidget* owner)
    : TPanelFrame(owner, QStringLiteral("AFChannelPanel")) {
    AFChannelSpin = new QSpinBox(this);
    AFChannelSpin->setObjectName(QStringLiteral("AFChannelSpin"));
    AFChannelSpin->setAccessibleName(QStringLiteral("AF channel"));
    // A stored channel outside 1 to 4 is clamped by the spin box when the panel opens.
    AFChannelSpin->setRange(1, 4);
    Button11 = AddButton("O&K", "Button11");
    Button12 = AddButton("&Cancel", "Button12");
    LayOutField("AF Channel", AFChannelSpin, Button11, Button12);
}

TTonesPanel::TTonesPanel(QWidget* owner, const QString& name,
                         const std::array<const char*, 6>& names,
                         const std::array<const char*, 4>& captions)
    : TPanelFrame(owner, name) {
    // Edits fill a 2 by 2 grid of label and edit pairs: i = 3 gives row 1, column 2, with the edit
    // in column 3, so the two tones stand left and centre and shift right; the OK row spans all
    // four columns in row 2.
    auto* layout = new QGridLayout(this);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        auto* label = new QLabel(QLatin1String(captions[i]), this);
        edits[i] = AddEdit(names[i], captions[i]);
        label->setBuddy(edits[i]);
        const int row = static_cast<int>(i % 2);
        const int column = static_cast<int>(i / 2) * 2;
        layout->addWidget(label, row, column);
        layout->addWidget(edits[i], row, column + 1);
    }
    // The fifth and sixth names are the OK and Cancel object names.
    okButton = AddButton("O&K", names[4]);
    cancelButton = AddButton("&Cancel", names[5]);
    layout->addLayout(OkCancelRow(okButton, cancelButton), 2, 0, 1, 4);
    resize(300, 110);
}

// Each panel is a child of owner and starts hidden, as TPanelFrame's constructor hides it.
OperatorPanels MakeOperatorPanels(QWidget* owner) {
    OperatorPanels panels;
    panels.MycallPanel = new TMycallPanel(owner);
    panels.HisCallPanel = new THisCallPanel(owner);
    panels.AFChannelPanel = new TAFChannelPanel(owner);
    panels.FSKTonesPanel = new TTonesPanel(
        owner, QStringLiteral("FSKTonesPanel"),
        {"edMarkTone", "edSpaceTone", "edFSKCenter", "edFSKShift", "Button13", "Button14"},
        {"MARK", "SPACE", "Center", "Shift"});
    panels.PModeTonesPanel = new TTonesPanel(
        owner, QStringLiteral("PModeTonesPanel"),
        {"edFreq1", "edFreq2", "edPmodeCenter", "edPModeShift", "Button15", "Button16"},
        {"FREQ 1", "FREQ 2", "Center", "Shift"});
    return panels;
}

void OpenMycallPanel(PanelWindow& p) {
    if (TMycallPanel* panel = p.panels.MycallPanel) {
        const Settings& s = p.modes.settings;
        OpenCallPanel(p, *panel, *panel->edMycall, s.MYCALL476, s.MYCALL);
    }
}

void OpenHisCallPanel(PanelWindow& p) {
    if (THisCallPanel* panel = p.panels.HisCallPanel) {
        const Settings& s = p.modes.settings;
        OpenCallPanel(p, *panel, *panel->edHisCall, s.HISCALL476, s.HISCALL);
    }
}

void OpenAFChannelPanel(PanelWindow& p) {
    TAFChannelPanel* panel = p.panels.AFChannelPanel;
    if (panel == nullptr) {
        return;
    }
    panel->AFChannelSpin->setValue(p.modes.settings.AFChannel);
    Show(p, *panel, *panel->AFChannelSpin);
}

void OpenTonesPanel(PanelWindow& p) {
    const int mode = p.modes.terminal.OperatingMode;
    const bool pmode = mode == kModePMode;
    TTonesPanel* panel = pmode ? p.panels.PModeTonesPanel : p.panels.FSKTonesPanel;
    if (panel == nullptr) {
        return;
    }
    using Fields = std::array<const char*, 4>;
    // The configuration pages' field names for the current mode: AMTOR and Baudot have their own,
    // and any other mode that is not P-Mode, MIRVOL and PSK31 among them, reads the ASCII fields,
    // as Button13Click stores them.
    const Fields fields =
        pmode                 ? Fields{"edPModeFreq1", "edPModeFreq2", "PModeCenterLabel",
                                       "PModeShiftLabel"}
        : mode == kModeAmtor  ? Fields{"AmtorMARK", "AmtorSPACE", "AmtorCenterLabel",
                                       "AmtorShiftLabel"}
        : mode == kModeBaudot ? Fields{"BaudotMARK", "BaudotSPACE", "BaudotCenterLabel",
                                       "BaudotShiftLabel"}
                              : Fields{"AsciiMARK", "AsciiSPACE", "AsciiCenterLabel",
                                       "AsciiShiftLabel"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        panel->edits[i]->setText(ConfigText(p, fields[i]));
    }
    // The first tone edit takes focus.
    Show(p, *panel, *panel->edits[0]);
}

void Button1Click(PanelWindow& p) {
    ModeWindow& w = p.modes;
    TMycallPanel& panel = *p.panels.MycallPanel;
    // In AMTOR the AMTOR call is stored and sent with SendMyCall476; otherwise MYCALL is stored
    // and sent with SendMyCall.
    if (StoreTypedCall(p, &panel, *panel.edMycall, w.settings.MYCALL476, w.settings.MYCALL)) {
        SendMyCall476(w);
    } else {
        SendMyCall(w);
    }
    FocusTransmitPane(w);
}

void Button3Click(PanelWindow& p) {
    CloseCallPanel(p, p.panels.MycallPanel);
}

void Button9Click(PanelWindow& p) {
    ModeWindow& w = p.modes;
    THisCallPanel& panel = *p.panels.HisCallPanel;
    // The other station's call is only stored; nothing is sent to the modem.
    StoreTypedCall(p, &panel, *panel.edHisCall, w.settings.HISCALL476, w.settings.HISCALL);
    FocusTransmitPane(w);
}

void Button10Click(PanelWindow& p) {
    CloseCallPanel(p, p.panels.HisCallPanel);
}

void Button11Click(PanelWindow& p) {
    ModeWindow& w = p.modes;
    Hide(p.panels.AFChannelPanel);
    // Worked example: channel 2 sends code 2 and checks "mirvolAFChannel2"; any value outside 1 to
    // 3 sends 4, so code stays within 1 to 4 and code - 1 always indexes kRadios. The setting
    // keeps the spin value as it is.
    const int channel = p.panels.AFChannelPanel->AFChannelSpin->value();
    w.settings.AFChannel = channel;
    const std::uint8_t code = channel >= 1 && channel <= 3 ? static_cast<std::uint8_t>(channel) : 4;
    w.sendCommand(ByteCommand(kCmdAudioChannel, code));
    static constexpr const char* kRadios[] = {"mirvolAFChannel1", "mirvolAFChannel2",
                                              "mirvolAFChannel3", "mirvolAFChannel4"};
    if (p.checkConfigRadio) {
        p.checkConfigRadio(kRadios[code - 1]);
    }
    w.configChanged = true;
}

// Cancel leaves the setting untouched; the spin is refilled from it at the next open.
void Button12Click(PanelWindow& p) {
    Hide(p.panels.AFChannelPanel);
}

void Button13Click(PanelWindow& p) {
    Settings& s = p.modes.settings;
    // The mode at OK picks which group of settings the four edits are written to, matching the
    // fields OpenTonesPanel read for that mode.
    switch (p.modes.terminal.OperatingMode) {
    case kModeAmtor:
        ApplyTones(p, *p.panels.FSKTonesPanel,
                   {&s.AMTORMark, &s.AMTORSpace, &s.AMTORCenter, &s.AMTORShift});
        break;
    case kModeBaudot:
        ApplyTones(p, *p.panels.FSKTonesPanel,
                   {&s.BAUDOTMark, &s.BAUDOTSpace, &s.BAUDOTCenter, &s.BAUDOTShift});
        break;
    default:
        ApplyTones(p, *p.panels.FSKTonesPanel,
                   {&s.ASCIIMark, &s.ASCIISpace, &s.ASCIICenter, &s.ASCIIShift});
        break;
    }
}

void Button14Click(PanelWindow& p) {
    Hide(p.panels.FSKTonesPanel);
}

void Button15Click(PanelWindow& p) {
    Settings& s = p.modes.settings;
    ApplyTones(p, *p.panels.PModeTonesPanel,
               {&s.PMODEFREQ1, &s.PMODEFREQ2, &s.PMODECenter, &s.PMODEShift});
}

void Button16Click(PanelWindow& p) {
    Hide(p.panels.PModeTonesPanel);
}

void Makecalltothiscallsign1Click(ModeWindow& w, TCallPanel& callPanel, Dialogs& dialogs) {
    // Without a receive pane the call box starts empty.
    const QString call =
        w.reRXData != nullptr ? w.reRXData->textCursor().selectedText().trimmed().toUpper()
                              : QString();
    callPanel.Prepare();
    callPanel.CallTyped = true;
    callPanel.move(CallDialogAtReceivePane(w));
    // The call text is placed after Prepare and the move, just before the modal dialog opens.
    callPanel.CallBox->setEditText(call);
    dialogs.ExecModal(callPanel);
}

} // namespace tarvis
