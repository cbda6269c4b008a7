/*
 * Keeps a window where the user can reach it. PlaceOnScreens leaves the position alone when the
 * window's top-left grip lies wholly on one area. Otherwise it moves the window onto the area it
 * overlaps most, or onto the first area when it overlaps none. AvailableScreenAreas lists the
 * primary screen first, which makes it that fallback. Sums use 64 bits, so edges near the int
 * limits cannot overflow.
 */
#include "shell/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarvis {

namespace {

// How much of a window, from its top-left corner, must be on a screen to take it by its title
// bar and move it.
constexpr std::int64_t kGripWidth = 100;
constexpr std::int64_t kGripHeight = 30;

struct Span {
    std::int64_t left, top, right, bottom; // right and bottom exclusive
};

Span SpanOf(const QRect& r) {
    return {r.left(), r.top(), std::int64_t{r.left()} + r.width(),
            std::int64_t{r.top()} + r.height()};
}

std::int64_t Overlap(const Span& a, const Span& b) {
    const std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The position within [low, high - length], or low when the length does not fit.
std::int64_t Fit(std::int64_t position, std::int64_t length, std::int64_t low, std::int64_t high) {
    // For example, position 1900 with length 300 in the area 0..1920 is clamped to [0, 1620],
    // giving 1620. With length 2000 the upper bound becomes max(0, -80) = 0, so the result is 0.
    return std::clamp(position, low, std::max(low, high - length));
}

} // namespace

QPoint PlaceOnScreens(int left, int top, const QSize& size, const QList<QRect>& areas) {
    if (areas.isEmpty()) {
        return {left, top};
    }
    // Empty sizes count as one pixel, so the grip always has an area to compare against.
    const std::int64_t width = std::max(1, size.width());
    const std::int64_t height = std::max(1, size.height());
    const Span window{left, top, left + width, top + height};
    const Span grip{left, top, left + std::min(width, kGripWidth),
                    top + std::min(height, kGripHeight)};
    const Span* best = nullptr;
    std::int64_t bestOverlap = 0;
    std::vector<Span> spans;
    spans.reserve(static_cast<std::size_t>(areas.size()));
    for (const QRect& area : areas) {
        spans.push_back(SpanOf(area));
    }
    for (const Span& area : spans) {
        // The grip must lie inside a single area; a grip split across two adjacent screens fails
        // this test, and the window is moved.
        if (Overlap(grip, area) == (grip.right - grip.left) * (grip.bottom - grip.top)) {
            return {left, top};
        }
        // The comparison is strict, so on a tie the earlier area keeps its place.
        if (const std::int64_t overlap = Overlap(window, area); overlap > bestOverlap) {
            best = &area;
            bestOverlap = overlap;
        }
    }
    const Span& area = best != nullptr ? *best : spans.front();
    return {static_cast<int>(Fit(left, width, area.left, area.right)),
            static_cast<int>(Fit(top, height, area.top, area.bottom))};
}

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        areas << primary->availableGeometry();
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas << screen->availableGeometry();
        }
    }
    return areas;
}

} // namespace tarvis
