/*
 * Holds the hot key rows in one constexpr array searched in order, plus the UTC stamps that the
 * date and time keys insert. TableOf chooses a table from the modifiers, with Alt taking
 * precedence over Ctrl. FindHotKey returns the first row of that table whose key matches and whose
 * condition holds for the given HotKeyState. HotKeyConsumed ignores the conditions and answers
 * from the first row with that key. Rows that share a key here have mutually exclusive conditions,
 * so their order does not change which one acts.
 */
#include "terminal/HotKeys.h"

#include "modes/TerminalState.h"

#include <array>

namespace tarvis {

namespace {

using A = HotKeyAction;
using S = const HotKeyState&;

// Each condition is a plain function, so it fits the row's function pointer and the table can stay
// constexpr.
bool Always(S) {
    return true;
}
bool Mode1(S s) {
    return s.mode == kModeMirvol;
}
bool NotMode1(S s) {
    return s.mode != kModeMirvol;
}
bool Modes2And3(S s) {
    return s.mode == kModeAmtor || s.mode == kModePMode;
}
bool Modes2And4(S s) {
    return s.mode == kModeAmtor || s.mode == kModeBaudot;
}
bool Mode3(S s) {
    return s.mode == kModePMode;
}
bool Modes4And5(S s) {
    return s.mode == kModeBaudot || s.mode == kModeAscii;
}
bool Modes2_4_5(S s) {
    return s.mode == kModeAmtor || Modes4And5(s);
}
bool Broadcast(S s) {
    return s.mode == kModeMirvolBroadcast || s.mode == kModeAmtorBroadcast ||
           s.mode == kModePModeUnproto;
}
bool NotModes1To3(S s) {
    return s.mode != kModeMirvol && s.mode != kModeAmtor && s.mode != kModePMode;
}
bool NotLinked(S s) {
    return !s.linked;
}
// The call-sign panels: not while linked nor during a broadcast.
bool CallPanelAllowed(S s) {
    return !s.linked && !Broadcast(s);
}
bool FoxAllowed(S s) {
    // Never while a binary file is being sent; otherwise allowed when linked or in Baudot, ASCII,
    // a broadcast mode or PSK31, the same set that butFoxesClick accepts.
    return !s.sendingBinary &&
           (s.linked || Modes4And5(s) || Broadcast(s) || s.mode == kModePsk31);
}
bool RateAllowed(S s) {
    // The rate steps only in Baudot or ASCII, and not while the modem reports that it is
    // transmitting.
    return Modes4And5(s) && !s.transmitting;
}
bool HereIsModes(S s) {
    return s.mode == kModeMirvol || Broadcast(s) || s.mode == kModePsk31;
}
bool MirvolIdle(S s) {
    return s.mode == kModeMirvol && !s.linked;
}
// F9: the ARQ modes only while no link stands, every other mode always.
bool CallAllowed(S s) {
    // Example: AMTOR while linked gives false, while Baudot while linked gives true.
    return !(s.mode == kModeMirvol || s.mode == kModeAmtor || s.mode == kModePMode) || !s.linked;
}

constexpr HotKeyTable kAlt = HotKeyTable::Alt;
constexpr HotKeyTable kCtrl = HotKeyTable::Ctrl;
constexpr HotKeyTable kPlain = HotKeyTable::Plain;

// Alt+Y, Ctrl+F11 and F6 each have two rows with mode conditions that never hold together.
constexpr HotKeyRow kRows[] = {
    {kAlt, Qt::Key_A, Always, A::InsertDate, true},
    {kAlt, Qt::Key_B, Always, A::InsertTimeAndDate, true},
    {kAlt, Qt::Key_E, Always, A::StartCapture, true},
    {kAlt, Qt::Key_G, Modes2And4, A::ForceLtrs, true},
    {kAlt, Qt::Key_H, Always, A::Help, false},
    {kAlt, Qt::Key_I, Always, A::ToggleCwId, true},
    {kAlt, Qt::Key_J, Always, A::StopSaveSend, true},
    {kAlt, Qt::Key_M, CallPanelAllowed, A::MycallPanel, true},
    {kAlt, Qt::Key_N, Modes2_4_5, A::NormRevTxOnly, true},
    {kAlt, Qt::Key_P, NotModes1To3, A::PrintSquelch, true},
    {kAlt, Qt::Key_Q, FoxAllowed, A::FoxLine, true},
    {kAlt, Qt::Key_R, RateAllowed, A::StepRttyRate, true},
    {kAlt, Qt::Key_T, Always, A::InsertTime, true},
    {kAlt, Qt::Key_U, Always, A::ClearReceive, true},
    {kAlt, Qt::Key_V, Always, A::ClearTransmit, true},
    {kAlt, Qt::Key_W, Modes4And5, A::ToggleWideShift, true},
    {kAlt, Qt::Key_X, Always, A::MarkConfigChanged, true},
    {kAlt, Qt::Key_Y, Modes2And4, A::LtrsShifts, true},
    {kAlt, Qt::Key_Y, Mode3, A::ToggleHuffman, true},
    {kAlt, Qt::Key_Z, Always, A::InsertDateTimeGroup, true},
    {kAlt, Qt::Key_F1, Always, A::Help, false},
    {kAlt, Qt::Key_F4, Always, A::CwIdNow, true},
    {kAlt, Qt::Key_F5, HereIsModes, A::HereIsPanel, true},
    {kAlt, Qt::Key_F7, Always, A::PanicReset, true},
    {kAlt, Qt::Key_F8, NotLinked, A::ToneTest, true},
    {kAlt, Qt::Key_F9, MirvolIdle, A::MirvolCq, true},
    {kAlt, Qt::Key_F10, Always, A::ToggleTxEnable, true},

    {kCtrl, Qt::Key_B, Always, A::ToggleBell, true},
    {kCtrl, Qt::Key_G, Always, A::InsertCurrency, true},
    {kCtrl, Qt::Key_H, Always, A::Help, false},
    {kCtrl, Qt::Key_F1, Always, A::Help, false},
    {kCtrl, Qt::Key_F3, CallPanelAllowed, A::HisCallPanel, true},
    {kCtrl, Qt::Key_F5, Always, A::HereIsPanel, true},
    {kCtrl, Qt::Key_F6, Modes2And3, A::ForcedOver, true},
    {kCtrl, Qt::Key_F7, Always, A::PanicReset, true},
    {kCtrl, Qt::Key_F9, Mode1, A::AFChannelPanel, true},
    {kCtrl, Qt::Key_F10, Always, A::ToggleTxEnable, true},
    {kCtrl, Qt::Key_F11, Mode1, A::AFChannelPanel, true},
    {kCtrl, Qt::Key_F11, NotMode1, A::TonesPanel, true},

    {kPlain, Qt::Key_F1, Always, A::Help, false},
    {kPlain, Qt::Key_F2, Always, A::InsertHisDeMy, true},
    {kPlain, Qt::Key_F3, Always, A::InsertHisCall, true},
    {kPlain, Qt::Key_F4, Always, A::InsertMyCall, true},
    {kPlain, Qt::Key_F5, Always, A::HereIsPanelHeld, true},
    {kPlain, Qt::Key_F6, Modes2And3, A::OverRequest, true},
    {kPlain, Qt::Key_F6, Modes4And5, A::NormRev, true},
    {kPlain, Qt::Key_F7, Always, A::Disconnect, true},
    {kPlain, Qt::Key_F8, Always, A::ToggleListen, true},
    {kPlain, Qt::Key_F9, CallAllowed, A::Call, true},
    {kPlain, Qt::Key_F10, Always, A::ToggleTxEnable, true},
};

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString TwoDigits(int n) {
    // Zero-pads to two digits, so 7 becomes "07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString Month(const QDate& date) {
    // QDate months run from 1 to 12, hence the index month - 1.
    return QLatin1String(kMonths[static_cast<std::size_t>(date.month() - 1)]);
}

QString HourMinute(const QTime& time) {
    return TwoDigits(time.hour()) + TwoDigits(time.minute());
}

} // namespace

std::span<const HotKeyRow> HotKeyRows() {
    return kRows;
}

HotKeyTable TableOf(Qt::KeyboardModifiers modifiers) {
    // Alt decides even with Ctrl also held, so Ctrl+Alt+F7 falls in the Alt table and gives
    // PanicReset.
    if (modifiers.testFlag(Qt::AltModifier)) {
        return HotKeyTable::Alt;
    }
    return modifiers.testFlag(Qt::ControlModifier) ? HotKeyTable::Ctrl : HotKeyTable::Plain;
}

const HotKeyRow* FindHotKey(Qt::KeyboardModifiers modifiers, int key, const HotKeyState& state) {
    const HotKeyTable table = TableOf(modifiers);
    for (const HotKeyRow& row : kRows) {
        // The first row whose condition holds wins. In a mode where neither Alt+Y condition holds,
        // this returns null.
        if (row.table == table && row.key == key && row.when(state)) {
            return &row;
        }
    }
    return nullptr;
}

bool HotKeyConsumed(Qt::KeyboardModifiers modifiers, int key) {
    const HotKeyTable table = TableOf(modifiers);
    for (const HotKeyRow& row : kRows) {
        // Rows that share a key also share their consumed value, so the first one found answers
        // for all of them. Alt+Y is therefore consumed even in modes where FindHotKey finds no row
        // for it.
        if (row.table == table && row.key == key) {
            return row.consumed;
        }
    }
    // Keys in no table, such as Ctrl+C, pass on to the focused control.
    return false;
}

QString DateStamp(const QDateTime& utc) {
    // Converted first, so a local time still gives the UTC day. For example, 3 March 2031 gives
    // "03-Mar-31 ", and the year 2000 gives "00".
    const QDate date = utc.toUTC().date();
    return TwoDigits(date.day()) + QLatin1Char('-') + Month(date) + QLatin1Char('-') +
           TwoDigits(date.year() % 100) + QLatin1Char(' ');
}

QString TimeStamp(const QDateTime& utc) {
    return HourMinute(utc.toUTC().time()) + QStringLiteral(" UTC ");
}

QString DateTimeGroup(const QDateTime& utc) {
    const QDateTime t = utc.toUTC();
    // For example, 9 January 2030 at 08:05 UTC gives "090805Z Jan 30 ".
    return TwoDigits(t.date().day()) + HourMinute(t.time()) + QStringLiteral("Z ") +
           Month(t.date()) + QLatin1Char(' ') + TwoDigits(t.date().year() % 100) +
           QLatin1Char(' ');
}

} // namespace tarvis
