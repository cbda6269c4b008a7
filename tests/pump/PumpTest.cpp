/*
 * Tests the transmit pump through PumpStation, a fixture that holds the transmit pane, modem,
 * link, terminal, settings, clock, engine and event pump. Text is typed into the pane, and Run(n)
 * runs n pump passes and returns the bytes that reach the modem in them. A table checks, for each
 * mode, entry style, TX switch and link state, exactly which bytes go out and what stays in the
 * pane. The other tests cover the in-flight echo count and flow limits, the modem queue and line
 * checks, PSK31 keying and unkeying, a TxReady arriving during a busy pass, the drain wait after a
 * reply, and binary and text file sending.
 */
#include "tests/pump/PumpStation.h"

#include <gtest/gtest.h>

namespace tarvis::test {
namespace {

// The two bytes that AMTOR appends after "zZz" in the ThreeZ row; "zzaz" gets no such tail.
const Bytes kEndOfTransmission("\x80\x07", 2);

// One table row: the state set before typing, the typed text, how many passes to run, the exact
// bytes expected on the wire and the pane text left afterwards.
struct PumpCase {
    const char* name;
    int mode;
    int entry;
    bool txEnabled;
    bool linked;
    const char* typed;
    int passes;
    Bytes wire;
    // What stays in the pane.
    const char* pane;
};

class PumpRules : public ::testing::TestWithParam<PumpCase> {};

// The row's state is set field by field on a fresh station. Both the wire and the pane are
// checked, because released text is not always removed: WORD mode sends "HELLO " out of "HELLO W"
// and still shows "HELLO W", while a line sent with its end of line leaves the pane empty.
TEST_P(PumpRules, ReleasesExactlyTheseBytes) {
    const PumpCase& c = GetParam();
    PumpStation s;
    s.terminal.OperatingMode = c.mode;
    s.terminal.TextEntryMode = c.entry;
    s.terminal.TxEnabled = c.txEnabled;
    s.link.linkEstablished = c.linked;
    // Latin-1 maps each byte to the character of the same code, so typed bytes 0x80 and 0x81 reach
    // the pane unchanged.
    s.Type(QString::fromLatin1(c.typed));
    EXPECT_EQ(s.Run(c.passes), c.wire);
    EXPECT_EQ(s.edit.toPlainText(), QString::fromLatin1(c.pane));
}

// WORD mode releases a word once something follows its blank, and LINE mode waits for Enter.
// MIRVOL sends a linked line whole in one pass and its end of line on the next, and only then
// drops it from the pane. Unlinked AMTOR, MIRVOL and P-MODE send nothing; Baudot and ASCII need no
// link but first emit 0x80 0x8E. A typed 0x80 or 0x81 goes out after a 0x81, so "a\x80\x81"
// becomes a 81 80 81 81.
INSTANTIATE_TEST_SUITE_P(
    Table, PumpRules,
    ::testing::Values(
        PumpCase{"WordWithoutBlank", kModeAmtor, kTextEntryWord, true, true, "HELLO", 5, "",
                 "HELLO"},
        PumpCase{"WordUpToBlank", kModeAmtor, kTextEntryWord, true, true, "HELLO W", 10, "HELLO ",
                 "HELLO W"},
        PumpCase{"WordLineBreakReleasesAll", kModeAmtor, kTextEntryWord, true, true, "HELLO W\n",
                 10, "HELLO W\r\n", ""},
        PumpCase{"LineWaitsForEnter", kModeAmtor, kTextEntryLine, true, true, "CQ CQ", 6, "",
                 "CQ CQ"},
        PumpCase{"LineAfterEnter", kModeAmtor, kTextEntryLine, true, true, "CQ CQ\nDE", 8,
                 "CQ CQ\r\n", "DE"},
        PumpCase{"CharTxDisabled", kModeAmtor, kTextEntryChar, false, true, "abc", 5, "", "abc"},
        PumpCase{"MirvolUnlinkedChar", kModeMirvol, kTextEntryChar, true, false, "abc", 5, "",
                 "abc"},
        PumpCase{"MirvolUnlinkedLine", kModeMirvol, kTextEntryWord, true, false, "abc def\n", 5, "",
                 "abc def\n"},
        PumpCase{"MirvolLinkedLineInOnePiece", kModeMirvol, kTextEntryWord, true, true,
                 "HELLO WORLD\nNEXT", 1, "HELLO WORLD", "HELLO WORLD\nNEXT"},
        PumpCase{"MirvolLinkedLineThenEndOfLine", kModeMirvol, kTextEntryWord, true, true,
                 "HELLO WORLD\nNEXT", 2, "HELLO WORLD\r\n", "NEXT"},
        PumpCase{"AmtorUnlinked", kModeAmtor, kTextEntryChar, true, false, "abc\n", 5, "", "abc\n"},
        PumpCase{"PModeUnlinked", kModePMode, kTextEntryChar, true, false, "abc", 5, "", "abc"},
        PumpCase{"BaudotNeedsNoLink", kModeBaudot, kTextEntryChar, true, false, "ry", 2, "ry",
                 "ry"},
        PumpCase{"ThreeZ", kModeAmtor, kTextEntryChar, true, true, "zZz", 3,
                 "zZz" + kEndOfTransmission, "zZz"},
        PumpCase{"ZZAZ", kModeAmtor, kTextEntryChar, true, true, "zzaz", 4, "zzaz", "zzaz"},
        PumpCase{"BaudotWaitsOnce", kModeBaudot, kTextEntryWord, true, false, "HI", 4,
                 Bytes("\x80\x8E", 2), "HI"},
        PumpCase{"AsciiWaitsOnce", kModeAscii, kTextEntryLine, true, false, "HI", 4,
                 Bytes("\x80\x8E", 2), "HI"},
        PumpCase{"PrefixBytesGoAsLiterals", kModeMirvol, kTextEntryChar, true, true, "a\x80\x81", 3,
                 Bytes("a\x81\x80\x81\x81", 5), "a\x80\x81"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first pass emits only 0x80 0x8E and marks the link transmitting, and later passes do not
// repeat it. "CQ " is not sent while nothing follows its blank; once "D" is typed, it goes.
TEST(Pump, BaudotWaitMarksTheModemTransmittingAndIsNotRepeated) {
    PumpStation s;
    s.Setup(kModeBaudot, kTextEntryWord, false);
    s.Type("CQ");
    EXPECT_EQ(s.Run(1), Bytes("\x80\x8E", 2));
    EXPECT_TRUE(s.link.transmitting);
    s.Type(" ");
    EXPECT_EQ(s.Run(2), "");
    s.Type("D");
    EXPECT_EQ(s.Run(5), "CQ ");
}

TEST(Pump, EndOfLineTextFollowsTheLineAndIsCounted) {
    PumpStation s;
    s.Setup(kModeAmtor, kTextEntryLine);
    // The typed '\n' never reaches the wire; EndOfLineText is sent in its place, so "RY\n" becomes
    // "RY\r\n<".
    s.terminal.EndOfLineText = Bytes("\r\n<");
    // Echoes are left to the test, so the in-flight count stays as the pump left it.
    s.echoAll = false;
    s.Type("RY\n");
    EXPECT_EQ(s.Run(3), "RY\r\n<");
    // '<' is not a Baudot character: the modem does not echo it.
    EXPECT_EQ(s.pump.InFlight().Count(), 4);
    EXPECT_EQ(s.edit.toPlainText(), "");
    // The released line was removed from the pane, so the sent boundary is back at the start.
    EXPECT_EQ(s.pump.SentPosition(), 0);
}

// A pass sends while the in-flight count is at or below the mode's limit: MIRVOL's limit is 500,
// so 501 holds and 500 lets one character through.
TEST(Pump, FlowLimitsHoldUntilEchoesBringTheCountDown) {
    PumpStation s;
    s.Setup(kModeMirvol, kTextEntryChar);
    s.echoAll = false;
    s.Type("ab");
    // Add raises the count directly, here one past MIRVOL's limit.
    s.pump.InFlight().Add(501);
    EXPECT_EQ(s.Run(3), "");
    s.pump.InFlight().Echo('x');
    EXPECT_EQ(s.pump.InFlight().Count(), 500);
    EXPECT_EQ(s.Run(1), "a");
    EXPECT_EQ(s.pump.InFlight().Count(), 501);

    // Three unechoed in AMTOR still let one more go; four do not.
    PumpStation a;
    a.Setup(kModeAmtor, kTextEntryChar);
    a.echoAll = false;
    a.Type("abcdef");
    // The counts are 0, 1, 2 and 3 before a, b, c and d, so each may go; at 4 the fifth waits.
    EXPECT_EQ(a.Run(6), "abcd");
    // One echo brings the count back to 3, which is enough for exactly one more character.
    a.pump.InFlight().Echo('a');
    EXPECT_EQ(a.Run(6), "e");
}

// An ordinary echo lowers the count by one only while it is positive, but 0x81 and 0x80 each take
// two off regardless. 3 falls to 1 after 0x81, then to -1 after 0x80, and an 'a' leaves -1
// unchanged.
TEST(Pump, EchoesLowerTheCountOnlyWhileItIsPositive) {
    BytesInFlight count;
    count.Add(3);
    count.Echo(0x81);
    EXPECT_EQ(count.Count(), 1);
    count.Echo(0x80);
    EXPECT_EQ(count.Count(), -1);
    count.Echo('a');
    EXPECT_EQ(count.Count(), -1);
    // After Reset the count is 0, and an ordinary echo does not take it below zero.
    count.Reset();
    count.Echo('a');
    EXPECT_EQ(count.Count(), 0);
}

// MIRVOL counts 'a', '~', '\r' and '\n' but not 0x7F or 0x01. ASCII counts '<' and '%', and AMTOR
// counts only the letters and digits of "<%*;AZaz09". PSK31 and MIRVOL broadcast count nothing.
TEST(Pump, CountingRulesPerMode) {
    EXPECT_EQ(CountedCharacters(kModeMirvol, Bytes("a~\x7f\r\n\x01", 6)), 4);
    EXPECT_EQ(CountedCharacters(kModeAscii, "<%"), 2);
    EXPECT_EQ(CountedCharacters(kModeAmtor, "<%*;AZaz09"), 6);
    EXPECT_EQ(CountedCharacters(kModeBaudot, Bytes("\x00\x05\x07\x06", 4)), 3);
    EXPECT_EQ(CountedCharacters(kModePsk31, "abc"), 0);
    EXPECT_EQ(CountedCharacters(kModeMirvolBroadcast, "abc"), 0);
    EXPECT_EQ(FlowLimit(kModeMirvol), 500);
    EXPECT_EQ(FlowLimit(kModeAscii), 3);
    EXPECT_EQ(FlowLimit(kModeAmtorBroadcast), -1);
}

TEST(Pump, QueueAndLineChecks) {
    PumpStation s;
    s.Setup(kModeMirvol, kTextEntryChar);
    s.Type("abcdef");

    // Three bytes waiting in the modem block a MIRVOL pass. The pass still runs, but no chunk size
    // is set.
    s.modem.pending = 3;
    EXPECT_EQ(s.Run(1), "");
    EXPECT_EQ(s.events.passes, 1);
    EXPECT_TRUE(s.modem.chunks.empty());
    // Two waiting bytes are few enough. Both passes send, yet the chunk size of 10 is recorded
    // only once.
    s.modem.pending = 2;
    EXPECT_EQ(s.Run(2), "ab");
    // The chunk is set once, when it changes.
    EXPECT_EQ(s.modem.chunks, std::vector<int>{10});

    s.modem.pending = 0;
    // The queue is empty but CTS is down, so the pass holds.
    s.modem.cts = false;
    EXPECT_EQ(s.Run(1), "");
    // In escape mode only the XOFF hold counts, not CTS.
    s.modem.escapeMode = true;
    EXPECT_EQ(s.Run(1), "c");
    s.modem.held = true;
    EXPECT_EQ(s.Run(1), "");

    s.modem.held = false;
    // AMTOR is stricter: two waiting bytes already block it, one does not, and its own chunk size
    // of 1 is recorded because the size changed.
    s.terminal.OperatingMode = kModeAmtor;
    s.modem.pending = 2;
    EXPECT_EQ(s.Run(1), "");
    s.modem.pending = 1;
    EXPECT_EQ(s.Run(1), "d");
    EXPECT_EQ(s.modem.chunks, (std::vector<int>{10, 1}));
}

// In WORD mode "HELLO W" releases six characters. The cursor at i+1 reads the format of character
// i, so characters 0 to 5 are red and 'W' is not. The caret and the blue typing colour are left as
// typed.
TEST(Pump, SentTextIsHighlightedAndTypingColourRestored) {
    PumpStation s;
    s.Setup(kModeAmtor, kTextEntryWord);
    s.Type("HELLO W");
    s.Run(10);
    const QColor red(255, 0, 0);
    for (int i = 0; i < 7; ++i) {
        QTextCursor cursor(s.edit.document());
        cursor.setPosition(i + 1);
        EXPECT_EQ(cursor.charFormat().foreground().color() == red, i < 6) << "character " << i;
    }
    EXPECT_EQ(s.edit.textCursor().position(), 7);
    EXPECT_EQ(s.edit.textColor(), QColor(0, 0, 255));
    // Released text cannot be brought back by undo.
    EXPECT_FALSE(s.edit.document()->isUndoAvailable());
}

TEST(Pump, BusyPassTurnsAwayASecondTxReady) {
    // Calls OnTxReady from inside ProcessPendingEvents, as if a TxReady event were processed
    // during the pass.
    struct ReentrantEvents final : EventPump {
        TransmitPump* pump = nullptr;
        void ProcessPendingEvents() override {
            if (pump != nullptr) {
                pump->OnTxReady();
            }
        }
    };
    PumpStation s;
    ReentrantEvents events;
    // A second pump sharing the station's pane, modem, engine, terminal, link, settings and clock,
    // but using the re-entrant event pump; its status callback ignores what it is given.
    TransmitPump pump{TransmitPump::Context{s.pane, s.modem, &s.engine, s.terminal, s.link,
                                            s.settings, s.clock, events,
                                            [](int, const QString&) {}}};
    events.pump = &pump;
    s.Setup(kModePsk31, kTextEntryChar, false);
    s.Type("ab");
    // The keying delay lets events run; the TxReady arriving then must not release "b".
    pump.OnTxReady();
    // Only the key bytes and 'a' from the outer pass reach the wire, so the nested call sent
    // nothing.
    EXPECT_EQ(s.modem.wire, Bytes("\x80\x8F", 2) + "a");
    EXPECT_FALSE(pump.Busy());
}

TEST(Pump, Psk31KeysBeforeTextAndUnkeysWhenAllIsSent) {
    PumpStation s;
    s.Setup(kModePsk31, kTextEntryChar, false);
    s.Type("ab");
    // The first PSK31 pass writes 0x80 0x8F before 'a', sets pane 2 to TX, spends at least 50 on
    // the clock and calls StartTX. Nothing is counted in flight.
    EXPECT_EQ(s.Run(1), Bytes("\x80\x8F", 2) + "a");
    EXPECT_EQ(s.panes[2], "TX");
    EXPECT_GE(s.clock.Elapsed(), 50);
    EXPECT_EQ(s.engine.Calls(), std::vector<std::string>{"StartTX"});
    EXPECT_TRUE(s.pump.PskTransmitting());
    EXPECT_EQ(s.pump.InFlight().Count(), 0);

    // The next character waits until the engine reports no more than one character remaining.
    s.engine.charsRemaining = 2;
    EXPECT_EQ(s.Run(2), "");
    s.engine.charsRemaining = 1;
    EXPECT_EQ(s.Run(1), "b");

    // The whole line is out but the pane holds it: clear it as the operator would.
    s.edit.clear();
    // Unkeying waits until the pane is empty and the modem's PSK queue is 0.
    s.modem.pskQueue = 1;
    EXPECT_EQ(s.Run(1), "");
    s.modem.pskQueue = 0;
    const auto before = s.clock.Elapsed();
    // Unkeying writes 0x80 0x05, waits at least 30, sets pane 2 to RX and calls StopTX.
    EXPECT_EQ(s.Run(1), Bytes("\x80\x05", 2));
    EXPECT_GE(s.clock.Elapsed() - before, 30);
    EXPECT_EQ(s.panes[2], "RX");
    EXPECT_FALSE(s.pump.PskTransmitting());
    EXPECT_EQ(s.engine.Calls(), (std::vector<std::string>{"StartTX", "StopTX"}));
    // Once unkeyed, passes over an empty pane send nothing and do not key again.
    EXPECT_EQ(s.Run(3), "");
}

// PTT delays edited by hand to extremes (whose ten-millisecond units overflow) wait nothing
// rather than nearly a month.
TEST(Pump, Psk31PttDelaysOutOfRangeWaitNothing) {
    PumpStation s;
    // Scaled by ten, -214748365 gives -2147483650, which is below the int range; such a value must
    // give no wait.
    s.settings.PSK31_PTTON = -214748365;
    s.settings.PSK31_PTTOFF = -214748365;
    s.Setup(kModePsk31, kTextEntryChar, false);
    s.Type("a");
    EXPECT_EQ(s.Run(1), Bytes("\x80\x8F", 2) + "a");
    s.edit.clear();
    EXPECT_EQ(s.Run(1), Bytes("\x80\x05", 2));
    EXPECT_LT(s.clock.Elapsed(), 1000);
}

TEST(Pump, Psk31KeysWhileAWordIsStillBeingTyped) {
    PumpStation s;
    s.Setup(kModePsk31, kTextEntryWord, false);
    s.Type("CQ");
    // "CQ" has no blank yet, so no text goes, but the transmitter is keyed all the same.
    EXPECT_EQ(s.Run(2), Bytes("\x80\x8F", 2));
    EXPECT_TRUE(s.pump.PskTransmitting());
}

TEST(Pump, LinesSentInOtherModesDoNotClaimTheSoundCardKeyed) {
    PumpStation s;
    s.Setup(kModeAmtor, kTextEntryLine);
    s.Type("A\n");
    // Sending a line in AMTOR does not set PskTransmitting.
    EXPECT_EQ(s.Run(2), "A\r\n");
    EXPECT_FALSE(s.pump.PskTransmitting());
    // An empty line in PSK31 keys the transmitter before its end-of-line text.
    s.terminal.OperatingMode = kModePsk31;
    s.Type("\n");
    EXPECT_EQ(s.Run(1), Bytes("\x80\x8F", 2) + "\r\n");
}

TEST(Pump, DrainWaitAfterAReply) {
    PumpStation s;
    s.Setup(kModeMirvol, kTextEntryChar);
    s.Type("a");
    s.pump.binary.awaitingReply = true;
    s.modem.pending = 1;
    // With a reply awaited and one byte pending, the pump enters the drain wait and sends nothing.
    EXPECT_EQ(s.Run(1), "");
    EXPECT_TRUE(s.pump.DrainWait());
    s.pump.binary.awaitingReply = false;
    // Clearing awaitingReply alone does not end the wait while a byte is still pending.
    EXPECT_EQ(s.Run(1), "");
    s.modem.pending = 0;
    // With the queue empty, this pass only ends the wait; 'a' goes on the next one.
    EXPECT_EQ(s.Run(1), "");
    EXPECT_FALSE(s.pump.DrainWait());
    EXPECT_EQ(s.Run(1), "a");
}

// Sets the station's fields directly instead of calling Setup. While sendingData is set, a pass
// with an empty modem queue takes one dataStep and sends its bytes as given. Its 0x81 and 0x80 are
// not prefixed the way typed ones are, and all four bytes are counted in flight. Typed text is not
// sent meanwhile.
TEST(Pump, BinaryDataStepGoesWhenTheQueueIsEmpty) {
    PumpStation s;
    s.terminal.OperatingMode = kModeMirvol;
    s.echoAll = false;
    s.Type("typed");
    s.terminal.TxEnabled = true;
    s.link.linkEstablished = true;
    int steps = 0;
    bool finished = false;
    s.pump.binary.sendingData = true;
    s.pump.binary.finished = [&] { return finished; };
    s.pump.binary.dataStep = [&] {
        ++steps;
        return Bytes("\x81\x80QZ", 4);
    };
    s.modem.pending = 1;
    EXPECT_EQ(s.Run(1), "");
    s.modem.pending = 0;
    EXPECT_EQ(s.Run(1), Bytes("\x81\x80QZ", 4));
    EXPECT_EQ(s.pump.InFlight().Count(), 4);
    finished = true;
    // Once finished reports true, no further step is taken and the typed text still does not go in
    // these passes.
    EXPECT_EQ(s.Run(2), "");
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(s.edit.toPlainText(), "typed");
}

// Each pass with an empty queue sends one character from nextCharacter and raises sentCount. When
// sentCount reaches fileSize (2), finished is called once, sending stops, and sentCount returns to
// 0 while sentDisplayCount keeps 2.
TEST(Pump, TextFileCharactersUntilItsSize) {
    PumpStation s;
    s.terminal.OperatingMode = kModeAmtor;
    s.echoAll = false;
    const std::string file = "Z;";
    std::size_t next = 0;
    int finishedCalls = 0;
    s.pump.textFile.sending = true;
    s.pump.textFile.fileSize = static_cast<std::int64_t>(file.size());
    s.pump.textFile.nextCharacter = [&] { return static_cast<std::uint8_t>(file.at(next++)); };
    s.pump.textFile.finished = [&] { ++finishedCalls; };
    s.modem.pending = 1;
    EXPECT_EQ(s.Run(1), "");
    s.modem.pending = 0;
    EXPECT_EQ(s.Run(1), "Z");
    EXPECT_EQ(s.pump.textFile.sentCount, 1);
    EXPECT_EQ(finishedCalls, 0);
    EXPECT_EQ(s.Run(1), ";");
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_FALSE(s.pump.textFile.sending);
    EXPECT_EQ(s.pump.textFile.sentCount, 0);
    EXPECT_EQ(s.pump.textFile.sentDisplayCount, 2);
    // ';' is no Baudot character: only the Z is waiting for its echo.
    EXPECT_EQ(s.pump.InFlight().Count(), 1);
    EXPECT_EQ(s.Run(2), "");
}

} // namespace
} // namespace tarvis::test
