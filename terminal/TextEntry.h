#pragma once
// Text entry in the transmit pane: the pane as the transmit pump sees it, the editing guard
// that keeps released text from being edited, the Clear All / RX / TX operations and the
// echo switch.
#include "link/TransmitPump.h"

#include <QObject>
#include <QTextCursor>
#include <functional>

class QKeyEvent;
class QTextEdit;

namespace tarvis {

class Sound;
struct LinkStatus;
struct Settings;
struct TerminalState;

// The transmit pane over the main window's text edit. A paragraph or a soft line break
// (Shift+Enter) ends a line. Edits the pump makes are not undoable: undoing them would bring
// released text back into the pane and send it a second time.
class TextEditTransmitPane final : public TransmitPane {
public:
    explicit TextEditTransmitPane(QTextEdit& edit) : edit_(edit) {}
    QString FirstLine() override;
    bool HasLineBreak() override;
    void DeleteFirstLine() override;
    void ColourRange(int from, int to, const QColor& colour) override;
    void CaretToEnd() override;
    void SetTypingColour(const QColor& colour) override;

private:
    QTextEdit& edit_;
};

// Where the caret stands when a key is pressed in the transmit pane.
struct CaretPlace {
    // Characters from the start of the text.
    int caret = 0;
    // The start of the selection (the caret itself when nothing is selected).
    int selectionStart = 0;
    // The caret's line, from 0, and the number of lines the pane counts (a last empty line
    // after a line break is not counted).
    int line = 0;
    int countedLines = 0;
};

CaretPlace CaretPlaceOf(const QTextEdit& edit);

enum class KeyVerdict {
    Allow,
    // The key acts, with the warning beep.
    AllowWithBeep,
    // The key is cancelled, with the warning beep.
    Refuse,
};

// The rule every route that changes the pane obeys: an edit that starts before the end of the
// released text (at its caret, its selection's start or its drop point) would change what has
// already gone on the air.
inline bool ReachesReleasedText(int editStart, int sentPosition) {
    return editStart < sentPosition;
}

// The editing guard's decision for one key. `modifiesText` says the key would insert or
// delete text at the caret or selection (typed characters, Enter, Delete, paste, cut, undo).
KeyVerdict GuardKey(int key, bool modifiesText, const CaretPlace& place, int sentPosition);

// Whether a key event would change the text (as opposed to moving the caret or copying).
bool KeyModifiesText(const QKeyEvent& event);

// Where text the program puts into the transmit pane goes: at the caret, replacing any
// selection; when the caret or the selection reaches into text the pump has already released
// it would change what has gone on the air, so the text then goes at the end.
QTextCursor InsertionPoint(const QTextEdit& pane, int sentPosition);
// Inserts text at the insertion point and leaves the caret after it.
void InsertAtCaret(QTextEdit& pane, int sentPosition, const QString& text);

// Installs the editing guard on the transmit pane; lives as long as the pane. Keys, the pane's
// context menu, drag and drop and input-method text all obey the same rule.
class TransmitKeyGuard final : public QObject {
public:
    struct Context {
        QTextEdit& pane;
        const TransmitPump& pump;
        const Settings& settings;
        Sound& sound;
        // A binary file is being sent: every key is allowed.
        std::function<bool()> sendingBinary;
    };
    explicit TransmitKeyGuard(Context context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FilterKey(QEvent* event);
    bool FilterInputMethod(QEvent* event);
    bool FilterDrag(QEvent* event);
    bool FilterMouse(QEvent* event);
    // The pane's context menu, whose editing items obey the rule when they are chosen.
    void ShowContextMenu(const QPoint& globalPosition);
    // True when an edit starting at `editStart` may go ahead; else the warning beep.
    bool EditAllowed(int editStart);
    bool AnyEdit() const { return c_.sendingBinary && c_.sendingBinary(); }

    Context c_;
    // A press inside a selection that reaches released text: moving the mouse would drag the
    // text out of the pane, taking it away, so the press only places the caret.
    bool dragHeld_ = false;
};

// Clear All, Clear RX and Clear TX of the Special menu.
struct ClearContext {
    QTextEdit& receivePane;
    QTextEdit& transmitPane;
    TransmitPump& pump;
    PumpModem& modem;
    const Settings& settings;
    const LinkStatus& link;
    const TerminalState& terminal;
    // The receive pane was cleared: the receive display starts again at its beginning.
    std::function<void()> receiveCleared;
};
void ClearAll(const ClearContext& c);
void ClearRX(const ClearContext& c);
void ClearTX(const ClearContext& c);

// The echo switch of the View menu: "ON" exactly becomes "OFF", anything else "ON". Returns
// whether the menu item is now checked. The setting is not marked changed.
bool ToggleEchoEnable(Settings& settings);

} // namespace tarvis
