// Typed text runs the pump at once, without waiting for a TxReady, and a key held down
// neither loses characters nor lets the modem's flow limit be overrun.
#include "terminal/PumpOnTyping.h"
#include "tests/pump/PumpStation.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace tarvis::test {
namespace {

// Lets every run that is on its way happen: each pass that releases text asks for the next
// through the event loop.
void Settle() {
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
    }
}

struct Typing : PumpStation {
    Typing() { Setup(kModeAmtor, kTextEntryChar); }
    PumpOnTyping hook{edit, pump, [this] { pump.OnTxReady(); }};
};

TEST(PumpOnTyping, ATypedCharacterLeavesWithoutATxReady) {
    Typing s;
    QTest::keyClick(&s.edit, Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.modem.wire, Bytes("a"));
}

TEST(PumpOnTyping, AWordLeavesWithTheLetterAfterItsBlank) {
    Typing s;
    s.terminal.TextEntryMode = kTextEntryWord;
    QTest::keyClicks(&s.edit, QStringLiteral("HI "));
    QCoreApplication::processEvents();
    EXPECT_EQ(s.modem.wire, Bytes());
    QTest::keyClick(&s.edit, Qt::Key_W, Qt::ShiftModifier);
    Settle();
    // The whole word with its blank, each pass releasing the next character at once; the W
    // waits for its own blank.
    EXPECT_EQ(s.modem.wire, Bytes("HI "));
    EXPECT_EQ(s.pump.SentPosition(), 3);
}

// A modem whose queue drains only when told: the passes that follow a release stop at the
// queue check, and the transmit thread's TxReady after the write takes it on from there.
TEST(PumpOnTyping, PassesFollowingAReleaseStopAtTheQueueCheck) {
    for (const int mode : {kModeAmtor, kModeMirvol}) {
        PumpStation s;
        s.Setup(mode, kTextEntryChar);
        s.modem.drains = false;
        PumpOnTyping hook{s.edit, s.pump, [&s] { s.pump.OnTxReady(); }};
        s.edit.setPlainText(QStringLiteral("ABCDEFGH"));
        Settle();
        // AMTOR goes on while at most 1 byte waits, MIRVOL while at most 2.
        const Bytes first = mode == kModeAmtor ? "AB" : "ABC";
        EXPECT_EQ(s.modem.wire, first) << mode;
        s.modem.pending = 0;
        s.pump.OnTxReady();
        Settle();
        EXPECT_EQ(s.modem.wire, first + (mode == kModeAmtor ? "CD" : "DEF")) << mode;
    }
}

// A pass that finds the queue full lets events run; the transmit thread's TxReady after
// emptying the queue can come then and is turned away, and must not leave the text waiting for
// the thread's next idle TxReady.
TEST(PumpOnTyping, ATxReadyTurnedAwayDuringAPassIsFollowedByAnother) {
    PumpStation s;
    s.Setup(kModeMirvol, kTextEntryChar);
    s.modem.drains = false;
    PumpOnTyping hook{s.edit, s.pump, [&s] { s.pump.OnTxReady(); }};
    s.edit.setPlainText(QStringLiteral("ABCDEF"));
    Settle();
    ASSERT_EQ(s.modem.wire, Bytes("ABC"));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&s] {
            s.modem.pending = 0;
            s.pump.OnTxReady();
        },
        Qt::QueuedConnection);
    s.pump.OnTxReady();
    EXPECT_EQ(s.modem.wire, Bytes("ABC"));
    Settle();
    EXPECT_EQ(s.modem.wire, Bytes("ABCDEF"));
}

TEST(PumpOnTyping, AHeldKeyLosesNothingAndKeepsToTheFlowLimit) {
    // Auto-repeat at 30 keys a second for 10 s; the transmit thread asks for more every
    // 10 ms; the modem echoes a character every 150 ms, slower than the keys come.
    Typing s;
    s.echoAll = false;
    constexpr int kKeys = 300;
    const int limit = FlowLimit(kModeAmtor);
    int typed = 0;
    std::size_t echoed = 0;
    int highest = 0;
    for (int ms = 0; ms < 120000 && echoed < kKeys; ++ms) {
        if (ms % 33 == 0 && typed < kKeys) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"),
                            typed > 0);
            QCoreApplication::sendEvent(&s.edit, &press);
            ++typed;
            QCoreApplication::processEvents();
        }
        if (ms % 10 == 0) {
            s.pump.OnTxReady();
        }
        if (ms % 150 == 0 && echoed < s.modem.wire.size()) {
            s.pump.InFlight().Echo(static_cast<std::uint8_t>(s.modem.wire[echoed++]));
        }
        // The pump hands a character over only while the count is within the limit, one per
        // pass: never more than one past it is unechoed.
        highest = std::max(highest, s.pump.InFlight().Count());
        ASSERT_LE(s.pump.InFlight().Count(), limit + 1) << "at " << ms << " ms";
    }
    EXPECT_EQ(s.modem.wire, Bytes(kKeys, 'x'));
    EXPECT_EQ(s.edit.toPlainText(), QString(kKeys, QLatin1Char('x')));
    EXPECT_EQ(highest, limit + 1);
}

} // namespace
} // namespace tarvis::test
