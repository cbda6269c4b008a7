/*
 * Builds the transmit pump's view of a QTextEdit, the guard that keeps released text from being
 * edited, and the clear operations. The pump's SentPosition() is the boundary: characters before
 * it have gone. Each route that can change the pane (keys through GuardKey, input-method text,
 * drag and drop, mouse drags, the context menu) tests where it starts against that boundary with
 * ReachesReleasedText, unless sendingBinary reports true. TextEditTransmitPane is what the pump
 * calls to read and drop the first line and to colour sent text. Clearing the pane resets the sent
 * position to match the empty pane.
 */
#include "terminal/TextEntry.h"

#include "config/Jw_utils.h"
#include "config/Settings.h"
#include "link/LinkStatus.h"
#include "modes/TerminalState.h"
#include "platform/Sound.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextEdit>

namespace tarvis {

namespace {

// Where the first line ends inside the first paragraph (a soft line break, or a CR or LF
// that came in with pasted text), or -1.
qsizetype LineEndInBlock(const QString& block) {
    // Scans the whole paragraph. For "AB\r\nC" it returns 2, the CR, so a CR LF pair is found at
    // its first half and DeleteFirstLine adds the LF itself.
    for (qsizetype i = 0; i < block.size(); ++i) {
        const QChar ch = block.at(i);
        if (ch == QChar::LineSeparator || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            return i;
        }
    }
    return -1;
}

bool IsOn(const QString& value) {
    return value.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

void SendSyncIdle(const ClearContext& c) {
    // Sends the terminal's end-of-line text only when the link is transmitting and either
    // B_SyncIdle or S_SyncIdle is ON in any letter case; the current mode is not consulted.
    if ((IsOn(c.settings.B_SyncIdle) || IsOn(c.settings.S_SyncIdle)) && c.link.transmitting) {
        c.modem.SendText(c.terminal.EndOfLineText);
    }
}

void ClearReceivePane(const ClearContext& c) {
    c.receivePane.clear();
    // receiveCleared is optional, and an empty function is skipped.
    if (c.receiveCleared) {
        c.receiveCleared();
    }
}

} // namespace

// Only the first paragraph is read. A paragraph with a soft break after HELLO gives "HELLO", and a
// paragraph with no break in it comes back whole even when later paragraphs follow.
QString TextEditTransmitPane::FirstLine() {
    const QString block = edit_.document()->begin().text();
    const qsizetype end = LineEndInBlock(block);
    return end < 0 ? block : block.left(end);
}

// A line has ended when a second paragraph exists or the first holds a soft break, CR or LF. A
// single unbroken paragraph is still being typed.
bool TextEditTransmitPane::HasLineBreak() {
    return edit_.document()->blockCount() > 1 ||
           LineEndInBlock(edit_.document()->begin().text()) >= 0;
}

void TextEditTransmitPane::DeleteFirstLine() {
    QTextDocument* doc = edit_.document();
    const QString block = doc->begin().text();
    const qsizetype end = LineEndInBlock(block);
    qsizetype length = 0;
    // The break goes with the line. For "AB\r\nC", end is 2 and length is 3, then 4 because the CR
    // is followed by LF, so "AB\r\n" goes and "C" becomes the first line.
    if (end >= 0) {
        length = end + 1;
        if (block.at(end) == QLatin1Char('\r') && end + 1 < block.size() &&
            block.at(end + 1) == QLatin1Char('\n')) {
            ++length;
        }
    } else {
        // The paragraph and its separator; the last paragraph has none.
        length = doc->blockCount() > 1 ? block.size() + 1 : block.size();
    }
    // A fresh cursor starts at 0, so moving it to length with KeepAnchor selects [0, length) for
    // removeSelectedText.
    QTextCursor cursor(doc);
    cursor.setPosition(static_cast<int>(length), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // This clears the whole history, the user's own typing included, so no undo can reach back
    // past the deleted line.
    doc->clearUndoRedoStacks();
}

void TextEditTransmitPane::ColourRange(int from, int to, const QColor& colour) {
    // An empty or reversed range colours nothing.
    if (to <= from) {
        return;
    }
    // The text edit's own signals stay quiet while the format changes, and the blocker restores
    // them when it leaves scope.
    const QSignalBlocker blocker(&edit_);
    QTextCursor cursor(edit_.document());
    // characterCount() includes the closing paragraph separator, so last is the final valid
    // position. For "ABC" it is 3, and a range 1..10 is clamped to 1..3.
    const int last = edit_.document()->characterCount() - 1;
    cursor.setPosition(std::min(from, last));
    cursor.setPosition(std::min(to, last), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.mergeCharFormat(format);
    edit_.document()->clearUndoRedoStacks();
}

void TextEditTransmitPane::CaretToEnd() {
    QTextCursor cursor = edit_.textCursor();
    cursor.movePosition(QTextCursor::End);
    edit_.setTextCursor(cursor);
}

void TextEditTransmitPane::SetTypingColour(const QColor& colour) {
    edit_.setTextColor(colour);
}

CaretPlace CaretPlaceOf(const QTextEdit& edit) {
    const QTextCursor cursor = edit.textCursor();
    const QTextDocument* doc = edit.document();
    CaretPlace place;
    place.caret = cursor.position();
    place.selectionStart = cursor.selectionStart();
    place.line = cursor.blockNumber();
    // A block's length counts its separator, so an empty last block has length 1. "AB" followed by
    // Enter gives two blocks but countedLines 1, and an empty pane gives 0.
    place.countedLines = doc->blockCount() - (doc->lastBlock().length() <= 1 ? 1 : 0);
    return place;
}

KeyVerdict GuardKey(int key, bool modifiesText, const CaretPlace& place, int sentPosition) {
    const int r = sentPosition;
    const int c = place.caret;
    switch (key) {
    // Backspace deletes the character before c. With r = 5 it is refused at caret 5 and allowed at
    // caret 6, and a selection starting before 5 is refused too.
    case Qt::Key_Backspace:
        if (r >= c || place.selectionStart < r) {
            return KeyVerdict::Refuse;
        }
        return KeyVerdict::Allow;
    case Qt::Key_Left:
        return r < c ? KeyVerdict::Allow : KeyVerdict::Refuse;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        // Home and PageUp need the caret at least two past r: with r = 5, caret 6 is refused and
        // caret 7 allowed.
        return r < c - 1 ? KeyVerdict::Allow : KeyVerdict::Refuse;
    case Qt::Key_Up:
        // Up and Down always move; on the first line, or at or past the last counted line, they
        // only add the beep.
        return place.line == 0 ? KeyVerdict::AllowWithBeep : KeyVerdict::Allow;
    case Qt::Key_Down:
        return place.line >= place.countedLines ? KeyVerdict::AllowWithBeep : KeyVerdict::Allow;
    // Delete also lands here, and it tests the selection start rather than c - 1. So with no
    // selection, a forward Delete at caret r, which removes the first unreleased character, is
    // allowed.
    default:
        // The caret can still reach released text by the mouse; typing, deleting or pasting
        // there would change what has already gone on the air.
        if (modifiesText && ReachesReleasedText(place.selectionStart, r)) {
            return KeyVerdict::Refuse;
        }
        return KeyVerdict::Allow;
    }
}

bool KeyModifiesText(const QKeyEvent& event) {
    // Copy and Select All are answered first, so no later test can count them as edits.
    if (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll)) {
        return false;
    }
    if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) ||
        event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
        event.matches(QKeySequence::Delete) || event.matches(QKeySequence::DeleteEndOfWord) ||
        event.matches(QKeySequence::DeleteStartOfWord) ||
        event.matches(QKeySequence::DeleteEndOfLine) ||
        event.matches(QKeySequence::DeleteCompleteLine)) {
        return true;
    }
    // Tab is listed by key because its text is a control character, which the printable test below
    // would reject.
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    // Any other key counts only if its text starts with a printable character. Ctrl combinations
    // and bare modifiers give control or empty text, so they count as moves.
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

QTextCursor InsertionPoint(const QTextEdit& pane, int sentPosition) {
    QTextCursor cursor = pane.textCursor();
    // A caret or selection wholly at or after the sent position is kept, so insertText replaces
    // the selection. Otherwise the selection is dropped and the text goes after the last
    // character.
    if (ReachesReleasedText(cursor.selectionStart(), sentPosition)) {
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::End);
    }
    return cursor;
}

void InsertAtCaret(QTextEdit& pane, int sentPosition, const QString& text) {
    QTextCursor cursor = InsertionPoint(pane, sentPosition);
    cursor.insertText(text);
    // Handing the moved cursor back to the pane leaves the caret just after the inserted text.
    pane.setTextCursor(cursor);
}

TransmitKeyGuard::TransmitKeyGuard(Context context)
    : QObject(&context.pane), c_(std::move(context)) {
    c_.pane.installEventFilter(this);
    // Mouse, drag and drop and the mouse's context menu reach the pane through its viewport.
    c_.pane.viewport()->installEventFilter(this);
}

bool TransmitKeyGuard::EditAllowed(int editStart) {
    if (AnyEdit() || !ReachesReleasedText(editStart, c_.pump.SentPosition())) {
        return true;
    }
    c_.sound.Exclamation();
    return false;
}

bool TransmitKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    // Only the pane and its viewport are handled. Returning true swallows an event; false lets the
    // pane act on it.
    if (watched != &c_.pane && watched != c_.pane.viewport()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return FilterKey(event);
    case QEvent::InputMethod:
        return FilterInputMethod(event);
    case QEvent::ContextMenu:
        // The pane's built-in menu is always replaced by the guarded one.
        ShowContextMenu(static_cast<const QContextMenuEvent&>(*event).globalPos());
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return FilterDrag(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Mouse events on the pane itself pass through; only the viewport's events drive the drag
        // hold.
        return watched == c_.pane.viewport() && FilterMouse(event);
    default:
        return false;
    }
}

bool TransmitKeyGuard::FilterKey(QEvent* event) {
    // The typing colour is set before any decision, so it is applied even when the key is then
    // refused or a binary send is running.
    SetTypingColour(&c_.pane, c_.settings);
    if (AnyEdit()) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    CaretPlace place = CaretPlaceOf(c_.pane);
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo)) {
        // Undo and redo act anywhere in the pane, not at the caret: they may run only while
        // nothing of the first line has been released.
        place.selectionStart = 0;
    }
    // AllowWithBeep beeps here but still returns false, so the key acts; only Refuse stops it.
    const KeyVerdict verdict =
        GuardKey(key.key(), KeyModifiesText(key), place, c_.pump.SentPosition());
    if (verdict != KeyVerdict::Allow) {
        c_.sound.Exclamation();
    }
    return verdict == KeyVerdict::Refuse;
}

bool TransmitKeyGuard::FilterInputMethod(QEvent* event) {
    auto& input = static_cast<QInputMethodEvent&>(*event);
    // An event with no commit, preedit or replacement changes no text and passes untouched.
    const bool changesText = !input.commitString().isEmpty() ||
                             !input.preeditString().isEmpty() || input.replacementLength() != 0;
    if (!changesText) {
        return false;
    }
    // A negative replacementStart reaches back before the cursor: selection start 10 and
    // replacementStart -3 give 7. A positive one only moves forward and is ignored.
    const int start = c_.pane.textCursor().selectionStart() + std::min(0, input.replacementStart());
    SetTypingColour(&c_.pane, c_.settings);
    if (EditAllowed(start)) {
        return false;
    }
    // Accepting the event and returning true drops the text, so the pane never inserts it.
    input.accept();
    return true;
}

bool TransmitKeyGuard::FilterDrag(QEvent* event) {
    auto& drop = static_cast<QDropEvent&>(*event);
    // Text dropped before the end of the released text would go into it; text moved from
    // inside the pane takes its selection away.
    int start = c_.pane.cursorForPosition(drop.position().toPoint()).position();
    if (drop.source() == &c_.pane || drop.source() == c_.pane.viewport()) {
        start = std::min(start, c_.pane.textCursor().selectionStart());
    }
    // Moving a selection that starts at 3 to position 12, with 5 sent, gives start 3 and is
    // refused.
    if (AnyEdit() || !ReachesReleasedText(start, c_.pump.SentPosition())) {
        return false;
    }
    // Refused where the pointer is: the drag shows it cannot drop there.
    drop.setDropAction(Qt::IgnoreAction);
    drop.ignore();
    return true;
}

bool TransmitKeyGuard::FilterMouse(QEvent* event) {
    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QTextCursor selection = c_.pane.textCursor();
        const int at = c_.pane.cursorForPosition(mouse.position().toPoint()).position();
        // The press itself still passes, so the caret is placed; only the drag that a following
        // move would start is held back.
        dragHeld_ = mouse.button() == Qt::LeftButton && selection.hasSelection() &&
                    at >= selection.selectionStart() && at < selection.selectionEnd() &&
                    !AnyEdit() &&
                    ReachesReleasedText(selection.selectionStart(), c_.pump.SentPosition());
        return false;
    }
    case QEvent::MouseMove:
        // While held, every move is swallowed, so the text edit never sees the motion it would
        // start a drag from.
        return dragHeld_;
    default:
        // The release ends the hold.
        dragHeld_ = false;
        return false;
    }
}

void TransmitKeyGuard::ShowContextMenu(const QPoint& globalPosition) {
    QTextEdit& pane = c_.pane;
    const QTextCursor cursor = pane.textCursor();
    const bool selected = cursor.hasSelection();
    const bool canEdit = !pane.isReadOnly();
    // mayEdit and mayUndo only set which items look enabled when the menu opens.
    const bool mayEdit = AnyEdit() || !ReachesReleasedText(cursor.selectionStart(),
                                                           c_.pump.SentPosition());
    // Undo and redo act anywhere in the pane.
    const bool mayUndo = AnyEdit() || c_.pump.SentPosition() == 0;

    auto* menu = new QMenu(&pane);
    // The menu deletes itself once closed. popup() returns at once, so nothing here waits on the
    // choice.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // item adds an action with the standard shortcut shown beside it and the given enabled state.
    auto item = [menu](const char* caption, QKeySequence::StandardKey key, bool enabled) {
        QAction* action = menu->addAction(QLatin1String(caption));
        action->setShortcut(key);
        action->setEnabled(enabled);
        return action;
    };
    QTextDocument* document = pane.document();
    // Each editing item asks the rule again when it is chosen: the pump may have released
    // more text while the menu was open.
    const auto atSelection = [this] { return EditAllowed(c_.pane.textCursor().selectionStart()); };
    // Undo and redo test position 0, which passes only while nothing has been sent or while a
    // binary send is running.
    const auto anywhere = [this] { return EditAllowed(0); };
    connect(item("&Undo", QKeySequence::Undo, canEdit && mayUndo && document->isUndoAvailable()),
            &QAction::triggered, &pane, [&pane, anywhere] {
                if (anywhere()) {
                    pane.undo();
                }
            });
    connect(item("&Redo", QKeySequence::Redo, canEdit && mayUndo && document->isRedoAvailable()),
            &QAction::triggered, &pane, [&pane, anywhere] {
                if (anywhere()) {
                    pane.redo();
                }
            });
    menu->addSeparator();
    connect(item("Cu&t", QKeySequence::Cut, canEdit && selected && mayEdit), &QAction::triggered,
            &pane, [&pane, atSelection] {
                if (atSelection()) {
                    pane.cut();
                }
            });
    // Copy and Select All change nothing, so they carry no guard.
    connect(item("&Copy", QKeySequence::Copy, selected), &QAction::triggered, &pane,
            [&pane] { pane.copy(); });
    connect(item("&Paste", QKeySequence::Paste, canEdit && mayEdit && pane.canPaste()),
            &QAction::triggered, &pane, [&pane, atSelection] {
                if (atSelection()) {
                    pane.paste();
                }
            });
    connect(item("Delete", QKeySequence::Delete, canEdit && selected && mayEdit),
            &QAction::triggered, &pane, [&pane, atSelection] {
                if (atSelection()) {
                    // textCursor() gives a cursor over the pane's document, so removing its
                    // selection edits the pane.
                    pane.textCursor().removeSelectedText();
                }
            });
    menu->addSeparator();
    connect(item("Select All", QKeySequence::SelectAll, !document->isEmpty()),
            &QAction::triggered, &pane, [&pane] { pane.selectAll(); });
    menu->popup(globalPosition);
}

void ClearTransmitPane(const ClearContext& c) {
    c.transmitPane.clear();
    // Clearing the undo history stops an undo from restoring text that may already have been
    // released.
    c.transmitPane.document()->clearUndoRedoStacks();
    // Whatever is typed next starts a new first line: nothing of it has been released.
    c.pump.ResetSentPosition();
    SetTypingColour(&c.transmitPane, c.settings);
}

void ClearAll(const ClearContext& c) {
    // Both panes are emptied before the sync idle line is sent.
    ClearReceivePane(c);
    ClearTransmitPane(c);
    SendSyncIdle(c);
}

void ClearRX(const ClearContext& c) {
    // Clearing only the receive side sends no sync idle line.
    ClearReceivePane(c);
}

void ClearTX(const ClearContext& c) {
    ClearTransmitPane(c);
    SendSyncIdle(c);
}

bool ToggleEchoEnable(Settings& settings) {
    // Only the exact upper-case "ON" counts as on. So "on" becomes "ON", and the item is then
    // checked.
    const bool on = settings.EchoEnable == QLatin1String("ON");
    settings.EchoEnable = on ? QStringLiteral("OFF") : QStringLiteral("ON");
    return !on;
}

} // namespace tarvis
