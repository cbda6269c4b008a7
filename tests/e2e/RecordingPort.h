#pragma once
// The machine's serial port, recording every byte the program has written to the modem.
#include "link/PosixSerialPort.h"

#include <mutex>
#include <string>

namespace tarvis::test {

// What a port wrote, shared with the test (the port itself belongs to the program).
struct PortRecord {
    std::mutex mutex;
    std::string written;
    std::string Written() {
        std::lock_guard lock(mutex);
        return written;
    }
};

class RecordingPort final : public SerialPort {
public:
    explicit RecordingPort(PortRecord& record) : record_(record) {}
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
            std::lock_guard lock(record_.mutex);
            record_.written.append(reinterpret_cast<const char*>(data),
                                   static_cast<std::size_t>(written));
        }
        return written;
    }
    bool WritePriority(const std::uint8_t* data, int count) override {
        const bool ok = port_.WritePriority(data, count);
        if (ok) {
            std::lock_guard lock(record_.mutex);
            record_.written.append(reinterpret_cast<const char*>(data),
                                   static_cast<std::size_t>(count));
        }
        return ok;
    }

private:
    PortRecord& record_;
    PosixSerialPort port_;
};

} // namespace tarvis::test
