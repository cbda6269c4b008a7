#pragma once
// The serial port through POSIX termios: real ports, USB adapters and pseudo-terminals.
#include "link/SerialPort.h"

#include <atomic>
#include <chrono>
#include <linux/serial.h>
#include <mutex>
#include <sys/types.h>

namespace tarvis {

class PosixSerialPort final : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    bool Open(const std::string& device) override;
    void Close() override;
    bool IsOpen() const override;
    std::string ErrorText() const override;
    bool Configure(int baud) override;
    void SetRts(bool on) override;
    void SetDtr(bool on) override;
    bool Cts() override;
    LineControl ReadLineControl() override;
    unsigned WaitEvent(int timeoutMs) override;
    unsigned TakeLineErrors() override;
    int InputQueueCount() override;
    int OutputQueueCount() override;
    int Read(std::uint8_t* buffer, int max) override;
    int Write(const std::uint8_t* data, int count) override;
    bool WritePriority(const std::uint8_t* data, int count) override;
    int WriteNow(const std::uint8_t* data, int count) override;

private:
    unsigned CountedLineErrors(bool take);
    void SetModemLine(int line, bool on);
    // True once the device has hung up or its name no longer leads to it; looked at by name at
    // most twice a second.
    bool CheckGone();
    // A read or write error that says the device is no longer there.
    void NoteError(int error);
    // Writes under the write lock, waiting out a full driver queue for at most a second; with
    // `holdLock` the lock is kept across that wait, else taken for each write call only.
    int WriteWithin(const std::uint8_t* data, int count, bool holdLock);

    int fd_ = -1;
    std::string error_;
    // The name it was opened by and the device it led to then.
    std::string device_;
    dev_t deviceNumber_ = 0;
    std::atomic<bool> gone_{false};
    std::chrono::steady_clock::time_point nameCheckedAt_{};
    // Serialises writes, so no chunk lands between the bytes of a priority command.
    std::mutex writeMutex_;
    // Line-error counters as last taken; pseudo-terminals have none.
    std::mutex errorMutex_;
    serial_icounter_struct taken_{};
    bool haveCounters_ = false;
    unsigned pendingErrors_ = 0;
};

} // namespace tarvis
