#pragma once
// Where a window saved at a position opens, given the screens there are now: a window saved on
// a screen that has gone, or at a position edited by hand, is brought onto a screen.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tarvis {

// The top-left corner of a window of `size` saved at (left, top). It stays where it was when
// its corner, with room to take it by its title bar, lies on one of the screens' `areas`;
// otherwise it moves the least onto the area it overlaps most (the first area, the primary
// screen's, when it overlaps none). Any int is a valid saved coordinate. With no areas the
// saved position is kept.
QPoint PlaceOnScreens(int left, int top, const QSize& size, const QList<QRect>& areas);

// The available areas of the screens there are, the primary screen's first.
QList<QRect> AvailableScreenAreas();

} // namespace tarvis
