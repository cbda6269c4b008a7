#pragma once
// The floating panels the main window shows over its panes to draw the operator's attention.
#include "platform/Centring.h"

#include <QLabel>

namespace tarvis {

class FloatingPanel : public QLabel {
public:
    FloatingPanel(QWidget* owner, const QString& name, const QString& caption, const QSize& size);
};

} // namespace tarvis
