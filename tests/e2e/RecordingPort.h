#pragma once
// The machine's serial port, telling a watcher of every byte the program has written to the
// modem: what tests and benchmarks see of what went to the port, and when.
#include "link/PosixSerialPort.h"

#include <functional>
#include <mutex>
#include <string>

namespace tarvis::test {

class WatchedPort : public SerialPort {
public:
    // Called on the writing thread with the bytes each write handed to the driver.
    using Watcher = std::function<void(const std::uint8_t* data, int count)>;
    explicit WatchedPort(Watcher watcher) : watcher_(std::move(watcher)) {}
    bool Open(const std::string& device) override { return port_.Open(device); }
    void Close() override { port_.Close(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    std::string ErrorText() const override { return port_.ErrorText(); }
    bool Configure(int baud) override { return port_.Configure(baud); }
    void SetRts(bool on) override { port_.SetRts(on); }
    void SetDtr(bool on) override { port_.SetDtr(on); }
    bool Cts() override { return port_.Cts(); }
    LineControl ReadLineControl() override { return port_.ReadLineControl(); }
    unsigned WaitEvent(int timeoutMs) override { return port_.WaitEvent(timeoutMs); }
    unsigned TakeLineErrors() override { return port_.TakeLineErrors(); }
    int InputQueueCount() override { return port_.InputQueueCount(); }
    int OutputQueueCount() override { return port_.OutputQueueCount(); }
    int Read(std::uint8_t* buffer, int max) override { return port_.Read(buffer, max); }
    int Write(const std::uint8_t* data, int count) override {
        const int written = port_.Write(data, count);
        if (written > 0) {
            watcher_(data, written);
        }
        return written;
    }
    bool WritePriority(const std::uint8_t* data, int count) override {
        const bool ok = port_.WritePriority(data, count);
        if (ok) {
            watcher_(data, count);
        }
        return ok;
    }
    int WriteNow(const std::uint8_t* data, int count) override {
        const int written = port_.WriteNow(data, count);
        if (written > 0) {
            watcher_(data, written);
        }
        return written;
    }

private:
    Watcher watcher_;
    PosixSerialPort port_;
};

// What a port wrote, shared with the test (the port itself belongs to the program).
struct PortRecord {
    std::mutex mutex;
    std::string written;
    std::string Written() {
        std::lock_guard lock(mutex);
        return written;
    }
};

class RecordingPort final : public WatchedPort {
public:
    explicit RecordingPort(PortRecord& record)
        : WatchedPort([&record](const std::uint8_t* data, int count) {
              std::lock_guard lock(record.mutex);
              record.written.append(reinterpret_cast<const char*>(data),
                                    static_cast<std::size_t>(count));
          }) {}
};

} // namespace tarvis::test
