/*
 * Runs one simulated modem behind a pseudo-terminal. start opens the terminal and points the link
 * path at it. readable feeds every byte the host wrote to the modem, and flush and writable move
 * the modem's output through pending_ to the terminal until it reports EAGAIN. unplug and plug
 * take the terminal away and bring it back behind the remembered link path, and portEvents reacts
 * to the host opening and closing the port. pending_ is cleared whenever the port is released, so
 * a later host never receives bytes queued for an earlier one.
 */
#include "sim/station.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qd470sim {

Station::Station(const ModemIdentity& identity, LogSink& log) : log_(log), modem_(identity, log) {}

Station::~Station() {
    // Only the link is removed here; this call does not close the terminal.
    stop();
}

bool Station::start(const std::string& linkPath, std::string& error) {
    if (!pty_.open(error))
        return false;
    if (!makeLink(linkPath, pty_.devicePath(), error))
        return false;
    // The path is kept so plug can recreate the same link after unplug, and linked_ tells stop
    // whether there is a link to remove.
    linkPath_ = linkPath;
    linked_ = true;
    return true;
}

void Station::stop() {
    if (linked_)
        removeLink(linkPath_, pty_.devicePath());
    // Reset after removal, so a second stop, as from unplug followed by the destructor, removes
    // nothing.
    linked_ = false;
}

bool Station::unplug() {
    if (!pty_.isOpen())
        return false;
    stop();
    pty_.close();
    pending_.clear();
    modem_.portReleased();
    log_.line("port unplugged");
    return true;
}

bool Station::plug(std::string& error) {
    if (pty_.isOpen()) {
        error = "the port is plugged in already";
        return false;
    }
    // Reuses the link path remembered from the last start. If start opened the terminal but failed
    // to make the link, the terminal is closed again so plugged() stays false.
    if (!start(linkPath_, error)) {
        pty_.close();
        return false;
    }
    log_.line("port plugged in: " + linkPath_ + " -> " + pty_.devicePath());
    return true;
}

void Station::readable() {
    std::uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
        if (n > 0) {
            // Updated before every chunk, so the modem always works at the host's current line
            // speed.
            modem_.setHostLineSpeed(pty_.hostBaud());
            modem_.fromHost({buf, static_cast<std::size_t>(n)});
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            log_.line(std::string("error: reading the terminal: ") + std::strerror(errno));
        // Reached on end of file, EAGAIN (everything read) or a logged error; only EINTR and
        // successful reads go round again.
        break;
    }
    // Flushed once after the whole read, so the modem's answers to all the chunks are sent
    // together.
    flush();
}

void Station::portEvents() {
    const PseudoTerminal::PortActivity activity = pty_.readWatch();
    for (int i = 0; i < activity.opened; ++i)
        log_.line("port opened by the host");
    for (int i = 0; i < activity.closed; ++i)
        log_.line("port closed by the host");
    if (activity.released) {
        pending_.clear();
        modem_.portReleased();
    }
}

void Station::flush() {
    // Taken even while unplugged, so the output is discarded rather than left in the modem.
    const Bytes out = modem_.takeOutput();
    // Without its port the modem talks to nobody.
    if (!pty_.isOpen())
        return;
    pending_.insert(pending_.end(), out.begin(), out.end());
    writable();
}

void Station::writable() {
    while (!pending_.empty()) {
        const ssize_t n = ::write(pty_.master(), pending_.data(), pending_.size());
        if (n > 0) {
            // A partial write drops only what went out, and the loop retries the rest.
            pending_.erase(pending_.begin(), pending_.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            log_.line(std::string("error: writing the terminal: ") + std::strerror(errno) +
                      "; dropped " + std::to_string(pending_.size()) + " bytes");
            pending_.clear();
        }
        // On EAGAIN the bytes stay in pending_, wantsWrite turns true, and a later writable call
        // sends them.
        break;
    }
}

} // namespace qd470sim
