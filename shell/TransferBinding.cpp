/*
 * Adapts the binary transfer's station and operator interfaces to the main window's parts. Each
 * override forwards to one of the objects held by reference in the Context, so every one of them
 * must outlive this object. NextItem and WaitForEmptyQueue both wait by polling: between checks
 * they process pending events and sleep 1 ms, which keeps the window responsive, and both stop
 * early once the link's running flag is cleared.
 */
#include "shell/TransferBinding.h"

#include "link/Commands.h"
#include "link/ModemLink.h"
#include "link/ReceiveDisplay.h"
#include "link/StatusDecoder.h"
#include "link/TransmitPump.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "transfer/FileXferPanel.h"

#include <QDateTime>
#include <QLocale>
#include <QTextEdit>

namespace tarvis {

void MainTransferLink::SendText(const TransferBytes& bytes) {
    // Counted as the pump counts what it sends, so that the count follows the echoes exactly.
    c_.pump.InFlight().Add(static_cast<int>(bytes.size()));
    c_.link.SendText(bytes);
}

int MainTransferLink::BytesInFlight() {
    return c_.pump.InFlight().Count();
}

void MainTransferLink::SendCommand(std::uint8_t code) {
    c_.link.SendCommand(Command(code));
}

// Returns the next item from the link's receive ring, or nullopt once timeoutMs has passed or the
// link has stopped. The elapsed time uses unsigned subtraction, so it stays right when the tick
// count wraps: a start of 0xFFFFFFF0 and a current value of 0x10 give 0x20, which is 32 ms. With a
// timeout of 0, the ring is tried once.
std::optional<std::uint32_t> MainTransferLink::NextItem(int timeoutMs) {
    const std::uint32_t start = c_.clock.TickCount();
    for (;;) {
        std::uint32_t item = 0;
        if (c_.link.Ring().Take(item)) {
            return item;
        }
        if (!c_.link.Flags().running ||
            c_.clock.TickCount() - start >= static_cast<std::uint32_t>(timeoutMs)) {
            return std::nullopt;
        }
        c_.events.ProcessPendingEvents();
        c_.clock.Sleep(1);
    }
}

void MainTransferLink::StatusInline(std::uint8_t code) {
    c_.decoder.DecodeInline(code);
}

bool MainTransferLink::Echoing() {
    return c_.link.Flags().echo;
}

void MainTransferLink::ShowEcho(std::uint8_t character) {
    c_.display.ShowCharacter(character);
}

void MainTransferLink::SetDispatchPaused(bool paused) {
    c_.link.Flags().dispatchPaused = paused;
}

// Waits with no timeout; it returns only when the transmit queue is empty or the link is no longer
// running.
void MainTransferLink::WaitForEmptyQueue() {
    while (c_.link.Flags().running && c_.link.PendingTransmitCount() > 0) {
        c_.events.ProcessPendingEvents();
        c_.clock.Sleep(1);
    }
}

void MainTransferLink::ResetBytesInFlight() {
    c_.pump.InFlight().Reset();
}

// Whole seconds, truncated: 2999 ticks give 2.
std::int64_t MainTransferLink::NowSeconds() {
    return c_.clock.TickCount() / 1000;
}

// Today's local date from the clock's UTC time, in the system locale's short format.
std::string MainTransferLink::LogDate() {
    return QLocale::system()
        .toString(c_.clock.UtcNow().toLocalTime().date(), QLocale::ShortFormat)
        .toStdString();
}

std::string MainTransferLink::LogTime() {
    return QLocale::system()
        .toString(c_.clock.UtcNow().toLocalTime().time(), QLocale::LongFormat)
        .toStdString();
}

void MainTransferLink::PanelChanged(const TransferPanel& panel) {
    c_.panel.ShowState(panel);
}

void MainTransferLink::Message(const std::string& text, const std::string& caption, bool stop) {
    c_.dialogs.MessageBox(QString::fromStdString(text), QString::fromStdString(caption),
                          BoxButtons::Ok, stop ? BoxIcon::Stop : BoxIcon::None);
}

// The folder and name are joined as they are, so the folder must already end with a separator.
std::string MainTransferLink::AskSavePath(const std::string& folder, const std::string& name) {
    return c_.dialogs
        .SaveFileName(c_.mainWindow, QStringLiteral("Save Received File"),
                      QString::fromStdString(folder + name), QStringLiteral("All files (*.*)"))
        .toStdString();
}

void MainTransferLink::FocusTransmitPane() {
    c_.transmitPane.setFocus();
}

} // namespace tarvis
