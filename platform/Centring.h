#pragma once
// Where a panel that reports an event appears: centred on the main window.
class QWidget;

namespace tarvis {

// Centres a panel on the main window: left = (window width div 2) - (panel width div 2),
// top likewise with the heights.
void CentreOnWindow(QWidget& panel, const QWidget& window);

// A panel over the panes appears centred on the main window, in front.
void ShowCentred(QWidget& panel, const QWidget& window);

} // namespace tarvis
