// How long typed text takes to reach the serial port: a transmit pane, the transmit pump on
// TxReady, the modem link's transmit thread and a real port (one end of a pseudo-terminal),
// the bytes read back at the other end.
// - CHAR mode: from a key to its character at the port.
// - WORD mode: from the key that releases a word (the first letter after its blank) to the
//   word's blank at the port, the whole word having gone.
// Prints the percentiles; the goal is under 30 ms at the 99th percentile with no key over
// 100 ms. The same keys are also timed to the return of the write() that handed the last of
// their bytes to the port's driver: what lies between that and the arrival is the kernel's
// and the reading thread's, not the program's.
//
//   tarvis-pump-bench [samples] [char|word]     (default 300 char)
#include "config/Settings.h"
#include "link/LinkStatus.h"
#include "link/ModemLink.h"
#include "link/TransmitPump.h"
#include "modes/TerminalState.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/Sound.h"
#include "platform/WindowMessage.h"
#include "terminal/PumpOnTyping.h"
#include "terminal/TextEntry.h"
#include "tests/e2e/RecordingPort.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int kGoalMs = 30;
constexpr int kStallMs = 100;
// The letters of each word in WORD mode, before its blank.
constexpr int kWordLetters = 3;

// Hands TxReady to the pump, as the main window does.
class TxReadyWindow final : public QObject {
public:
    tarvis::TransmitPump* pump = nullptr;
    bool event(QEvent* e) override {
        if (e->type() == static_cast<QEvent::Type>(tarvis::kTxReadyMessage)) {
            if (pump != nullptr) {
                pump->OnTxReady();
            }
            return true;
        }
        return QObject::event(e);
    }
};

// When the bytes written to the port reached each total: the return of the write() that handed
// them to the driver.
class WriteStamps {
public:
    void Add(int count) {
        const auto now = Steady::now();
        std::lock_guard lock(mutex_);
        total_ += count;
        writes_.emplace_back(total_, now);
    }
    // When the total first reached `count` bytes; the epoch when it has not yet.
    Steady::time_point WrittenAt(long count) {
        std::lock_guard lock(mutex_);
        for (const auto& [total, at] : writes_) {
            if (total >= count) {
                return at;
            }
        }
        return {};
    }

private:
    std::mutex mutex_;
    long total_ = 0;
    std::vector<std::pair<long, Steady::time_point>> writes_;
};

// Reads the far end of the port; stamps the arrival of each byte.
class PortWatcher {
public:
    PortWatcher(int fd, QObject* wake) : fd_(fd), wake_(wake) {
        thread_ = std::thread([this] { Run(); });
    }
    ~PortWatcher() {
        stop_ = true;
        thread_.join();
    }
    std::atomic<long> received{0};
    std::atomic<Steady::rep> lastArrival{0};

private:
    void Run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            unsigned char buffer[256];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                lastArrival = Steady::now().time_since_epoch().count();
                received += n;
                // Wakes the user-interface thread's wait.
                tarvis::PostWindowMessage(wake_, QEvent::User + 1);
            }
        }
    }
    int fd_;
    QObject* wake_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int samples = argc > 1 ? std::atoi(argv[1]) : 300;
    if (samples <= 0) {
        std::fprintf(stderr,
                     "tarvis-pump-bench: the number of samples must be a positive number\n");
        return 2;
    }
    const std::string modeName = argc > 2 ? argv[2] : "char";
    if (modeName != "char" && modeName != "word") {
        std::fprintf(stderr, "tarvis-pump-bench: the mode must be char or word\n");
        return 2;
    }
    const bool wordMode = modeName == "word";

    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("tarvis-pump-bench: openpty");
        return 1;
    }

    using namespace tarvis;
    Settings settings;
    settings.HighLightTextColor = QStringLiteral("Red");
    settings.TransmitTextColor = QStringLiteral("Blue");
    TerminalState terminal;
    terminal.OperatingMode = kModeMirvol;
    terminal.TextEntryMode = wordMode ? kTextEntryWord : kTextEntryChar;
    terminal.TxEnabled = true;
    LinkStatus status;
    status.linkEstablished = true;

    TxReadyWindow window;
    WriteStamps stamps;
    ModemLink link(ModemLink::Context{SystemClock(), QtEventPump(), nullptr,
                                      [&window] { PostWindowMessage(&window, kTxReadyMessage); },
                                      [&terminal] { return terminal.OperatingMode; }},
                   std::make_unique<tarvis::test::WatchedPort>(
                       [&stamps](const std::uint8_t*, int count) { stamps.Add(count); }));
    if (!link.OpenPort(name)) {
        std::fprintf(stderr, "tarvis-pump-bench: cannot open %s: %s\n", name,
                     link.Port().ErrorText().c_str());
        return 1;
    }
    ::close(slave);

    QTextEdit edit;
    TextEditTransmitPane pane(edit);
    ModemLinkPumpModem modem(link);
    TransmitPump pump(TransmitPump::Context{pane, modem, nullptr, terminal, status, settings,
                                            SystemClock(), QtEventPump(),
                                            [](int, const QString&) {}});
    TransmitKeyGuard guard(TransmitKeyGuard::Context{edit, pump, settings, SystemSound(), {}});
    PumpOnTyping typing(edit, pump, [&window] { PostWindowMessage(&window, kTxReadyMessage); });
    window.pump = &pump;
    PortWatcher watcher(master, &window);
    link.StartIoThreads();

    std::mt19937 random(1224);
    std::uniform_int_distribution<int> pause(0, 250);
    std::vector<double> latencies;
    latencies.reserve(static_cast<std::size_t>(samples));
    std::vector<double> toWrite;
    int lost = 0;
    auto type = [&edit](char letter) {
        const int key = letter == ' ' ? Qt::Key_Space : Qt::Key_A + (letter - 'a');
        const QString text = QString(QLatin1Char(letter));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &release);
    };
    // Waits until `count` bytes in all have reached the port, echoing each as the modem does;
    // false after 2 s without them.
    long echoed = 0;
    auto awaitPort = [&](long count, Steady::time_point since) {
        while (watcher.received < count && Steady::now() - since < std::chrono::seconds(2)) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        for (; echoed < watcher.received; ++echoed) {
            pump.InFlight().Echo('a');
        }
        return watcher.received >= count;
    };
    auto letterOf = [](int i) { return static_cast<char>('a' + i % 26); };
    if (wordMode) {
        // The first word waits in the pane for the letter that releases it.
        for (int k = 0; k < kWordLetters; ++k) {
            type(letterOf(k));
        }
        type(' ');
    }
    for (int i = 0; i < samples; ++i) {
        // Keys come at random moments against the transmit thread's 200 ms rhythm.
        Delay(SystemClock(), QtEventPump(), pause(random));
        const long before = watcher.received;
        const auto typed = Steady::now();
        type(letterOf(i + 1));
        // CHAR mode: that letter; WORD mode: the word it released, its blank last.
        const long expected = wordMode ? before + kWordLetters + 1 : before + 1;
        if (!awaitPort(expected, typed)) {
            ++lost;
            awaitPort(expected, Steady::now());
        } else {
            const auto arrived =
                Steady::time_point(Steady::duration(watcher.lastArrival.load()));
            latencies.push_back(
                std::chrono::duration<double, std::milli>(arrived - typed).count());
            toWrite.push_back(
                std::chrono::duration<double, std::milli>(stamps.WrittenAt(expected) - typed)
                    .count());
        }
        if (wordMode) {
            // The rest of the next word and its blank: none of it may go yet.
            for (int k = 1; k < kWordLetters; ++k) {
                type(letterOf(i + 1 + k));
            }
            type(' ');
        }
    }
    link.StopIoThreads();
    link.ClosePort();

    if (latencies.empty()) {
        std::fprintf(stderr, "tarvis-pump-bench: no typed character reached the port\n");
        return 1;
    }
    const double p99 = Percentile(latencies, 99);
    const double worst = *std::max_element(latencies.begin(), latencies.end());
    std::printf("key to port, %s mode, %zu samples (%d lost): p50 %.1f ms  p90 %.1f ms  "
                "p99 %.1f ms  max %.1f ms\n",
                wordMode ? "WORD" : "CHAR", latencies.size(), lost, Percentile(latencies, 50),
                Percentile(latencies, 90), p99, worst);
    const bool met = p99 < kGoalMs && worst <= kStallMs && lost == 0;
    std::printf("key to write(), same keys: p50 %.1f ms  p90 %.1f ms  p99 %.1f ms  max %.1f ms\n",
                Percentile(toWrite, 50), Percentile(toWrite, 90), Percentile(toWrite, 99),
                *std::max_element(toWrite.begin(), toWrite.end()));
    std::printf("goal p99 < %d ms, none over %d ms: %s\n", kGoalMs, kStallMs,
                met ? "met" : "missed");
    return met ? 0 : 1;
}
