#pragma once
// The terminal state the mode set-ups establish and the rest of the program reads: the
// operating mode and the mode to return to, listen, transmit enable, how typed text is
// released and what ends a line.
#include "link/Commands.h"

#include <QString>

namespace tarvis {

enum OperatingModeNumber : int {
    kModeMirvol = 1,
    kModeAmtor = 2,
    kModePMode = 3,
    kModeBaudot = 4,
    kModeAscii = 5,
    kModeMirvolBroadcast = 6,
    kModeAmtorBroadcast = 7,
    kModePModeUnproto = 8,
    kModePsk31 = 10,
};

enum TextEntryModeNumber : int { kTextEntryChar = 1, kTextEntryWord = 2, kTextEntryLine = 3 };

struct TerminalState {
    // The mode in force, which a link or a broadcast may change for its time ...
    int OperatingMode = kModeMirvol;
    // ... and the operator's mode, configured or chosen, which a link ends in.
    int BaseMode = kModeMirvol;
    int ListenState = 1; // 1 off, 2 on
    bool TxEnabled = false;
    int TextEntryMode = kTextEntryWord;
    Bytes EndOfLineText = Bytes("\r\n");
    bool CallIndexValid = false;
    bool NormFlag = true;

    // The operator takes up a mode (configured, or chosen from the Code menu).
    void EnterMode(int mode) {
        OperatingMode = mode;
        BaseMode = mode;
    }
};

// Which end-of-line texts a mode knows: the short list (MIRVOL, P-Mode, ASCII) only "CR" and
// "CR LF"; the full list (AMTOR, Baudot) also "CR LF LTRS" and "CR CR LF".
enum class LineEnds { ShortList, FullList };

// The end-of-line text of an end-of-line setting, compared ignoring case: "CR" 0D, "CR LF"
// 0D 0A, and on the full list "CR LF LTRS" 0D 0A 3C, "CR CR LF" 0D 0D 0A. False (text
// untouched) for any other value.
bool EndOfLineFromSetting(const QString& setting, Bytes& text, LineEnds list = LineEnds::FullList);

// The pane-1 text of standby: "STBY-LISTEN" with listen on, else "STBY".
QString StandbyText(const TerminalState& terminal);

} // namespace tarvis
