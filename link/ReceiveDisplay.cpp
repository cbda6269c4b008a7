#include "link/ReceiveDisplay.h"
#include "config/Jw_utils.h"
#include "config/Settings.h"
#include "link/LinkFlags.h"
#include "platform/Sound.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace tarvis {

namespace {
// Arrived text is in the pane at most this long after it came: one display frame.
constexpr int kFrameMs = 20;
// The pane keeps the newest lines. Hours of reception would otherwise grow it, and the
// program's memory and the cost of drawing it, without bound; a receive capture to disk keeps
// everything. Past the limit the oldest lines go, down to the kept number, so that trimming is
// rare work.
constexpr int kPaneLineLimit = 50000;
constexpr int kPaneLinesKept = 45000;
} // namespace

ReceiveDisplay::ReceiveDisplay(ReceiveDisplayContext context)
    : c_(std::move(context)), flushTimer_(std::make_unique<QTimer>()) {
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(kFrameMs);
    QObject::connect(flushTimer_.get(), &QTimer::timeout, [this] { Flush(); });
    // Received text is never undone; an undo history would keep a copy of all of it.
    c_.receivePane.setUndoRedoEnabled(false);
}

int ReceiveDisplay::PaneLineLimit() {
    return kPaneLineLimit;
}

void ReceiveDisplay::TrimOldestLines() {
    QTextDocument* document = c_.receivePane.document();
    if (document->blockCount() <= kPaneLineLimit) {
        return;
    }
    const QTextBlock firstKept =
        document->findBlockByNumber(document->blockCount() - kPaneLinesKept);
    QTextCursor cut(document);
    cut.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    const int removed = cut.selectionEnd();
    cut.removeSelectedText();
    insertionPoint = std::max(0, insertionPoint - removed);
}

ReceiveDisplay::~ReceiveDisplay() = default;

void ReceiveDisplay::Insert(char shown, const QString& colourName) {
    if (!pending_.isEmpty() && colourName != pendingColour_) {
        Flush();
    }
    if (pending_.isEmpty()) {
        pendingColour_ = colourName;
        pendingFormat_ = QTextCharFormat();
        pendingFormat_.setForeground(ColorFromName(colourName));
    }
    pending_ += QLatin1Char(shown);
    if (!flushTimer_->isActive()) {
        flushTimer_->start();
    }
}

void ReceiveDisplay::Flush() {
    flushTimer_->stop();
    if (pending_.isEmpty()) {
        return;
    }
    QTextCursor cursor(c_.receivePane.document());
    cursor.setPosition(
        std::clamp(insertionPoint, 0, c_.receivePane.document()->characterCount() - 1));
    cursor.insertText(pending_, pendingFormat_);
    pending_.clear();
    insertionPoint = cursor.position();
    TrimOldestLines();
    cursor.setPosition(
        std::clamp(insertionPoint, 0, c_.receivePane.document()->characterCount() - 1));
    c_.receivePane.setTextCursor(cursor);
    c_.receivePane.ensureCursorVisible();
}

void ReceiveDisplay::Capture(std::uint8_t c) {
    if (!c_.capture.on || c_.capture.file == nullptr) {
        return;
    }
    // Capture files are text with CR LF line ends.
    QFile& file = *c_.capture.file;
    const char byte = static_cast<char>(c);
    const bool written = (c == 0x0A ? file.write("\r\n", 2) == 2 : file.write(&byte, 1) == 1) &&
                         file.flush();
    if (!written) {
        // The display goes on; the operator hears of the lost capture once.
        if (!c_.capture.failureTold) {
            c_.capture.failureTold = true;
            if (c_.tellOperator) {
                c_.tellOperator(QStringLiteral("Could not write to the capture file %1: %2\n\n"
                                               "Received text is still shown; what cannot be "
                                               "written is lost.")
                                    .arg(c_.capture.name, file.errorString()));
            }
        }
        return;
    }
    ++c_.capture.count;
    c_.setPane(6, c_.capture.name + QStringLiteral(": ") + QString::number(c_.capture.count));
}

void ReceiveDisplay::ShowCharacter(std::uint8_t c) {
    if (c_.faxPanel != nullptr && c_.faxPanel->isVisible()) {
        return;
    }
    if (c_.flags.echo) {
        if (c_.echoed) {
            c_.echoed(c);
        }
        const bool own = c_.ownTransferEcho && c_.ownTransferEcho();
        if (own || (c_.sendingBinary != nullptr && *c_.sendingBinary)) {
            return;
        }
        if (c == 0x0A) {
            return;
        }
        if (c == 0x0D) {
            c = 0x0A;
        }
        // Compared exactly: only "ON" shows echoes.
        if (c_.settings.EchoEnable == QLatin1String("ON") && IsShownCharacter(c)) {
            Insert(static_cast<char>(c == 0x0A ? '\n' : c), c_.settings.EchoTextColor);
        }
    } else {
        if (c == 0x07 && bell) {
            c_.sound.DefaultSound();
        }
        if (c == 0x0A) {
            return;
        }
        if (c == 0x0D) {
            c = 0x0A;
        }
        if (IsShownCharacter(c)) {
            Insert(static_cast<char>(c == 0x0A ? '\n' : c), c_.settings.ReceiveTextColor);
        }
    }
    Capture(c);
    // The operator is brought back to the transmit pane from the receive pane, never out of a
    // field he is typing in (a panel inside the main window, or any other).
    const QWidget* focused = c_.transmitPane.window()->focusWidget();
    if (focused == nullptr || focused == &c_.receivePane) {
        c_.transmitPane.setFocus();
    }
}

void ReceiveDisplay::ShowSoundCardCharacter(std::uint8_t c, bool echo) {
    bool& afterCr = soundCardCr_[echo ? 1 : 0];
    const bool lineFeedOfCrLf = c == 0x0A && afterCr;
    afterCr = c == 0x0D;
    if (lineFeedOfCrLf) {
        return;
    }
    if (c == 0x0D) {
        c = 0x0A;
    }
    // Compared exactly: only "ON" shows echoes.
    if (echo && c_.settings.EchoEnable != QLatin1String("ON")) {
        return;
    }
    if (c != 0x0A && (c < 0x20 || c == 0x7F)) {
        return;
    }
    Insert(static_cast<char>(c), echo ? c_.settings.EchoTextColor : c_.settings.ReceiveTextColor);
    Capture(c);
}

} // namespace tarvis
