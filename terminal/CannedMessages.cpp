/*
 * Implements the canned-text buttons and the Here-Is panel. Each handler receives a CannedWindow
 * of references into the main window and, unless a binary file is being sent, puts its text into
 * the transmit pane. Short texts are inserted at the caret, and whole lines are appended at the
 * end. Message files are read, reported to the operator, split by MessageLines and shown in the
 * panel's preview; Button4MouseUp copies that preview into the pane and closes the panel. In
 * MIRVOL mode Call CQ sends a modem command instead of text, and CQTimerTimer later restores the
 * button caption and the standby status.
 */
#include "terminal/CannedMessages.h"

#include "config/Jw_utils.h"
#include "link/TransmitPump.h"
#include "modes/LinkOperations.h"
#include "modes/ToolBars.h"
#include "platform/Dialogs.h"
#include "platform/Sound.h"
#include "terminal/HereIsPanel.h"
#include "terminal/MessageFiles.h"
#include "terminal/TextEntry.h"

#include <QAction>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace tarvis {

namespace {

QString Latin1(const QByteArray& bytes) {
    // Each byte maps to the code point of the same value, so bytes 0x80 to 0xFF survive the round
    // trip back to bytes.
    return QString::fromLatin1(bytes);
}

void InsertIntoPane(CannedWindow& c, const QString& text) {
    // Without a transmit pane the text is silently dropped.
    if (c.modes.reTXData == nullptr) {
        return;
    }
    SetTypingColour(c.modes.reTXData, c.modes.settings);
    InsertAtCaret(*c.modes.reTXData, c.pump.SentPosition(), text);
}

bool SendingBinary(const CannedWindow& c) {
    // An unset callback counts as not sending, so the buttons stay usable.
    return c.sendingBinary && c.sendingBinary();
}

void FocusTransmitPane(CannedWindow& c) {
    if (c.modes.reTXData != nullptr) {
        c.modes.reTXData->setFocus();
    }
}

// The preview shows the message file's lines; a file that cannot be read shows nothing.
void LoadPreview(CannedWindow& c, int number) {
    c.hereIs->edHereIs->clear();
    const MessageFile file = ReadMessageFile(c.modes.messageFolder, number);
    ReportMessageFile(c.dialogs, file);
    // On a read error the bytes give an empty preview after the error box; a cut file shows its
    // kept part.
    c.hereIs->edHereIs->setPlainText(MessageLines(file.bytes).join(QLatin1Char('\n')));
}

// A number edit text from "1" to "10" previews that message; 10 is shown as "WRU".
void LoadSelected(CannedWindow& c, int number) {
    // The edit first gets "10" from its caller and is overwritten here, so only the preview number
    // differs from the text shown.
    if (number == kWruMessage) {
        c.hereIs->edHereIsNumber->setText(QStringLiteral("WRU"));
    }
    LoadPreview(c, number);
}

void SetMirvolCallCqCaption(CannedWindow& c, const QString& caption) {
    SetCaption(c.modes.bars.butMVLCallCQ, caption);
}

void CloseHereIsPanel(CannedWindow& c) {
    // Resumes the dispatch that the Here-Is hot key may have paused, before the panel hides.
    if (c.setDispatchPaused) {
        c.setDispatchPaused(false);
    }
    c.hereIs->hide();
    FocusTransmitPane(c);
}

} // namespace

// Example: "A\r\nB\rC\n" gives "A", "B", "C" with no trailing empty line, and "A\n\nB" gives "A",
// "", "B". Empty input gives an empty list.
QStringList MessageLines(const QByteArray& bytes) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char ch = bytes.at(i);
        if (ch != '\r' && ch != '\n') {
            continue;
        }
        lines << Latin1(bytes.mid(start, i - start));
        // A CR directly followed by LF is consumed as one line end, not two.
        if (ch == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            ++i;
        }
        start = i + 1;
    }
    // Keeps a last line that has no line end.
    if (start < bytes.size()) {
        lines << Latin1(bytes.mid(start));
    }
    return lines;
}

void AppendLines(QTextEdit& pane, const QStringList& lines) {
    QTextCursor cursor(pane.document());
    cursor.movePosition(QTextCursor::End);
    // If the pane ends mid-line, a break goes first. A pane ending in "CQ" plus the lines {"X"}
    // receives "\nX\n".
    const bool lineBegun = !pane.document()->isEmpty() && cursor.positionInBlock() != 0;
    QString text = lineBegun ? QStringLiteral("\n") : QString();
    for (const QString& line : lines) {
        text += line + QLatin1Char('\n');
    }
    // Uses the pane's current format, so the typing colour each caller sets just before applies to
    // the new text.
    cursor.insertText(text, pane.currentCharFormat());
    pane.setTextCursor(cursor);
    pane.ensureCursorVisible();
}

void ReportMessageFile(Dialogs& dialogs, const MessageFile& file) {
    // An error takes precedence over truncation; a truncated file is still used and gets only a
    // notice.
    if (!file.error.isEmpty()) {
        dialogs.MessageBox(file.error, QStringLiteral("ERROR"), BoxButtons::Ok, BoxIcon::Stop);
    } else if (file.truncated) {
        dialogs.ShowMessage(
            QStringLiteral("The message file is larger than %1 KB; only its first %1 KB are used.")
                .arg(kMessageFileLimit / 1024));
    }
}

void butMsg0Click(CannedWindow& c) {
    // Message 0 skips the preview and goes straight into the pane.
    if (SendingBinary(c) || c.modes.reTXData == nullptr) {
        return;
    }
    const MessageFile file = ReadMessageFile(c.modes.messageFolder, kFirstMessage);
    ReportMessageFile(c.dialogs, file);
    // Only an error stops the append; a truncated file is still appended.
    if (!file.error.isEmpty()) {
        return;
    }
    SetTypingColour(c.modes.reTXData, c.modes.settings);
    AppendLines(*c.modes.reTXData, MessageLines(file.bytes));
}

void butMsgPlusClick(CannedWindow& c) {
    if (SendingBinary(c)) {
        return;
    }
    OpenHereIsPanel(c, 1);
}

void OpenHereIsPanel(CannedWindow& c, int number) {
    if (c.hereIs == nullptr) {
        return;
    }
    // A number outside 1 to kWruMessage is still written into the edit, but the selector is left
    // where it was.
    if (number >= 1 && number <= kWruMessage) {
        c.hereIs->HereIsSelector->SetPosition(number);
    }
    c.hereIs->edHereIsNumber->setText(QString::number(number));
    LoadSelected(c, number);
    if (c.showCentred) {
        c.showCentred(*c.hereIs);
    }
    c.hereIs->edHereIsNumber->setFocus();
}

void HereIsSelectorClick(CannedWindow& c) {
    bool ok = false;
    const QString text = c.hereIs->edHereIsNumber->text();
    const int number = text.toInt(&ok);
    // The round-trip comparison rejects text that toInt accepts but that is not the plain number,
    // such as "05" or "+5".
    if (ok && text == QString::number(number) && number >= 1 && number <= kWruMessage) {
        LoadSelected(c, number);
    }
}

void edHereIsNumberKeyUp(CannedWindow& c, int key, const QString& text) {
    // Enter keys are left to other handlers.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        return;
    }
    // Shift, the arrows and the like change nothing; nor does a deletion that leaves the
    // edit empty for the next digit.
    const bool typed = !text.isEmpty() && text.at(0).isPrint();
    QLineEdit& edit = *c.hereIs->edHereIsNumber;
    int number = -1;
    // With an empty edit, only the key's own character decides: '3' previews message 3, while '0'
    // or a letter gives an out-of-range number and the beep below.
    if (edit.text().isEmpty()) {
        if (!typed) {
            return;
        }
        number = text.at(0).isDigit() ? text.at(0).digitValue() : -1;
    } else if (typed || key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        bool ok = false;
        number = edit.text().toInt(&ok, 10);
        if (!ok) {
            number = -1;
        }
    } else {
        return;
    }
    // An unusable entry clears the edit and keeps focus there for the next attempt.
    if (number < 1 || number > kWruMessage) {
        edit.clear();
        edit.setFocus();
        c.sound.Beep();
        return;
    }
    c.hereIs->HereIsSelector->SetPosition(number);
    LoadSelected(c, number);
}

void Button4MouseUp(CannedWindow& c) {
    const QString preview = c.hereIs->edHereIs->toPlainText();
    if (!preview.isEmpty() && c.modes.reTXData != nullptr) {
        SetTypingColour(c.modes.reTXData, c.modes.settings);
        // The preview was joined with '\n', so splitting on '\n' restores its lines.
        AppendLines(*c.modes.reTXData, preview.split(QLatin1Char('\n')));
    }
    // The panel closes whether or not anything was copied.
    CloseHereIsPanel(c);
}

void Button5Click(CannedWindow& c) {
    CloseHereIsPanel(c);
}

void butDeMYClick(CannedWindow& c) {
    if (SendingBinary(c)) {
        return;
    }
    InsertIntoPane(c, QStringLiteral("DE ") + c.modes.settings.MYCALL + QLatin1Char(' '));
}

void butHISdeMYClick(CannedWindow& c) {
    if (SendingBinary(c)) {
        return;
    }
    const Settings& s = c.modes.settings;
    InsertIntoPane(c, s.HISCALL + QStringLiteral(" DE ") + s.MYCALL + QLatin1Char(' '));
}

void butCallCQClick(CannedWindow& c) {
    if (SendingBinary(c)) {
        return;
    }
    TerminalState& t = c.modes.terminal;
    const Settings& s = c.modes.settings;
    // BaseMode takes the current mode even in modes that insert nothing.
    t.BaseMode = t.OperatingMode;
    switch (t.OperatingMode) {
    case kModeBaudot:
    case kModeAscii:
    case kModeMirvolBroadcast:
    case kModePModeUnproto:
    case kModePsk31:
        InsertIntoPane(c, QStringLiteral("CQ CQ CQ DE ") + s.MYCALL);
        InsertIntoPane(c, QStringLiteral("\n"));
        break;
    case kModeAmtorBroadcast:
        InsertIntoPane(c,
                       QStringLiteral("CQ CQ CQ DE ") + s.MYCALL476 + QLatin1Char(' ') + s.MYCALL);
        InsertIntoPane(c, QStringLiteral("\n"));
        break;
    case kModeMirvol: {
        ModeToolBars& b = c.modes.bars;
        // If answerCq is set, a pending CQ is answered: the timer stops, the caption changes and
        // the flag clears. Otherwise the modem sends its own CQ.
        if (c.link.answerCq) {
            if (c.CQTimer != nullptr) {
                c.CQTimer->stop();
            }
            SetMirvolCallCqCaption(c, QStringLiteral("Answering CQ"));
            c.link.answerCq = false;
            c.modes.sendCommand(ByteCommand(kCmdMirvolAnswerCq, 0));
        } else {
            c.modes.sendCommand(ByteCommand(kCmdMirvolCq, 0));
        }
        // The link buttons are disabled in both cases, and only Panic remains enabled.
        SetEnabled(b.butMVLConnect, false);
        SetEnabled(b.butMVLFEC, false);
        SetEnabled(b.butMVLCallCQ, false);
        SetEnabled(b.butMVLPanic, true);
        break;
    }
    default:
        break;
    }
}

void CQTimerTimer(CannedWindow& c) {
    // Only MIRVOL uses the caption and flag, so in any other mode the tick does nothing.
    if (c.modes.terminal.OperatingMode != kModeMirvol) {
        return;
    }
    SetMirvolCallCqCaption(c, QStringLiteral("Call CQ"));
    if (c.CQTimer != nullptr) {
        c.CQTimer->stop();
    }
    c.link.answerCq = false;
    // Status pane 1 returns to the standby text once the CQ answer window has passed.
    c.modes.setStatusPane(1, StandbyText(c.modes.terminal));
}

void butFoxesClick(CannedWindow& c) {
    if (SendingBinary(c) || c.modes.reTXData == nullptr) {
        return;
    }
    const int mode = c.modes.terminal.OperatingMode;
    // The same modes as the Alt+Q condition in the hot key table; any mode qualifies once a link
    // is established.
    const bool listedMode = mode == kModeBaudot || mode == kModeAscii ||
                            mode == kModeMirvolBroadcast || mode == kModeAmtorBroadcast ||
                            mode == kModePModeUnproto || mode == kModePsk31;
    if (!c.link.linkEstablished && !listedMode) {
        return;
    }
    QTextEdit& pane = *c.modes.reTXData;
    // The caret goes to the end so the typing colour is set where AppendLines inserts.
    pane.moveCursor(QTextCursor::End);
    SetTypingColour(c.modes.reTXData, c.modes.settings);
    AppendLines(pane, {QLatin1String(kFoxLine)});
}

} // namespace tarvis
