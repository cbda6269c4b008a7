#pragma once
// The operator's small panels over the main window's panes: the own call sign, the other
// station's call sign, the MIRVOL audio channel and the tone pairs of the FSK modes and of
// P-Mode, each with OK and Cancel, so that these settings change without the configuration
// pages. The receive pane's call-sign menu turns selected received text into a call.
#include "modes/ModeWindow.h"
#include "modes/PanelFrame.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tarvis {

class Dialogs;
class TCallPanel;

// A number typed into a tone edit: leading blanks skipped, an optional sign, then the digits
// up to the first other character. A text without such digits reads as 0; a number too large
// for the setting stops growing at the largest one.
int ReadPanelNumber(const QString& text);

class TMycallPanel final : public TPanelFrame {
public:
    explicit TMycallPanel(QWidget* owner);
    QLineEdit* edMycall = nullptr;
    QPushButton* Button1 = nullptr; // "O&K"
    QPushButton* Button3 = nullptr; // "&Cancel"
};

class THisCallPanel final : public TPanelFrame {
public:
    explicit THisCallPanel(QWidget* owner);
    QLineEdit* edHisCall = nullptr;
    QPushButton* Button9 = nullptr;  // "O&K"
    QPushButton* Button10 = nullptr; // "&Cancel"
};

class TAFChannelPanel final : public TPanelFrame {
public:
    explicit TAFChannelPanel(QWidget* owner);
    QSpinBox* AFChannelSpin = nullptr;
    QPushButton* Button11 = nullptr; // "O&K"
    QPushButton* Button12 = nullptr; // "&Cancel"
};

// The FSK tones (AMTOR, Baudot, ASCII) and the P-Mode tones: two tone edits, the centre and
// the shift.
class TTonesPanel final : public TPanelFrame {
public:
    // `names` are the object names of the four edits and the two buttons; `captions` the
    // four labels.
    TTonesPanel(QWidget* owner, const QString& name, const std::array<const char*, 6>& names,
                const std::array<const char*, 4>& captions);
    std::array<QLineEdit*, 4> edits{};
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

struct OperatorPanels {
    TMycallPanel* MycallPanel = nullptr;
    THisCallPanel* HisCallPanel = nullptr;
    TAFChannelPanel* AFChannelPanel = nullptr;
    // edMarkTone, edSpaceTone, edFSKCenter, edFSKShift; Button13, Button14.
    TTonesPanel* FSKTonesPanel = nullptr;
    // edFreq1, edFreq2, edPmodeCenter, edPModeShift; Button15, Button16.
    TTonesPanel* PModeTonesPanel = nullptr;
};

// Makes the five panels, hidden, over the owner.
OperatorPanels MakeOperatorPanels(QWidget* owner);

struct PanelWindow {
    ModeWindow& modes;
    OperatorPanels& panels;
    // Keeps the dispatch thread off the receive ring while a call-sign panel is up.
    std::function<void(bool)> setDispatchPaused{};
    // Centres a panel on the main window and shows it.
    std::function<void(QWidget&)> showCentred{};
    // Checks the configuration pages' radio button of that name.
    std::function<void(const char* name)> checkConfigRadio{};
    // The text of the configuration pages' edit or label of that name.
    std::function<QString(const char* name)> configText{};
};

// Opening, as the hot keys do: the call-sign panels hold the receive dispatch and take the
// stored call (the AMTOR one in AMTOR); the channel panel the stored channel; the tones
// panels the configuration pages' tone fields of the current mode.
void OpenMycallPanel(PanelWindow& p);
void OpenHisCallPanel(PanelWindow& p);
void OpenAFChannelPanel(PanelWindow& p);
// The P-Mode tones in P-Mode, the FSK tones in any other mode.
void OpenTonesPanel(PanelWindow& p);

// MyCall OK and Cancel.
void Button1Click(PanelWindow& p);
void Button3Click(PanelWindow& p);
// HisCall OK and Cancel.
void Button9Click(PanelWindow& p);
void Button10Click(PanelWindow& p);
// AF channel OK and Cancel.
void Button11Click(PanelWindow& p);
void Button12Click(PanelWindow& p);
// FSK tones OK and Cancel.
void Button13Click(PanelWindow& p);
void Button14Click(PanelWindow& p);
// P-Mode tones OK and Cancel.
void Button15Click(PanelWindow& p);
void Button16Click(PanelWindow& p);

// "Make call to this callsign" (and "Add to HisCall List"): the call dialog readied as
// Connect readies it, placed where the receive pane stands (its offsets within its parent
// plus 40 and 60), its call box holding the selected text trimmed and in upper case, shown
// modally; the call joins the stored list when it is made.
void Makecalltothiscallsign1Click(ModeWindow& w, TCallPanel& callPanel, Dialogs& dialogs);
// Where the hot key F9 and the call-sign menu place the call dialog.
QPoint CallDialogAtReceivePane(const ModeWindow& w);

} // namespace tarvis
