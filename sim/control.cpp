/*
 * Parses and carries out control lines. Each line is split into blank-separated words, the first
 * word chooses the command, and the reply is one line that begins "ok" or "error: ", with quit set
 * only by the quit command. The channel-wide runControl strips an optional "station N" prefix and
 * handles the commands that touch the air or the ports. It hands every other line, as typed after
 * the prefix, to the per-modem runControl. Arguments are checked before the modem or channel is
 * asked to act.
 */
#include "sim/control.h"

#include <fstream>
#include <vector>

namespace qd470sim {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits on spaces, tabs, CR and LF; runs of blanks count as one separator and outer blanks give
// no empty words, so "  a  b " yields "a" and "b". The views point into line, which must outlive
// them.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Both reply helpers leave quit false; only the quit command ends the session.
ControlReply error(std::string text) {
    return {"error: " + text, false};
}

ControlReply sent(const Bytes& bytes) {
    return {"ok sent " + hexBytes(bytes), false};
}

// Hexadecimal bytes from `args`, or an error naming the first that is not one.
std::optional<Bytes> hexArguments(std::span<const std::string_view> args, std::string& bad) {
    Bytes out;
    for (const std::string_view a : args) {
        const auto b = parseHexByte(a);
        if (!b) {
            // The offending word is kept for the caller's message, and the partly filled out is
            // dropped.
            bad = a;
            return std::nullopt;
        }
        out.push_back(*b);
    }
    return out;
}

// Expects exactly the command and one word, in lower case: "silent On" and "silent on now" both
// give nothing.
std::optional<bool> onOffArgument(const std::vector<std::string_view>& w) {
    if (w.size() != 2)
        return std::nullopt;
    if (w[1] == "on")
        return true;
    if (w[1] == "off")
        return false;
    return std::nullopt;
}

} // namespace

// The text itself starts with "ok", so help answers like every other command.
std::string_view controlHelp() {
    return "ok commands: [station N] send HEX... | status CODE [PAYLOAD...] | text STRING | "
           "silent on|off | escape on|off | xon | xoff | state | settings | air | lose | "
           "quality 0..100 | air-rate MODE|all CPS | unplug | plug | "
           "fax send|receive [fail] [SIZE] | "
           "download [success|fail|erase-fail|no-verdict] | image PATH | help | quit";
}

ControlReply runControl(Modem& modem, std::string_view line) {
    // Only trailing blanks are trimmed here; leading ones are skipped by words, and text and image
    // find their start by searching for the command word.
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    const auto w = words(line);
    if (w.empty())
        return {};
    const std::string_view cmd = w[0];
    // The span is empty when the command stands alone; send and status reject that below.
    const std::span<const std::string_view> args(w.data() + 1, w.size() - 1);

    if (cmd == "send" || cmd == "status") {
        if (args.empty())
            return error(cmd == "send" ? "send needs at least one hexadecimal byte"
                                       : "status needs a status code");
        std::string bad;
        const auto bytes = hexArguments(args, bad);
        if (!bytes)
            return error("'" + bad + "' is not a hexadecimal byte (00 to FF)");
        if (cmd == "send")
            return sent(modem.sendRaw(*bytes));
        // The first byte is the status code and the rest its payload, so "status 41 01 02" sends
        // code 41 with payload 01 02.
        return sent(modem.sendStatus(bytes->front(), Bytes(bytes->begin() + 1, bytes->end())));
    }
    if (cmd == "text") {
        // Everything after "text " is the text, blanks included.
        const std::size_t start = line.find(cmd) + cmd.size() + 1;
        // After the trim, "text " is the same as "text": start is 5 and the line is 4 long, so a
        // missing string is refused.
        if (start >= line.size())
            return error("text needs a string");
        std::string why;
        // A string unescape rejects comes back with its reason in why.
        const auto bytes = unescape(line.substr(start), why);
        if (!bytes)
            return error(why);
        return sent(modem.sendText(*bytes));
    }
    if (cmd == "silent" || cmd == "escape") {
        const auto on = onOffArgument(w);
        if (!on)
            return error(std::string(cmd) + " needs on or off");
        if (cmd == "silent")
            modem.setSilent(*on);
        else
            modem.setEscapeMode(*on);
        return {"ok " + std::string(cmd) + (*on ? " on" : " off"), false};
    }
    if (cmd == "xon" || cmd == "xoff") {
        // sendFlow gives nothing outside escape mode, and otherwise the bytes it sent.
        const auto bytes = modem.sendFlow(cmd == "xon");
        if (!bytes)
            return error(std::string(cmd) +
                         " needs escape mode (hardware 800A or 800B after the identification, "
                         "or 'escape on'); outside it the byte would be data");
        return sent(*bytes);
    }
    if (cmd == "download") {
        // With one extra word the outcome is set before the state is reported; with none the state
        // is only reported.
        if (w.size() == 2) {
            const auto outcome = parseDownloadOutcome(w[1]);
            if (!outcome)
                return error("download needs success, fail, erase-fail or no-verdict");
            modem.download().setOutcome(*outcome);
        } else if (w.size() > 2) {
            return error("download takes at most one word");
        }
        return {"ok download " + modem.download().stateLine() +
                    " speed-errors=" + std::to_string(modem.speedErrors()),
                false};
    }
    if (cmd == "image") {
        // Everything after "image " is the path, blanks included.
        const std::size_t start = line.find(cmd) + cmd.size() + 1;
        if (start >= line.size())
            return error("image needs a file to write the last firmware image to");
        const std::string path(line.substr(start));
        const Bytes& image = modem.download().image();
        // trunc empties an existing file, and an empty image still leaves a zero-length file.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        file.close();
        // Checked after close, so a failed open, write or flush all end in the same error.
        if (!file)
            return error("cannot write " + path);
        return {"ok image " + std::to_string(image.size()) + " bytes written to " + path, false};
    }
    if (cmd == "state")
        return {"ok " + modem.stateLine(), false};
    if (cmd == "settings")
        return {"ok " + modem.settingsLine(), false};
    if (cmd == "help")
        return {std::string(controlHelp()), false};
    if (cmd == "quit")
        return {"ok bye", true};
    return error("unknown command '" + std::string(cmd) + "' (try 'help')");
}

namespace {

// At most nine digits, so the value stays below 1,000,000,000 and fits even a 32-bit long; signs,
// blanks and "0x" are refused.
std::optional<long> parseNumber(std::string_view text) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

ControlReply runControl(Channel& channel, std::size_t defaultStation, std::string_view line,
                        PortSwitch* ports) {
    // Both ends are trimmed here, so a line handed on whole carries no outer blanks.
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    std::size_t station = defaultStation;
    auto w = words(line);
    if (!w.empty() && w[0] == "station") {
        const auto n = w.size() > 1 ? parseNumber(w[1]) : std::nullopt;
        // The number counts from 1 and must name an attached station; a missing or non-numeric
        // number, or "station 0", refuses the whole line.
        if (!n || *n < 1 || static_cast<std::size_t>(*n) > channel.stationCount())
            return error("station needs a number from 1 to " +
                         std::to_string(channel.stationCount()) + " and a command");
        // Example: "station 2 lose" selects index 1, and the line becomes " lose".
        station = static_cast<std::size_t>(*n - 1);
        // The rest of the line, as typed, after the station number.
        line.remove_prefix(line.find(w[1]) + w[1].size());
        w = words(line);
        if (w.empty())
            return error("station " + std::to_string(*n) + " needs a command");
    }
    // A blank line gets an empty reply.
    if (w.empty())
        return {};
    const std::string_view cmd = w[0];
    std::string why;
    if (cmd == "air")
        return {"ok " + channel.airLine(station), false};
    if (cmd == "lose") {
        if (!channel.loseLink(station, why))
            return error(why);
        return {"ok link lost", false};
    }
    // Without a PortSwitch these two words fall through to the per-modem commands, which answer
    // them as unknown.
    if ((cmd == "unplug" || cmd == "plug") && ports != nullptr) {
        if (cmd == "unplug") {
            if (!ports->unplug(station, why))
                return error(why);
            // Switched off, the modem drops its link; the other end loses it.
            channel.powerOff(station);
            return {"ok unplugged", false};
        }
        std::string device;
        if (!ports->plug(station, device, why))
            return error(why);
        return {"ok plugged " + device, false};
    }
    if (cmd == "quality") {
        // Exactly one number. parseNumber takes digits only, so only the upper bound needs
        // checking.
        const auto q = w.size() == 2 ? parseNumber(w[1]) : std::nullopt;
        if (!q || *q > 100)
            return error("quality needs a number from 0 to 100");
        if (!channel.setQuality(station, static_cast<int>(*q), why))
            return error(why);
        return {"ok quality " + std::to_string(*q), false};
    }
    if (cmd == "air-rate") {
        const auto cps = w.size() == 3 ? parseNumber(w[2]) : std::nullopt;
        // A word parseAirMode cannot name is accepted only as "all", which leaves mode empty and
        // sets every mode: "air-rate all 30" gives 30 characters a second everywhere.
        const auto mode = w.size() == 3 ? parseAirMode(w[1]) : std::nullopt;
        if (!cps || *cps < 1 || (!mode && w[1] != "all"))
            return error("air-rate needs MIRVOL, AMTOR, P-Mode, Baudot, ASCII or all, and "
                         "characters a second from 1");
        channel.setRate(mode, static_cast<double>(*cps));
        return {"ok air-rate " + std::string(w[1]) + " " + std::to_string(*cps), false};
    }
    if (cmd == "fax") {
        // Word order is fax, send or receive, optional fail, optional size: "fax receive fail
        // 4096" has the size at index 3, and "fax send" uses 8192 bytes.
        const bool fail = w.size() > 2 && w[2] == "fail";
        const std::size_t sizeAt = fail ? 3 : 2;
        const auto size = w.size() > sizeAt ? parseNumber(w[sizeAt]) : std::optional<long>(8192);
        if (w.size() < 2 || (w[1] != "send" && w[1] != "receive") || w.size() > sizeAt + 1 ||
            !size || *size < 2 || *size > 0xFFFFFFFFL)
            return error("fax needs send or receive, then fail and a size from 2 bytes as wanted");
        if (!channel.playFax(station, w[1] == "send", fail, static_cast<std::uint32_t>(*size),
                             why))
            return error(why);
        return {"ok fax " + std::string(w[1]) + " " + std::to_string(*size) +
                    (fail ? " fail" : ""),
                false};
    }
    // Every other command, settings included, goes to the chosen station's modem with the line as
    // it stands after any station prefix.
    return runControl(channel.modem(station), line);
}

} // namespace qd470sim
