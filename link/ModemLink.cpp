/*
 * Implements the link's port handling, worker-thread lifetime and send paths. StartIoThreads
 * replaces any running reader and transmitter, and their callbacks set the gone and held flags
 * that gate TxReady. Sends go through the transmit thread, except SendPriorityCommand, which
 * writes to the port directly. Once QueueLast has set lastQueued_, all of them drop their bytes.
 */
#include "link/ModemLink.h"
#include "platform/EventPump.h"

namespace tarvis {

namespace {
// Back-to-back commands are at least this far apart at the caller.
constexpr int kCommandSpacingMs = 50;
} // namespace

ModemLink::ModemLink(Context context, std::unique_ptr<SerialPort> port)
    : context_(std::move(context)), port_(std::move(port)) {}

// The dispatch thread ends first, then the I/O threads, so no thread runs when the port closes.
ModemLink::~ModemLink() {
    StopDisplayThread();
    StopIoThreads();
    port_->Close();
}

// A port whose line settings fail is closed again; RTS and DTR are raised only on success.
bool ModemLink::OpenPort(const std::string& device) {
    if (!port_->Open(device)) {
        return false;
    }
    if (!ApplyLineSettings()) {
        port_->Close();
        return false;
    }
    port_->SetRts(true);
    port_->SetDtr(true);
    return true;
}

bool ModemLink::ApplyLineSettings() {
    return port_->Configure(kModemBaud);
}

void ModemLink::ClosePort() {
    port_->Close();
}

void ModemLink::StartIoThreads() {
    // Stopping first makes a second call replace the threads rather than run two readers on one
    // port.
    StopIoThreads();
    portGone_ = false;
    // Runs on the receive thread when the port goes. Transmit is held before the handler runs and
    // stays held until HoldTransmit(false), since starting the threads again does not clear it.
    reader_ = std::make_unique<ReadCommThread>(*port_, framer_, ring_, [this] {
        transmitHeld_ = true;
        portGone_ = true;
        if (portGoneHandler_) {
            portGoneHandler_();
        }
    });
    transmit_ = std::make_unique<TransmitThread>(*port_, context_.engine, [this] {
        if (!transmitHeld_ && context_.postTxReady) {
            context_.postTxReady();
        }
    });
}

// Holding first keeps TxReady from being posted while the transmit thread stops.
void ModemLink::ReleaseGonePort() {
    transmitHeld_ = true;
    StopIoThreads();
    port_->Close();
}

void ModemLink::StopIoThreads() {
    if (reader_) {
        reader_->Terminate();
        reader_.reset();
    }
    if (transmit_) {
        transmit_->Stop();
        transmit_.reset();
    }
}

void ModemLink::SuspendThreads() {
    if (reader_) {
        reader_->Suspend();
    }
    if (transmit_) {
        transmit_->Suspend();
    }
    if (display_) {
        display_->Suspend();
    }
}

bool ModemLink::ThreadsSuspended() const {
    return (!reader_ || reader_->IsSuspended()) && (!transmit_ || transmit_->IsSuspended()) &&
           (!display_ || display_->IsSuspended());
}

void ModemLink::CreateDisplayThread(DispatchTarget& target) {
    display_ = std::make_unique<DisplayThread>(ring_, flags_, target);
}

void ModemLink::StopDisplayThread() {
    if (display_) {
        display_->Terminate();
        display_.reset();
    }
}

void ModemLink::SendCommand(const Bytes& command) {
    QueueDirect(command);
    // Each command costs the caller at least 50 ms, so ten commands take at least 500 ms.
    Delay(context_.clock, context_.pump, kCommandSpacingMs);
}

void ModemLink::QueueDirect(const Bytes& bytes) {
    // Bytes are dropped when there is no transmit thread or after QueueLast; nothing here clears
    // lastQueued_.
    if (transmit_ && !lastQueued_) {
        transmit_->Enqueue(bytes);
    }
}

void ModemLink::QueueLast(const Bytes& bytes) {
    QueueDirect(bytes);
    lastQueued_ = true;
}

void ModemLink::SendByte(std::uint8_t byte) {
    QueueDirect(Bytes(1, static_cast<char>(byte)));
}

void ModemLink::SendText(const Bytes& text) {
    if (!transmit_ || lastQueued_) {
        return;
    }
    if (context_.operatingMode && context_.operatingMode() == kPsk31Mode) {
        transmit_->EnqueuePsk(text);
    } else {
        transmit_->Enqueue(text);
    }
}

void ModemLink::SendPriorityCommand(std::uint8_t code) {
    if (lastQueued_) {
        return;
    }
    const std::uint8_t command[] = {0x80, code};
    port_->WritePriority(command, 2);
}

void ModemLink::ClearTransmitQueue() {
    if (transmit_) {
        transmit_->ClearTransmitQueue();
    }
}

int ModemLink::PendingTransmitCount() {
    // Without a transmit thread, the port's own output count stands in.
    return transmit_ ? transmit_->PendingTransmitCount() : port_->OutputQueueCount();
}

void ModemLink::SetWriteChunk(int count) {
    if (transmit_) {
        transmit_->SetWriteChunk(count);
    }
}

int ModemLink::PskQueueLength() {
    return transmit_ ? transmit_->PskQueueLength() : 0;
}

} // namespace tarvis
