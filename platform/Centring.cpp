/*
 * Centres a panel on a window using integer halves of both sizes, and can show it in front.
 */
#include "platform/Centring.h"

#include <QWidget>

namespace tarvis {

void CentreOnWindow(QWidget& panel, const QWidget& window) {
    // For example, a window 800 wide and a panel 200 wide give left = 400 - 100 = 300.
    panel.move(window.width() / 2 - panel.width() / 2, window.height() / 2 - panel.height() / 2);
}

void ShowCentred(QWidget& panel, const QWidget& window) {
    CentreOnWindow(panel, window);
    panel.show();
    panel.raise();
}

} // namespace tarvis
