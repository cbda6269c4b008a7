/*
 * Moves outgoing text to the modem, one pass per OnTxReady call: binary-transfer data first, then
 * a text file being sent, then the typing pane's first line. BytesInFlight counts the characters
 * handed to the modem. Echo takes them off again, and Pass sends nothing while the count is above
 * the mode's FlowLimit. Pane text goes one character at a time, or as the rest of the line in
 * Mirvol, and the sent part is recoloured. Three z characters in a row send the
 * end-of-transmission command. In PSK31 the sound card is keyed before text goes and unkeyed once
 * the pane and the PSK queue are empty.
 */
#include "link/TransmitPump.h"

#include "config/Jw_utils.h"
#include "config/Settings.h"
#include "link/LinkStatus.h"
#include "link/ModemLink.h"
#include "modes/TerminalState.h"
#include "platform/EventPump.h"
#include "tuning/SoundCardEngine.h"

#include <limits>

namespace tarvis {

namespace {

// Outside PSK31, AirBytes sends any byte equal to either prefix with the literal prefix in front
// of it.
constexpr std::uint8_t kLiteralPrefix = 0x81;
constexpr std::uint8_t kCommandPrefix = 0x80;
// Consecutive z characters that end a link (the disconnect text "ZZZZ").
constexpr int kZRun = 3;

// The characters the Baudot alphabet carries, echoed by the modem in AMTOR and Baudot RTTY.
bool IsBaudotCharacter(std::uint8_t c) {
    // The listed codes count, and so do digits and letters of either case.
    switch (c) {
    case 0x00:
    case 0x05:
    case 0x07:
    case 0x0A:
    case 0x0D:
    case 0x20:
    case 0x21:
    case 0x23:
    case 0x24:
    case 0x26:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2B:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x2F:
    case 0x3A:
    case 0x3D:
    case 0x3F:
        return true;
    default:
        return (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A);
    }
}

// A PTT delay setting, in units of 10 ms, as milliseconds: a value edited by hand beyond what
// an int holds of milliseconds, or below 0, is no wait.
int PttDelayMs(int units) {
    // The multiply is done in 64 bits so it cannot overflow. For example, 25 units gives 250 ms,
    // and 300000000 units gives 3000000000, which is above INT_MAX and so gives 0.
    const std::int64_t ms = std::int64_t{units} * 10;
    return ms < 0 || ms > std::numeric_limits<int>::max() ? 0 : static_cast<int>(ms);
}

// Clears a flag on every way out of a scope.
class FlagGuard {
public:
    // Setting the flag here and clearing it in the destructor lets busy_ fall even if Pass leaves
    // by an exception.
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

void BytesInFlight::Add(int count) {
    std::lock_guard lock(mutex_);
    count_ += count;
}

void BytesInFlight::Echo(std::uint8_t character) {
    std::lock_guard lock(mutex_);
    // With nothing counted, for instance after Reset, an echo leaves the count at zero. An echoed
    // prefix value takes two off the count.
    if (count_ > 0) {
        count_ -= (character == kCommandPrefix || character == kLiteralPrefix) ? 2 : 1;
    }
}

void BytesInFlight::Reset() {
    std::lock_guard lock(mutex_);
    count_ = 0;
}

int BytesInFlight::Count() {
    std::lock_guard lock(mutex_);
    return count_;
}

bool BytesInFlight::Above(int limit) {
    std::lock_guard lock(mutex_);
    // A negative limit means no limit. FlowLimit gives -1 for unlisted modes, so Above is always
    // false for them.
    return limit >= 0 && count_ > limit;
}

// Mirvol may have 500 counted characters unechoed, and the other listed modes 3. In AMTOR with 4
// in flight, Pass sends nothing until an echo brings the count to 3.
int FlowLimit(int mode) {
    switch (mode) {
    case kModeMirvol:
        return 500;
    case kModeAmtor:
    case kModePMode:
    case kModeBaudot:
    case kModeAscii:
        return 3;
    default:
        return -1;
    }
}

// Mirvol, PMode and ASCII count printable ASCII plus LF and CR. AMTOR and Baudot count the Baudot
// set. Any other mode, PSK31 included, counts nothing, so it never adds to the in-flight count.
bool IsCountedCharacter(int mode, std::uint8_t c) {
    switch (mode) {
    case kModeMirvol:
    case kModePMode:
    case kModeAscii:
        return c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E);
    case kModeAmtor:
    case kModeBaudot:
        return IsBaudotCharacter(c);
    default:
        return false;
    }
}

int CountedCharacters(int mode, const Bytes& output) {
    int n = 0;
    for (const char ch : output) {
        n += IsCountedCharacter(mode, static_cast<std::uint8_t>(ch)) ? 1 : 0;
    }
    return n;
}

// Characters above 0xFF become '?'. For example, "A" followed by 0x80 becomes 0x41 0x81 0x80
// outside PSK31, and 0x41 0x80 in PSK31.
Bytes AirBytes(int mode, const QString& text) {
    Bytes out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        const std::uint8_t b = ch.unicode() <= 0xFF ? static_cast<std::uint8_t>(ch.unicode()) : '?';
        if (mode != kModePsk31 && (b == kCommandPrefix || b == kLiteralPrefix)) {
            out.push_back(static_cast<char>(kLiteralPrefix));
        }
        out.push_back(static_cast<char>(b));
    }
    return out;
}

void ModemLinkPumpModem::SendText(const Bytes& text) {
    link_.SendText(text);
}
void ModemLinkPumpModem::SendCommand(const Bytes& command) {
    link_.SendCommand(command);
}
int ModemLinkPumpModem::PendingTransmitCount() {
    // A held link (its port gone, or the modem being set up again) takes nothing: the pane's
    // text stays where it is until the modem is back.
    return link_.TransmitHeld() ? std::numeric_limits<int>::max() : link_.PendingTransmitCount();
}
void ModemLinkPumpModem::SetWriteChunk(int count) {
    link_.SetWriteChunk(count);
}
int ModemLinkPumpModem::PskQueueLength() {
    return link_.PskQueueLength();
}
bool ModemLinkPumpModem::EscapeMode() {
    return link_.Framer().EscapeMode();
}
bool ModemLinkPumpModem::OutputHeld() {
    return link_.Framer().OutputHeld();
}
bool ModemLinkPumpModem::Cts() {
    return link_.Port().Cts();
}

TransmitPump::TransmitPump(Context context) : c_(std::move(context)) {}

// A call made while a pass is running is only recorded. Afterwards passWanted asks for another
// pass if pane text went out or a call was turned away, so that request is not lost.
void TransmitPump::OnTxReady() {
    if (busy_) {
        turnedAway_ = true;
        return;
    }
    releasedPaneText_ = false;
    turnedAway_ = false;
    {
        FlagGuard busy(busy_);
        Pass();
    }
    if ((releasedPaneText_ || turnedAway_) && passWanted) {
        passWanted();
    }
}

void TransmitPump::Pass() {
    // While a binary transfer waits for a reply, is holding, or is draining, nothing is sent.
    // drainWait_ stays set until a later pass sees the modem's queue empty.
    if (binary.awaitingReply || drainWait_ || (binary.holding && binary.holding())) {
        drainWait_ = c_.modem.PendingTransmitCount() != 0;
        return;
    }
    if (inFlight_.Above(FlowLimit(c_.terminal.OperatingMode))) {
        return;
    }
    if (binary.sendingData) {
        SendBinaryData();
        return;
    }
    if (textFile.sending) {
        SendTextFileCharacter();
        return;
    }
    SendPaneText();
}

// One data step goes at a time, and only into an empty modem queue.
void TransmitPump::SendBinaryData() {
    if (c_.modem.PendingTransmitCount() != 0 || (binary.finished && binary.finished()) ||
        !binary.dataStep) {
        return;
    }
    const Bytes data = binary.dataStep();
    inFlight_.Add(static_cast<int>(data.size()));
    c_.modem.SendText(data);
}

void TransmitPump::SendTextFileCharacter() {
    if (c_.modem.PendingTransmitCount() != 0 || !textFile.nextCharacter) {
        return;
    }
    const std::uint8_t character = textFile.nextCharacter();
    ++textFile.sentCount;
    ++textFile.sentDisplayCount;
    // The finished callback runs when the last character is taken, before that character is sent
    // below. sentDisplayCount is not reset here.
    if (textFile.sentCount >= textFile.fileSize) {
        textFile.sentCount = 0;
        textFile.sending = false;
        if (textFile.finished) {
            textFile.finished();
        }
    }
    const int mode = c_.terminal.OperatingMode;
    const Bytes output = AirBytes(mode, QString(QChar(character)));
    c_.modem.SendText(output);
    inFlight_.Add(CountedCharacters(mode, output));
}

void TransmitPump::SendPaneText() {
    int p0 = sentPosition_;

    // In escape mode the framer's output hold stops the pass. Otherwise a low CTS line does.
    if (c_.modem.EscapeMode() ? c_.modem.OutputHeld() : !c_.modem.Cts()) {
        return;
    }

    const bool mirvol = c_.terminal.OperatingMode == kModeMirvol;
    // Mirvol writes in chunks of 10 and allows up to 2 pending. Other modes use 1 and 1.
    // writeChunk_ keeps SetWriteChunk to changes only.
    const int chunk = mirvol ? 10 : 1;
    const int queueLimit = mirvol ? 2 : 1;
    if (c_.modem.PendingTransmitCount() > queueLimit) {
        c_.events.ProcessPendingEvents();
        return;
    }
    if (chunk != writeChunk_) {
        c_.modem.SetWriteChunk(chunk);
        writeChunk_ = chunk;
    }

    const Bytes output = c_.terminal.TxEnabled ? BuildOutput(p0) : Bytes();
    if (output.empty()) {
        return;
    }
    // The sound card is keyed before the end-of-line text or a character goes, so PSK31 text never
    // leaves an unkeyed transmitter.
    if (c_.terminal.OperatingMode == kModePsk31 && !pskTransmitting_) {
        KeySoundCard();
    }
    Output(output);
    CountZ(output);
    // p0 is the position before this pass, and BuildOutput sets it to 0 when it removes a finished
    // line. The first character (p0 0) is not coloured until the next pass. With p0 1 and
    // sentPosition_ now 2, colouring runs from 0 to 2, covering it.
    if (p0 != 0) {
        const int from = p0 == 1 ? 0 : p0;
        c_.pane.ColourRange(from, sentPosition_, ColorFromName(c_.settings.HighLightTextColor));
        c_.pane.CaretToEnd();
        c_.pane.SetTypingColour(ColorFromName(c_.settings.TransmitTextColor));
    }
    releasedPaneText_ = true;
}

void TransmitPump::Output(const Bytes& bytes) {
    c_.modem.SendText(bytes);
    inFlight_.Add(CountedCharacters(c_.terminal.OperatingMode, bytes));
}

// The run carries across passes, so "Z", "Z", "Z" sent one per pass trigger on the third. Once the
// run reaches three, later non-z bytes in the same output do not reset it.
void TransmitPump::CountZ(const Bytes& output) {
    for (const char ch : output) {
        if (ch == 'z' || ch == 'Z') {
            ++zCount_;
        } else if (zCount_ < kZRun) {
            zCount_ = 0;
        }
    }
    if (zCount_ >= kZRun) {
        zCount_ = 0;
        c_.modem.SendCommand(Command(kCmdEndOfTransmission));
    }
}

Bytes TransmitPump::BuildOutput(int& p0) {
    const int mode = c_.terminal.OperatingMode;
    const QString line = c_.pane.FirstLine();
    const bool lineBreak = c_.pane.HasLineBreak();
    // An empty first line resets the position, so a new line starts from its beginning.
    if (line.isEmpty()) {
        sentPosition_ = 0;
    }
    if (line.size() > sentPosition_) {
        // Mirvol sends the whole unsent rest of a finished line at once, and only while linked.
        if (mode == kModeMirvol && lineBreak) {
            if (!c_.link.linkEstablished) {
                return {};
            }
            const Bytes rest = AirBytes(mode, line.mid(sentPosition_));
            sentPosition_ = static_cast<int>(line.size());
            return rest;
        }
        bool mayGo = false;
        // Character entry sends at once. Word entry waits for a line break or a space with text
        // after it. Any other entry mode waits for the line break.
        switch (c_.terminal.TextEntryMode) {
        case kTextEntryChar:
            mayGo = true;
            break;
        case kTextEntryWord: {
            const auto space = line.indexOf(QLatin1Char(' '), sentPosition_);
            mayGo = lineBreak || (space >= 0 && space + 1 < line.size());
            break;
        }
        default:
            mayGo = lineBreak;
            break;
        }
        if (mayGo) {
            const bool arqMode = mode == kModeMirvol || mode == kModeAmtor || mode == kModePMode;
            // PSK31 waits while the engine still has more than one character to transmit. ARQ
            // modes wait for the link.
            const bool engineFull =
                mode == kModePsk31 && c_.engine != nullptr && c_.engine->GetTXCharsRemaining() > 1;
            if ((arqMode && !c_.link.linkEstablished) || engineFull) {
                return {};
            }
            const Bytes next = AirBytes(mode, line.mid(sentPosition_, 1));
            ++sentPosition_;
            return next;
        }
        // Baudot and ASCII text held back at the start of a line first starts the transmitter.
        if ((mode == kModeBaudot || mode == kModeAscii) && !c_.link.transmitting &&
            sentPosition_ == 0) {
            // The modem is told to start transmitting and wait for the text, as if it had
            // reported that it transmits.
            c_.link.transmitting = true;
            return Command(kCmdRttyWaitForText);
        }
        if (mode == kModePsk31 && !pskTransmitting_) {
            KeySoundCard();
        }
        return {};
    }
    // Only once the whole first line has gone and it ends in a break is the line removed and the
    // mode's end-of-line text returned.
    if (lineBreak) {
        c_.pane.DeleteFirstLine();
        c_.pane.CaretToEnd();
        sentPosition_ = 0;
        p0 = 0;
        // The sound card is keyed (and its flag set) by the caller before the end-of-line
        // text goes, so the flag never claims a transmitter that was not keyed.
        return c_.terminal.EndOfLineText;
    }
    // The sound card is unkeyed only when the pane line is empty, the PSK queue has drained and it
    // is still keyed.
    if (mode == kModePsk31 && c_.modem.PskQueueLength() == 0 && sentPosition_ == 0 &&
        pskTransmitting_) {
        UnkeySoundCard();
    }
    return {};
}

void TransmitPump::ShowTransmitState(const QString& text) {
    if (c_.setStatusPane) {
        c_.setStatusPane(2, text);
    }
}

// The order is: command, the TX indication, the PTT-on delay, then the engine starts.
// UnkeySoundCard reverses it: the engine stops before the PTT-off delay and the end command.
void TransmitPump::KeySoundCard() {
    c_.modem.SendCommand(Command(kCmdKeySoundCardTx));
    ShowTransmitState(QStringLiteral("TX"));
    Delay(c_.clock, c_.events, PttDelayMs(c_.settings.PSK31_PTTON));
    if (c_.engine != nullptr) {
        c_.engine->StartTX();
    }
    pskTransmitting_ = true;
}

void TransmitPump::UnkeySoundCard() {
    if (c_.engine != nullptr) {
        c_.engine->StopTX();
    }
    pskTransmitting_ = false;
    Delay(c_.clock, c_.events, PttDelayMs(c_.settings.PSK31_PTTOFF));
    c_.modem.SendCommand(Command(kCmdEndSoundCardTx));
    ShowTransmitState(QStringLiteral("RX"));
}

} // namespace tarvis
