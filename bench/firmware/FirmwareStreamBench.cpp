// How busy the firmware loader keeps the line: a 200 kB image streamed through a port that
// sends at 57600 baud as a real UART does (its output queue empties at the line rate, on the
// machine's clock), against the time the bytes need on the line. The modem's side answers the
// exchange at once, so only the streaming is measured.
#include "firmware/FirmwareLoader.h"
#include "link/SerialPort.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <deque>
#include <utility>

using namespace tarvis;
using Steady = std::chrono::steady_clock;

namespace {

// Measures how close the firmware loader comes to the line rate: a generated S-record image goes
// through FirmwareLoader over PacedPort, with Answers scripting the dialogs and Timing stamping
// the start and end. PacedPort prices each byte at ten bit times (start, eight data, stop): at
// 57600 baud, 10/57600 ≈ 173.6 µs. It answers the loader's commands through Heard and counts image
// bytes in received. main checks that count and the loader's end code before printing the share of
// the line rate.
constexpr double kSecondsPerByte = 10.0 / kDownloadBaud;

// A UART at 57600 baud: what is written leaves at the line rate; answers to the download
// commands come back at once.
class PacedPort final : public SerialPort {
public:
    bool Open(const std::string&) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    std::string ErrorText() const override { return {}; }
    bool Configure(int) override { return true; }
    void SetRts(bool) override {}
    void SetDtr(bool) override {}
    bool Cts() override { return true; }
    LineControl ReadLineControl() override { return {}; }
    unsigned WaitEvent(int) override {
        return incoming_.empty() ? kPortEventNone : kPortEventCharReceived;
    }
    unsigned TakeLineErrors() override { return 0; }
    int InputQueueCount() override { return static_cast<int>(incoming_.size()); }
    // Bytes still on the line, from the time left until busyUntil_, rounded up with the +1: 1 ms
    // left gives 1e-3/1.736e-4 ≈ 5.76, reported as 6; an idle line reports 0.
    int OutputQueueCount() override {
        const double left = std::chrono::duration<double>(busyUntil_ - Steady::now()).count();
        return left > 0 ? static_cast<int>(left / kSecondsPerByte) + 1 : 0;
    }
    int Read(std::uint8_t* buffer, int max) override {
        int n = 0;
        while (n < max && !incoming_.empty()) {
            buffer[n++] = incoming_.front();
            incoming_.pop_front();
        }
        return n;
    }
    // Starts from the later of now and busyUntil_, so back-to-back writes queue behind each other
    // while a write to an idle line starts now: 576 bytes hold it busy for 0.1 s.
    int Write(const std::uint8_t* data, int count) override {
        const auto now = Steady::now();
        busyUntil_ =
            std::max(busyUntil_, now) + std::chrono::duration_cast<Steady::duration>(
                                            std::chrono::duration<double>(count * kSecondsPerByte));
        for (int i = 0; i < count; ++i) {
            Heard(data[i]);
        }
        return count;
    }
    bool WritePriority(const std::uint8_t* data, int count) override {
        return Write(data, count) == count;
    }

    // imageSize must be set before the loader runs, or receiving never ends; received counts image
    // bytes and is checked against the size after Run.
    std::size_t imageSize = 0;
    std::size_t received = 0;

private:
    // While receiving, every byte counts toward imageSize whatever its value, and the last one
    // queues a three-byte reply. Otherwise 0x80 is dropped, 0x6A, 0x0F and 0x84 are echoed back,
    // and 0x00 or 0x01 is echoed and starts receiving.
    void Heard(std::uint8_t b) {
        if (receiving_) {
            if (++received == imageSize) {
                receiving_ = false;
                incoming_.insert(incoming_.end(), {0x02, 0x80, 0x0A});
            }
            return;
        }
        if (b == 0x80) {
            return;
        }
        if (b == 0x6A || b == 0x0F || b == 0x84) {
            incoming_.push_back(b);
        } else if (b == 0x00 || b == 0x01) {
            incoming_.push_back(b);
            receiving_ = true;
        }
    }
    bool open_ = false;
    bool receiving_ = false;
    std::deque<std::uint8_t> incoming_;
    Steady::time_point busyUntil_ = Steady::now();
};

class Answers final : public Dialogs {
public:
    QString file;
    // Yes/No questions get No; every other box gets Ok.
    BoxAnswer MessageBox(const QString&, const QString&, BoxButtons buttons, BoxIcon) override {
        return buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
    int ExecModal(QDialog&) override { return QDialog::Rejected; }
    // std::exchange clears file, so the path is handed out only once and any later request gets an
    // empty name.
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return std::exchange(file, QString());
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool PrintSetup(QWidget*, QPrinter&) override { return false; }
};

class Timing final : public LoaderView {
public:
    void ShowPanel(const QString&, int) override {}
    // Each progress report moves end, so end ends up at the last report; start is taken when the
    // busy cursor goes on.
    void SetProgress(int) override { end = Steady::now(); }
    void ShowSuccess() override {}
    void HidePanel() override {}
    void SetBusyCursor(bool busy) override {
        if (busy) {
            start = Steady::now();
        }
    }
    Steady::time_point start;
    Steady::time_point end;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0.
    const int size = argc > 1 ? std::atoi(argv[1]) : 200 * 1024;
    QTemporaryDir dir;
    const QString path = dir.path() + "/bench.s28";
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            return 1;
        }
        QByteArray image;
        // Repeats one record line until the image reaches size, then truncates to exactly size
        // bytes, so the last line may be cut short.
        while (image.size() < size) {
            image += "S2140000000102030405060708090A0B0C0D0E0F1011D6\r\n";
        }
        image.truncate(size);
        f.write(image);
    }
    PacedPort port;
    port.Open("paced");
    port.imageSize = static_cast<std::size_t>(size);
    Answers dialogs;
    dialogs.file = path;
    Timing view;
    // Stays -1 unless the loader reports an end code; 0 together with every byte heard counts as a
    // successful download.
    int ended = -1;
    FirmwareLoader loader(LoaderContext{port, SystemClock(), QtEventPump(), dialogs, view, nullptr,
                                        true, [] {}, [] {}, [&](int code) { ended = code; },
                                        LoaderLimits{}});
    loader.Run();
    const double streamed = std::chrono::duration<double>(view.end - view.start).count();
    // For 204800 bytes the line needs 204800 × 173.6 µs ≈ 35.6 s; a 40 s stream prints 89%.
    const double line = size * kSecondsPerByte;
    std::printf(
        "firmware stream: %d bytes in %.2f s; at 57600 baud the line needs %.2f s: "
        "%.0f%% of the line rate (goal: at least 80%%)%s\n",
        size, streamed, line, 100.0 * line / streamed,
        ended == 0 && port.received == static_cast<std::size_t>(size) ? "" : " - DOWNLOAD FAILED");
    return 0;
}
