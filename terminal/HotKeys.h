#pragma once
// The hot keys: the fixed meanings of the function keys and of the Alt and Ctrl letter keys,
// as tables of key, condition, action and whether the key is consumed. The main window sees
// every key before its focused control and runs the action of the row that applies; the
// tables and the time stamps the keys insert live here, without a window.
#include <QDateTime>
#include <QString>
#include <Qt>
#include <span>

namespace tarvis {

enum class HotKeyAction {
    InsertDate,        // Alt+A
    InsertTimeAndDate, // Alt+B
    StartCapture,      // Alt+E
    ForceLtrs,         // Alt+G
    Help,              // Alt+H, Alt+F1, Ctrl+H, Ctrl+F1, F1
    ToggleCwId,        // Alt+I
    StopSaveSend,      // Alt+J
    MycallPanel,       // Alt+M
    NormRevTxOnly,     // Alt+N
    PrintSquelch,      // Alt+P
    FoxLine,           // Alt+Q
    StepRttyRate,      // Alt+R
    InsertTime,        // Alt+T
    ClearReceive,      // Alt+U
    ClearTransmit,     // Alt+V
    ToggleWideShift,   // Alt+W
    MarkConfigChanged, // Alt+X
    LtrsShifts,        // Alt+Y in AMTOR and Baudot
    ToggleHuffman,     // Alt+Y in P-Mode
    InsertDateTimeGroup, // Alt+Z
    CwIdNow,           // Alt+F4
    HereIsPanel,       // Alt+F5, Ctrl+F5
    PanicReset,        // Alt+F7, Ctrl+F7
    ToneTest,          // Alt+F8
    MirvolCq,          // Alt+F9
    ToggleTxEnable,    // Alt+F10, Ctrl+F10, F10
    ToggleBell,        // Ctrl+B
    InsertCurrency,    // Ctrl+G
    HisCallPanel,      // Ctrl+F3
    ForcedOver,        // Ctrl+F6
    AFChannelPanel,    // Ctrl+F9, Ctrl+F11 in MIRVOL
    TonesPanel,        // Ctrl+F11
    InsertHisDeMy,     // F2
    InsertHisCall,     // F3
    InsertMyCall,      // F4
    HereIsPanelHeld,   // F5
    OverRequest,       // F6 in AMTOR and P-Mode
    NormRev,           // F6 in Baudot and ASCII
    Disconnect,        // F7
    ToggleListen,      // F8
    Call,              // F9
};

// Which of the three tables a key belongs to: Alt (whatever else is held), else Ctrl, else
// the plain keys.
enum class HotKeyTable { Alt, Ctrl, Plain };

// What the conditions of the tables look at.
struct HotKeyState {
    int mode = 1;
    // The link-established flag.
    bool linked = false;
    // The modem reports that it transmits.
    bool transmitting = false;
    // A binary file is being sent.
    bool sendingBinary = false;
};

struct HotKeyRow {
    HotKeyTable table;
    // Qt::Key_A .. Qt::Key_Z, Qt::Key_F1 .. Qt::Key_F11.
    int key;
    bool (*when)(const HotKeyState&);
    HotKeyAction action;
    // False for the help keys, which go on to the focused control too.
    bool consumed;
};

// Every row of the three tables, in the order listed.
std::span<const HotKeyRow> HotKeyRows();

HotKeyTable TableOf(Qt::KeyboardModifiers modifiers);

// The row that acts for the key in this state, or null. A key has more than one row when its
// action depends on the mode (Alt+Y, Ctrl+F11, F6).
const HotKeyRow* FindHotKey(Qt::KeyboardModifiers modifiers, int key, const HotKeyState& state);

// Whether the key is taken from the focused control: a key of its table is, whether or not
// a row's condition holds now (an Alt key never types into a pane), except the help keys.
// Keys of no table, every other Ctrl key among them, go on.
bool HotKeyConsumed(Qt::KeyboardModifiers modifiers, int key);

// The time stamps, in UTC, with English month names whatever the locale:
// "07-Dec-26 " (Alt+A), "1405 UTC " (Alt+T), "1405 UTC 07-Dec-26 " (Alt+B) and the date-time
// group "071405Z Dec 26 " (Alt+Z).
QString DateStamp(const QDateTime& utc);
QString TimeStamp(const QDateTime& utc);
QString DateTimeGroup(const QDateTime& utc);

} // namespace tarvis
