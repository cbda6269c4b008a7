/*
 * Tests TransmitKeyGuard, which keeps the operator from changing transmit-pane text the pump has
 * already released. Keys, selections, context-menu paste, cut and delete, drops and input-method
 * commits that would touch released text are refused, some with an "exclamation" sound; edits
 * after the boundary go through. GuardedPane builds the common scene of "ABCDEFG" with three
 * characters released and TX then switched off. Further tests cover the typing colour, undo, the
 * ClearTX, ClearRX and ClearAll helpers with their sync-idle end of line, and the echo switch.
 */
#include "platform/Sound.h"
#include "tests/pump/PumpStation.h"
#include "tests/support/RecordingSound.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvis::test {
namespace {

// A transmit pane with "ABCDEFG" typed and three characters released by the pump in CHAR mode.
struct GuardedPane : PumpStation {
    // released is the number of pump passes, one character each in CHAR mode, so the default
    // leaves the sent position at 3, just after 'C'.
    explicit GuardedPane(int released = 3) {
        Setup(kModeAmtor, kTextEntryChar);
        Type("ABCDEFG");
        Run(released);
        terminal.TxEnabled = false;
    }
    // With an anchor, the selection runs from the anchor to the caret at position; without one,
    // the caret sits at position with nothing selected.
    void PlaceCaret(int position, int anchor = -1) {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) {
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        }
        edit.setTextCursor(cursor);
    }
    RecordingSound sound;
    bool sendingBinary = false;
    // The guard's binary-sending query reads sendingBinary when it is asked, so a test may set the
    // flag after construction.
    TransmitKeyGuard* guard = new TransmitKeyGuard(
        TransmitKeyGuard::Context{edit, pump, settings, sound, [this] { return sendingBinary; }});
};

// caret is where the caret is placed before the key, and beeps tells whether exactly one
// "exclamation" is expected.
struct GuardCase {
    const char* name;
    int caret;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool beeps;
    // The pane's text and caret after the key.
    const char* text;
    int caretAfter;
};

class EditingGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(EditingGuard, KeyAtTheSentBoundary) {
    const GuardCase& c = GetParam();
    GuardedPane p;
    ASSERT_EQ(p.pump.SentPosition(), 3);
    p.PlaceCaret(c.caret);
    QTest::keyClick(&p.edit, c.key, c.modifiers);
    EXPECT_EQ(p.edit.toPlainText(), QString::fromLatin1(c.text));
    EXPECT_EQ(p.edit.textCursor().position(), c.caretAfter);
    EXPECT_EQ(p.sound.played,
              c.beeps ? std::vector<std::string>{"exclamation"} : std::vector<std::string>{});
}

// The boundary is at 3. Typing at 3 and Delete at 3 act on unreleased text and pass. Backspace at
// 3, or any key that edits at 1 or 2, beeps and changes nothing. Left at 3, Home and PageUp from 3
// or 4, and Up on the single line beep and leave the caret where it was. End, Right, and Down
// within the counted lines pass.
INSTANTIATE_TEST_SUITE_P(
    Table, EditingGuard,
    ::testing::Values(
        GuardCase{"BackspaceAfterReleased", 3, Qt::Key_Backspace, {}, true, "ABCDEFG", 3},
        GuardCase{"BackspaceAfterUnreleased", 4, Qt::Key_Backspace, {}, false, "ABCEFG", 3},
        GuardCase{"LeftAtBoundary", 3, Qt::Key_Left, {}, true, "ABCDEFG", 3},
        GuardCase{"LeftPastBoundary", 4, Qt::Key_Left, {}, false, "ABCDEFG", 3},
        GuardCase{"HomeAtBoundary", 3, Qt::Key_Home, {}, true, "ABCDEFG", 3},
        GuardCase{"HomeOneAfterBoundary", 4, Qt::Key_Home, {}, true, "ABCDEFG", 4},
        GuardCase{"HomeTwoAfterBoundary", 5, Qt::Key_Home, {}, false, "ABCDEFG", 0},
        GuardCase{"PageUpAtBoundary", 4, Qt::Key_PageUp, {}, true, "ABCDEFG", 4},
        GuardCase{"UpOnFirstLineBeeps", 6, Qt::Key_Up, {}, true, "ABCDEFG", 6},
        GuardCase{"DownOnLastCountedLine", 5, Qt::Key_Down, {}, false, "ABCDEFG", 5},
        GuardCase{"EndAllowed", 3, Qt::Key_End, {}, false, "ABCDEFG", 7},
        GuardCase{"RightAllowed", 2, Qt::Key_Right, {}, false, "ABCDEFG", 3},
        GuardCase{"TypingAtBoundary", 3, Qt::Key_X, {}, false, "ABCxDEFG", 4},
        GuardCase{"TypingInsideReleased", 1, Qt::Key_X, {}, true, "ABCDEFG", 1},
        GuardCase{"DeleteInsideReleased", 2, Qt::Key_Delete, {}, true, "ABCDEFG", 2},
        GuardCase{"DeleteAtBoundary", 3, Qt::Key_Delete, {}, false, "ABCEFG", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// From 1 to 5 the selection reaches into released text, so Backspace deletes nothing. From 3 to 5
// it starts at the boundary, and "DE" goes.
TEST(EditingGuardRules, SelectionReachingIntoReleasedTextIsNotEdited) {
    GuardedPane p;
    p.PlaceCaret(5, 1);
    QTest::keyClick(&p.edit, Qt::Key_Backspace);
    EXPECT_EQ(p.edit.toPlainText(), "ABCDEFG");
    p.PlaceCaret(5, 3);
    QTest::keyClick(&p.edit, Qt::Key_Backspace);
    EXPECT_EQ(p.edit.toPlainText(), "ABCFG");
}

// While a binary file is being sent, the guard lets every key through without sound, so Backspace
// at the boundary deletes 'C'.
TEST(EditingGuardRules, EveryKeyWhileABinaryFileIsSent) {
    GuardedPane p;
    p.sendingBinary = true;
    p.PlaceCaret(3);
    QTest::keyClick(&p.edit, Qt::Key_Backspace);
    EXPECT_EQ(p.edit.toPlainText(), "ABDEFG");
    EXPECT_TRUE(p.sound.played.empty());
}

TEST(EditingGuardRules, DownBelowTheCountedLines) {
    const CaretPlace lastLine{10, 10, 1, 2};
    const CaretPlace trailingEmptyLine{10, 10, 2, 2};
    // Down is allowed on the last counted line, but on the trailing empty line below it the move
    // comes with a beep.
    EXPECT_EQ(GuardKey(Qt::Key_Down, false, lastLine, 0), KeyVerdict::Allow);
    EXPECT_EQ(GuardKey(Qt::Key_Down, false, trailingEmptyLine, 0), KeyVerdict::AllowWithBeep);
    GuardedPane p(0);
    p.Type("\n");
    EXPECT_EQ(CaretPlaceOf(p.edit).countedLines, 1);
    EXPECT_EQ(CaretPlaceOf(p.edit).line, 1);
}

// Even after the edit's colour is set to green, the typed 'x' takes the blue typing colour.
TEST(EditingGuardRules, TypedTextTakesTheTypingColour) {
    GuardedPane p;
    p.PlaceCaret(7);
    p.edit.setTextColor(QColor(0, 255, 0));
    QTest::keyClick(&p.edit, Qt::Key_X);
    QTextCursor cursor(p.edit.document());
    cursor.setPosition(8);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 0, 255));
}

// Ctrl+Z beeps and undoes nothing once text has been released. With nothing released, it undoes
// the typing and leaves the pane empty.
TEST(EditingGuardRules, UndoOnlyBeforeAnythingIsReleased) {
    GuardedPane released;
    QTest::keyClick(&released.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(released.edit.toPlainText(), "ABCDEFG");
    EXPECT_EQ(released.sound.played, std::vector<std::string>{"exclamation"});

    GuardedPane fresh(0);
    QTest::keyClick(&fresh.edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(fresh.edit.toPlainText(), "");
}

// The pane's context menu item of that caption, as a right click opens it.
QAction* ContextMenuItem(QTextEdit& edit, const QString& caption) {
    // Sends a mouse context-menu event at (2, 2) and searches the popup that opens for an action
    // whose text starts with caption, so captions keep their '&'. If none is found it records a
    // non-fatal failure and returns null, which the caller skips; the menu is left open.
    const QPoint at(2, 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, edit.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(edit.viewport(), &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        ADD_FAILURE() << "no context menu";
        return nullptr;
    }
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(caption)) {
            return action;
        }
    }
    ADD_FAILURE() << "no " << caption.toStdString() << " in the context menu";
    return nullptr;
}

void CloseContextMenu() {
    // Closes any popup left open, so a later lookup does not find a stale menu as the active
    // popup.
    if (QWidget* menu = QApplication::activePopupWidget()) {
        menu->close();
    }
}

void ChooseFromContextMenu(QTextEdit& edit, const QString& caption) {
    if (QAction* action = ContextMenuItem(edit, caption)) {
        action->trigger();
        CloseContextMenu();
    }
}

// Sends drag-enter and then drop at the centre of the caret's rectangle, so the text lands where
// PlaceCaret put the caret.
void DropText(QTextEdit& edit, const QString& text) {
    QMimeData mime;
    mime.setText(text);
    const QPoint at = edit.cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &drop);
}

// Commits text as an input method would, with no preedit string.
void CommitFromInputMethod(QTextEdit& edit, const QString& text) {
    QInputMethodEvent input;
    input.setCommitString(text);
    QCoreApplication::sendEvent(&edit, &input);
}

struct RouteCase {
    const char* name;
    // The caret, and the other end of the selection when there is one.
    int caret;
    int anchor;
    // The editing route under test, applied to the pane after the caret is placed.
    void (*act)(QTextEdit&);
    const char* text;
    bool beeps;
};

class EditingRoutes : public ::testing::TestWithParam<RouteCase> {};

// Paste, cut and delete from the context menu, dropped text and input-method text obey the
// rule the keys obey: nothing may change the three released characters of "ABCDEFG".
TEST_P(EditingRoutes, ObeyTheRuleOfTheKeys) {
    const RouteCase& c = GetParam();
    GuardedPane p;
    p.edit.show();
    // The clipboard holds "XYZ" for the paste rows.
    QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
    p.PlaceCaret(c.caret, c.anchor);
    c.act(p.edit);
    EXPECT_EQ(p.edit.toPlainText(), QString::fromLatin1(c.text));
    EXPECT_EQ(p.sound.played,
              c.beeps ? std::vector<std::string>{"exclamation"} : std::vector<std::string>{});
}

// Paste or drop at 1 is refused silently, while at 5 it inserts "XYZ" after 'E'. Cut or delete of
// a selection reaching below 3 is refused silently, while cutting 4 to 6 removes "EF". Only an
// input-method commit inside released text beeps.
INSTANTIATE_TEST_SUITE_P(
    Table, EditingRoutes,
    ::testing::Values(
        RouteCase{"PasteInsideReleased", 1, -1,
                  [](QTextEdit& e) { ChooseFromContextMenu(e, "&Paste"); }, "ABCDEFG", false},
        RouteCase{"PasteAfterReleased", 5, -1,
                  [](QTextEdit& e) { ChooseFromContextMenu(e, "&Paste"); }, "ABCDEXYZFG", false},
        RouteCase{"CutReachingReleased", 5, 2,
                  [](QTextEdit& e) { ChooseFromContextMenu(e, "Cu&t"); }, "ABCDEFG", false},
        RouteCase{"CutAfterReleased", 6, 4,
                  [](QTextEdit& e) { ChooseFromContextMenu(e, "Cu&t"); }, "ABCDG", false},
        RouteCase{"DeleteReachingReleased", 4, 1,
                  [](QTextEdit& e) { ChooseFromContextMenu(e, "Delete"); }, "ABCDEFG", false},
        RouteCase{"DropInsideReleased", 1, -1, [](QTextEdit& e) { DropText(e, "XYZ"); },
                  "ABCDEFG", false},
        RouteCase{"DropAfterReleased", 5, -1, [](QTextEdit& e) { DropText(e, "XYZ"); },
                  "ABCDEXYZFG", false},
        RouteCase{"InputMethodInsideReleased", 2, -1,
                  [](QTextEdit& e) { CommitFromInputMethod(e, "XYZ"); }, "ABCDEFG", true},
        RouteCase{"InputMethodAfterReleased", 4, -1,
                  [](QTextEdit& e) { CommitFromInputMethod(e, "XYZ"); }, "ABCDXYZEFG", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds a receive pane and a counter of receive resets. Context() bundles both panes with the
// station's parts for the clear functions.
struct Panes : PumpStation {
    QTextEdit receive;
    int receiveResets = 0;
    ClearContext Context() {
        return ClearContext{receive,  edit, pump,     modem,
                            settings, link, terminal, [this] { ++receiveResets; }};
    }
};

TEST(ClearPanes, ClearTxStartsTheNextLineFromItsFirstCharacter) {
    Panes p;
    p.Setup(kModeAmtor, kTextEntryChar);
    p.receive.setPlainText("heard");
    p.Type("ABCDE");
    p.Run(3);
    // Clears only the transmit pane; the receive pane keeps "heard".
    ClearTX(p.Context());
    EXPECT_EQ(p.edit.toPlainText(), "");
    EXPECT_EQ(p.receive.toPlainText(), "heard");
    // Typed before the next TxReady: nothing of it may be skipped.
    p.Type("NEW TEXT");
    // After ClearTX the pump starts again from position 0 of the new text, and the wire holds only
    // "NEW" after this run.
    EXPECT_EQ(p.Run(3), "NEW");
    EXPECT_EQ(p.modem.wire, "NEW");
}

// Sync idle counts as on when either setting is on; the ASCII one counts as "on" too. With it on
// and the link transmitting, ClearAll and ClearTX send EndOfLineText, while ClearRX never does.
// ClearAll empties both panes with one receive reset, ClearTX empties only the transmit pane, and
// ClearRX empties only the receive pane with one reset.
TEST(ClearPanes, SyncIdleSendsTheEndOfLineWhileTransmitting) {
    struct Case {
        const char* baudot;
        const char* ascii;
        bool transmitting;
        bool sends;
    };
    for (const Case& c : {Case{"ON", "OFF", true, true}, Case{"OFF", "on", true, true},
                          Case{"ON", "ON", false, false}, Case{"OFF", "OFF", true, false}}) {
        for (int which = 0; which < 3; ++which) {
            Panes p;
            p.settings.B_SyncIdle = c.baudot;
            p.settings.S_SyncIdle = c.ascii;
            p.link.transmitting = c.transmitting;
            p.terminal.EndOfLineText = Bytes("\r\r\n");
            p.receive.setPlainText("rx");
            p.edit.setPlainText("tx");
            if (which == 0) {
                ClearAll(p.Context());
            } else if (which == 1) {
                ClearTX(p.Context());
            } else {
                ClearRX(p.Context());
            }
            const bool sends = c.sends && which != 2;
            EXPECT_EQ(p.modem.wire, sends ? "\r\r\n" : "") << c.baudot << c.ascii << which;
            EXPECT_EQ(p.receive.toPlainText().isEmpty(), which != 1);
            EXPECT_EQ(p.receiveResets, which != 1 ? 1 : 0);
            EXPECT_EQ(p.edit.toPlainText().isEmpty(), which != 2);
        }
    }
}

// Only exactly "ON" becomes "OFF"; any other value, "on" included, becomes "ON". The result is
// true when the new value is "ON".
TEST(EchoSwitch, OnExactlyBecomesOff) {
    Settings settings;
    settings.EchoEnable = "ON";
    EXPECT_FALSE(ToggleEchoEnable(settings));
    EXPECT_EQ(settings.EchoEnable, "OFF");
    EXPECT_TRUE(ToggleEchoEnable(settings));
    EXPECT_EQ(settings.EchoEnable, "ON");
    settings.EchoEnable = "on";
    EXPECT_TRUE(ToggleEchoEnable(settings));
    EXPECT_EQ(settings.EchoEnable, "ON");
}

} // namespace
} // namespace tarvis::test
