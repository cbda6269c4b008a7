/*
 * Turns an end-of-line setting into the bytes that end a typed line, within the list a mode
 * allows, and gives the standby text of the status pane.
 */
#include "modes/TerminalState.h"

namespace tarvis {

bool EndOfLineFromSetting(const QString& setting, Bytes& text, LineEnds list) {
    struct Row {
        const char* name;
        const char* bytes;
        bool fullListOnly;
    };
    static constexpr Row kRows[] = {{"CR", "\r", false},
                                    {"CR LF", "\r\n", false},
                                    {"CR LF LTRS", "\r\n<", true},
                                    {"CR CR LF", "\r\r\n", true}};
    for (const Row& row : kRows) {
        // A full-list name on the short list is not matched: "CR CR LF" with ShortList returns
        // false and leaves text as it was.
        if (row.fullListOnly && list == LineEnds::ShortList) {
            continue;
        }
        if (setting.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0) {
            text = row.bytes;
            return true;
        }
    }
    return false;
}

QString StandbyText(const TerminalState& terminal) {
    // Any ListenState other than 2 reads as listen off.
    return terminal.ListenState == 2 ? QStringLiteral("STBY-LISTEN") : QStringLiteral("STBY");
}

} // namespace tarvis
