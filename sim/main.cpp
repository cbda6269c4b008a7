// qd470sim: QD470 modems on pseudo-terminals, joined by a simulated HF channel, for training,
// demonstrations and tests of Tarvis without a radio. One loop serves every station's terminal,
// the control channel (standard input and/or unix sockets), the channel's timed work and the
// signals that end the program.
#include "sim/control.h"
#include "sim/device.h"
#include "sim/log.h"
#include "sim/options.h"
#include "sim/station.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qd470sim;

namespace {

// A control line may hold this many characters; the check runs after each character is appended,
// so the next character starts discarding the line up to its newline, and the line earns one error
// answer.
constexpr std::size_t kMaxControlLine = 65536;
// Monotonic milliseconds, unaffected by changes to the wall clock. The channel is given this
// function as its clock and pollTimeout subtracts from it, so both work on one time base.
std::int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One source of control lines and the place its answers go.
struct ControlClient {
    // For standard input `in` and `out` are different descriptors; for a socket both hold the same
    // accepted descriptor, so closing `in` alone in the destructor closes it once.
    int in = -1;
    int out = -1;
    bool socket = false; // a socket is closed when done; standard input and output are not
    // Bytes of the current line not yet ended by a newline.
    std::string received;
    // Answers not yet written; they can build up while a socket peer is not reading.
    std::string replies;
    bool discarding = false; // inside a line that was too long, until its end
    // Set at end of input or on a write error; the client is then kept only until its replies are
    // gone (see dropFinishedClients).
    bool closed = false;
    std::size_t station = 0; // the station its lines address unless they name one

    ~ControlClient() {
        if (socket && in >= 0)
            ::close(in);
    }
};

// Only a terminal, pipe or socket counts, so a regular file or /dev/null on standard input is not
// read as commands; a failing fstat (for example a closed descriptor) also counts as none.
bool stdinCarriesControl() {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) != 0)
        return false;
    return ::isatty(STDIN_FILENO) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

// A control socket and the station its clients address.
struct Listener {
    int fd = -1;
    std::string path;
    // Index into stations_ that clients accepted on this socket address by default.
    std::size_t station = 0;
};

// Implements PortSwitch so that runControl, which is handed `this`, can unplug and plug a
// station's port.
class Simulator : public PortSwitch {
public:
    Simulator(const Options& options, FileLog& log)
        : options_(options), log_(log), channel_(log, steadyMillis, options.timing) {
        // One Station per StationOptions, in order, so index i of stations_ matches index i of
        // options.stations; every modem is attached to the one shared channel.
        for (const StationOptions& st : options.stations) {
            stations_.push_back(std::make_unique<Station>(st.identity, log));
            channel_.attach(stations_.back()->modem());
        }
    }

    ~Simulator() {
        for (const Listener& l : listeners_) {
            ::close(l.fd);
            ::unlink(l.path.c_str());
        }
        if (signals_ >= 0)
            ::close(signals_);
    }

    // Signals are blocked and watched before any station starts, so a SIGINT that arrives during
    // start-up waits on the descriptor and ends the loop in its first round.
    int run() {
        std::string error;
        bool ok = setUpSignals(error) && setUpControl(error);
        for (std::size_t i = 0; ok && i < stations_.size(); ++i)
            ok = stations_[i]->start(options_.stations[i].link, error);
        if (!ok) {
            std::fprintf(stderr, "qd470sim: %s\n", error.c_str());
            return kExitFailure;
        }
        // With one station the line reads "qd470sim ready: LINK -> DEVICE"; with more, each line
        // carries "station N " with N counted from 1.
        for (std::size_t i = 0; i < stations_.size(); ++i)
            log_.line("qd470sim ready: " +
                      (stations_.size() > 1 ? "station " + std::to_string(i + 1) + " " : "") +
                      stations_[i]->linkPath() + " -> " + stations_[i]->devicePath());
        const std::string reason = loop();
        // Answers still queued, such as the "ok" to a quit, get one more attempt before the
        // stations stop.
        for (auto& c : clients_)
            sendReplies(*c);
        for (auto& s : stations_)
            s->stop();
        log_.line("qd470sim stopped: " + reason);
        return kExitOk;
    }

private:
    bool setUpSignals(std::string& error) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        // Blocked so that they arrive only through the descriptor, in the loop.
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        // Non-blocking, so the read in signalReason cannot stall the loop.
        signals_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
        if (signals_ < 0) {
            error = std::string("cannot watch signals: ") + std::strerror(errno);
            return false;
        }
        // A control client that goes away must not end the program, nor a read of a terminal
        // the simulator was put in the background of.
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGTTIN, SIG_IGN);
        std::signal(SIGTTOU, SIG_IGN);
        return true;
    }

    bool listen(const std::string& path, std::size_t station, std::string& error) {
        const int fd = listenUnixSocket(path, error);
        if (fd < 0)
            return false;
        listeners_.push_back({fd, path, station});
        return true;
    }

    bool setUpControl(std::string& error) {
        // The common socket addresses station index 0; each station's own socket addresses that
        // station's index.
        if (!options_.control.empty() && !listen(options_.control, 0, error))
            return false;
        for (std::size_t i = 0; i < options_.stations.size(); ++i)
            if (!options_.stations[i].control.empty() &&
                !listen(options_.stations[i].control, i, error))
                return false;
        if (options_.controlStdin && stdinCarriesControl()) {
            auto c = std::make_unique<ControlClient>();
            c->in = STDIN_FILENO;
            c->out = STDOUT_FILENO;
            clients_.push_back(std::move(c));
        }
        return true;
    }

    // Milliseconds until the channel has something to do; -1 for nothing.
    int pollTimeout() const {
        const auto due = channel_.nextDue();
        if (!due)
            return -1;
        // A due time already past gives 0, so poll returns at once; one far ahead is capped at 60
        // s, after which the loop simply recomputes. For example, work due in 150 ms gives 150.
        return static_cast<int>(std::clamp<std::int64_t>(*due - steadyMillis(), 0, 60000));
    }

    void flushAll() {
        for (auto& s : stations_)
            s->flush();
    }

    // Runs until quit or a signal; returns why it ended.
    std::string loop() {
        // The descriptor set is rebuilt every round because wantsWrite, the clients and their
        // closed state change between rounds.
        for (;;) {
            // Slots: signals, each station's terminal and watch, the sockets, the clients.
            std::vector<pollfd> fds;
            fds.push_back({signals_, POLLIN, 0});
            for (const auto& s : stations_) {
                // POLLOUT is asked for only while the station has output waiting; otherwise a
                // writable terminal would wake poll at once every round.
                fds.push_back(
                    {s->fd(), static_cast<short>(POLLIN | (s->wantsWrite() ? POLLOUT : 0)), 0});
                fds.push_back({s->watchFd(), POLLIN, 0});
            }
            for (const Listener& l : listeners_)
                fds.push_back({l.fd, POLLIN, 0});
            const std::size_t firstClient = fds.size();
            for (const auto& c : clients_) {
                // A closed client keeps its slot so the indexes below line up and a socket can
                // still drain its replies. The standard-input client never asks for POLLOUT,
                // because its slot watches standard input and not standard output.
                const short events = static_cast<short>(
                    (c->closed ? 0 : POLLIN) | (c->socket && !c->replies.empty() ? POLLOUT : 0));
                fds.push_back({c->in, events, 0});
            }
            if (::poll(fds.data(), fds.size(), pollTimeout()) < 0) {
                // An interrupted poll starts the round over with a freshly built set.
                if (errno == EINTR)
                    continue;
                return std::string("poll failed: ") + std::strerror(errno);
            }
            // A signal ends the loop before any other event of the same round is handled.
            if (fds[0].revents & POLLIN)
                return signalReason();
            for (std::size_t i = 0; i < stations_.size(); ++i) {
                Station& s = *stations_[i];
                // Station i has slot 1 + 2i for its terminal and 2 + 2i for its watch; with two
                // stations these are 1, 2, 3 and 4.
                const pollfd& port = fds[1 + 2 * i];
                if (port.revents & POLLOUT)
                    s.writable();
                if (port.revents & POLLIN)
                    s.readable();
                if (fds[2 + 2 * i].revents & POLLIN)
                    s.portEvents();
            }
            // The channel's timed work runs after the stations have taken in this round's input,
            // and the stations are flushed after it, so what both produced goes out in the same
            // round.
            channel_.advance();
            flushAll();
            // Only the clients that were polled; one accepted now waits for the next round.
            const std::size_t polled = fds.size() - firstClient;
            // Listener slots sit just before firstClient. With two stations and one listener, slot
            // 0 is the signals, 1 to 4 the stations and 5 the listener, so firstClient is 6 and
            // listener 0 is found at 6 - 1 + 0 = 5.
            for (std::size_t i = 0; i < listeners_.size(); ++i)
                if (fds[firstClient - listeners_.size() + i].revents & POLLIN)
                    accept(listeners_[i]);
            // Once a quit has run, the remaining clients' input is left unread.
            for (std::size_t i = 0; i < polled && !quit_; ++i) {
                ControlClient& c = *clients_[i];
                // A hang-up or error goes through readControl too, whose read then returns 0 or
                // fails and marks the client closed.
                if (fds[firstClient + i].revents & (POLLIN | POLLHUP | POLLERR))
                    readControl(c);
                if (fds[firstClient + i].revents & POLLOUT)
                    sendReplies(c);
            }
            // The loop returns before dropping clients, so run can still send the quit's answer.
            if (quit_)
                return "quit";
            dropFinishedClients();
        }
    }

    // One signalfd record is read; a short or failed read still ends the program, reported only as
    // "signal". For SIGINT, sigabbrev_np gives "INT" and the reason is "SIGINT"; a signal it has
    // no name for is reported by its number.
    std::string signalReason() {
        signalfd_siginfo info{};
        if (::read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
            return "signal";
        const char* name = sigabbrev_np(static_cast<int>(info.ssi_signo));
        return std::string("SIG") + (name ? name : std::to_string(info.ssi_signo).c_str());
    }

    void accept(const Listener& listener) {
        // A non-blocking socket keeps sendReplies from stalling the loop; a failed accept, such as
        // for a peer already gone, is ignored.
        const int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto c = std::make_unique<ControlClient>();
        c->station = listener.station;
        c->in = fd;
        c->out = fd;
        c->socket = true;
        clients_.push_back(std::move(c));
    }

    void readControl(ControlClient& c) {
        char buf[4096];
        // One read of at most 4096 bytes per round; whatever is left is reported again by the next
        // poll.
        const ssize_t n = ::read(c.in, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        // End of input or any other read error: reading stops, but answers already queued still go
        // out.
        if (n <= 0) {
            // The other end is done; it no longer says anything, but the program goes on.
            c.closed = true;
            return;
        }
        // A line may span several reads: its bytes wait in `received` until the newline arrives.
        // One read can also hold several lines, each run in turn.
        for (ssize_t i = 0; i < n; ++i) {
            const char ch = buf[i];
            if (ch == '\n') {
                if (!c.discarding)
                    runLine(c, c.received);
                c.received.clear();
                c.discarding = false;
            } else if (!c.discarding) {
                c.received += ch;
                if (c.received.size() > kMaxControlLine) {
                    c.received.clear();
                    c.discarding = true;
                    c.replies += "error: line longer than " + std::to_string(kMaxControlLine) +
                                 " characters, ignored\n";
                }
            }
        }
        // Answers go out at once; whatever a socket cannot take yet waits for POLLOUT.
        sendReplies(c);
    }

    void runLine(ControlClient& c, const std::string& line) {
        // Blank or whitespace-only lines get no answer and no log entry. The trimming applies only
        // to that check and to the log; runControl receives the line as read, including a trailing
        // '\r'.
        const auto last = line.find_last_not_of("\r\n \t");
        if (last == std::string::npos)
            return;
        log_.line("control: " + line.substr(0, last + 1));
        // c.station is the station the line addresses unless it names one itself.
        const ControlReply reply = runControl(channel_, c.station, line, this);
        // Bytes the command queued for the host are pushed out before its answer is queued, and so
        // before any later command runs.
        flushAll();
        // Every command gets exactly one answer line.
        c.replies += reply.text + "\n";
        if (reply.quit)
            quit_ = true;
    }

    bool unplug(std::size_t station, std::string& error) override {
        // The station reports whether it was plugged in; unplugging twice gives an error answer
        // instead of a second hang-up.
        if (!stations_[station]->unplug()) {
            error = "the port is unplugged already";
            return false;
        }
        return true;
    }

    bool plug(std::size_t station, std::string& device, std::string& error) override {
        if (!stations_[station]->plug(error))
            return false;
        // Answers with the path of the new terminal's device, which replaces the old one behind
        // the same link.
        device = stations_[station]->devicePath();
        return true;
    }

    // Writes until the queue is empty. EAGAIN, or a write of 0 bytes, leaves the rest for a later
    // round. Any other error drops the queue and closes the client. MSG_NOSIGNAL and the ignored
    // SIGPIPE keep a vanished peer from ending the program.
    void sendReplies(ControlClient& c) {
        while (!c.replies.empty()) {
            const ssize_t n = c.socket ? ::send(c.out, c.replies.data(), c.replies.size(),
                                                MSG_NOSIGNAL | MSG_DONTWAIT)
                                       : ::write(c.out, c.replies.data(), c.replies.size());
            if (n > 0) {
                c.replies.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                // Nobody reads the answers any more.
                c.replies.clear();
                c.closed = true;
            }
            return;
        }
    }

    // A closed client with answers still queued is kept; removing one runs its destructor, which
    // closes a socket but never standard input.
    void dropFinishedClients() {
        std::erase_if(clients_, [](const std::unique_ptr<ControlClient>& c) {
            return c->closed && c->replies.empty();
        });
    }

    // A reference: the Options must outlive the Simulator, as main's `parsed` does.
    const Options& options_;
    FileLog& log_;
    // Declared after log_ and constructed from it. Members are destroyed in reverse order, so
    // stations_ goes before the channel its modems are attached to.
    Channel channel_;
    std::vector<std::unique_ptr<Station>> stations_;
    std::vector<Listener> listeners_;
    int signals_ = -1;
    std::vector<std::unique_ptr<ControlClient>> clients_;
    bool quit_ = false;
};

} // namespace

// Help and usage errors are handled before any log or terminal is set up; the log is opened before
// the Simulator because the channel and the stations receive it at construction.
int main(int argc, char** argv) {
    // Views into argv, which live as long as the program; the program name is skipped.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ParsedOptions parsed = parseOptions(args);
    switch (parsed.outcome) {
    case ParsedOptions::Outcome::Help:
        std::fputs(usageText().data(), stdout);
        return kExitOk;
    case ParsedOptions::Outcome::Error:
        std::fprintf(stderr, "qd470sim: %s\nTry 'qd470sim --help' for more information.\n",
                     parsed.error.c_str());
        return kExitUsage;
    case ParsedOptions::Outcome::Run:
        break;
    }
    FileLog log;
    std::string error;
    if (!log.open(parsed.options.log, error)) {
        std::fprintf(stderr, "qd470sim: %s\n", error.c_str());
        return kExitFailure;
    }
    Simulator simulator(parsed.options, log);
    return simulator.run();
}
