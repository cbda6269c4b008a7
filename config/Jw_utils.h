#pragma once
// Colours are kept by name; these are the sixteen names, matched exactly.
#include <QColor>
#include <QString>

class QTextEdit;

namespace tarvis {

struct Settings;

// The colour of a name; any other text gives black.
QColor ColorFromName(const QString& name);

// Text put into the transmit pane from here on (typed, inserted, canned, or after the pane was
// cleared) takes the transmit text colour of the settings. No pane: nothing to do.
void SetTypingColour(QTextEdit* transmitPane, const Settings& settings);

} // namespace tarvis
