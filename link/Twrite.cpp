#include "link/Twrite.h"
#include "link/SerialPort.h"
#include "tuning/SoundCardEngine.h"

#include <algorithm>

namespace tarvis {

TransmitThread::TransmitThread(SerialPort& port, SoundCardEngine* engine,
                               std::function<void()> postTxReady)
    : port_(port), engine_(engine), postTxReady_(std::move(postTxReady)) {
    thread_ = std::thread([this] { Run(); });
}

TransmitThread::~TransmitThread() {
    Stop();
}

void TransmitThread::Enqueue(std::string_view bytes) {
    if (!WriteAtOnce(bytes)) {
        std::lock_guard lock(queueMutex_);
        queue_.append(bytes);
    }
    // Woken either way: the thread says TxReady once its queue is empty.
    wake_.Set();
}

bool TransmitThread::WriteAtOnce(std::string_view bytes) {
    // Never waits: a write under way (perhaps waiting for room) sends the bytes to the queue.
    std::unique_lock writer(writerMutex_, std::try_to_lock);
    if (!writer.owns_lock() || bytes.empty() || terminated_ || gate_.Requested() ||
        bytes.size() > static_cast<std::size_t>(writeChunk_.load())) {
        return false;
    }
    {
        std::lock_guard lock(queueMutex_);
        if (!queue_.empty()) {
            return false;
        }
    }
    if (!Ready()) {
        return false;
    }
    const int written = port_.WriteNow(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    if (written < 0) {
        return false;
    }
    if (static_cast<std::size_t>(written) < bytes.size()) {
        // Ahead of anything queued meanwhile by another thread.
        std::lock_guard lock(queueMutex_);
        queue_.insert(0, bytes.substr(static_cast<std::size_t>(written)));
    }
    return true;
}

void TransmitThread::EnqueuePsk(std::string_view bytes) {
    std::lock_guard lock(pskMutex_);
    pskQueue_.append(bytes);
}

void TransmitThread::ClearTransmitQueue() {
    std::lock_guard lock(queueMutex_);
    queue_.clear();
    ++clearGeneration_;
}

int TransmitThread::PendingTransmitCount() {
    int queued = 0;
    {
        std::lock_guard lock(queueMutex_);
        queued = static_cast<int>(queue_.size());
    }
    return std::max(queued, port_.OutputQueueCount());
}

void TransmitThread::SetWriteChunk(int count) {
    writeChunk_ = std::max(1, count);
}

int TransmitThread::PskQueueLength() {
    std::lock_guard lock(pskMutex_);
    return static_cast<int>(pskQueue_.size());
}

void TransmitThread::Suspend() {
    wake_.Set();
    gate_.Suspend();
}

void TransmitThread::Stop() {
    terminated_ = true;
    gate_.Release();
    wake_.Set();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool TransmitThread::Ready() {
    // The port is set up without output flow control, so this is always true; it honours
    // the settings should a port come up with them.
    const LineControl control = port_.ReadLineControl();
    if (control.ctsOutputFlow) {
        return port_.Cts();
    }
    return true;
}

void TransmitThread::WriteOneChunk() {
    // The chunk is copied out and written without the queue lock: a write can wait on a full
    // driver queue, and the window's queueing, counting and clearing must not wait with it.
    // The chunk stays at the front of the queue until the write reports what went.
    std::lock_guard writer(writerMutex_);
    Bytes chunk;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(queueMutex_);
        chunk = queue_.substr(0, static_cast<std::size_t>(writeChunk_));
        generation = clearGeneration_;
    }
    const int written =
        port_.Write(reinterpret_cast<const std::uint8_t*>(chunk.data()), static_cast<int>(chunk.size()));
    bool more = false;
    {
        std::lock_guard lock(queueMutex_);
        // A clear during the write has already dropped the chunk with the rest; otherwise what
        // was not written stays at the front, in order, for the next pass.
        if (generation == clearGeneration_) {
            queue_.erase(0, static_cast<std::size_t>(std::max(0, written)));
        }
        more = !queue_.empty();
    }
    if (more) {
        // When nothing went (a port that has gone, or a stalled one after its wait) the next
        // try comes with the next pass, not at once.
        if (written > 0) {
            wake_.Set();
        }
    } else {
        postTxReady_();
    }
}

void TransmitThread::Run() {
    while (!terminated_) {
        wake_.Wait(200);
        gate_.SafePoint();
        if (terminated_) {
            break;
        }
        const bool ready = Ready();
        bool queued = false;
        {
            std::lock_guard lock(queueMutex_);
            queued = !queue_.empty();
        }
        if (queued && ready) {
            WriteOneChunk();
        } else if (ready) {
            postTxReady_();
        }

        bool pskSent = false;
        bool pskEmpty = true;
        {
            std::lock_guard lock(pskMutex_);
            if (!pskQueue_.empty()) {
                const char character = pskQueue_.front();
                pskQueue_.erase(0, 1);
                if (engine_ != nullptr) {
                    engine_->StartTX();
                    // The engine takes the character sign-extended, as a char converts.
                    engine_->SendTXCharacter(static_cast<signed char>(character));
                }
                pskSent = true;
                pskEmpty = pskQueue_.empty();
            }
        }
        if (!pskSent || pskEmpty) {
            postTxReady_();
        }
    }
    gate_.Ended();
}

} // namespace tarvis
