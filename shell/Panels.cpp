/*
 * Each panel is a bold 14-point centred label with a raised 3-pixel frame and an opaque
 * background, sized as given and hidden until the owner shows it.
 */
#include "shell/Panels.h"

namespace tarvis {

FloatingPanel::FloatingPanel(QWidget* owner, const QString& name, const QString& caption,
                             const QSize& size)
    : QLabel(caption, owner) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(3);
    setAutoFillBackground(true);
    QFont f = font();
    f.setBold(true);
    f.setPointSize(14);
    setFont(f);
    resize(size);
    hide();
}

} // namespace tarvis
