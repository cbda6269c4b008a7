/*
 * Turns spectra into a scrolling colour waterfall and draws the frequency scale beneath it, both
 * on the tuning strip's pixel scale. ClickablePaintBox fills its parent's rect and, on a button
 * release inside itself, posts the release's x to the target given by SetClickTarget.
 * TWaterfallView builds on it and keeps an RGB32 image. AddRow shifts that image down a row,
 * colours the new top row from spectrum bins and repaints. TScaleView places its ticks with
 * TuneStripX, so they line up with the strip.
 */
#include "tuning/Soundcardtune.h"
#include "platform/WindowMessage.h"
#include "tuning/TuneView.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarvis {

QRgb WaterfallColour(int value) {
    const int i = std::clamp(value, 0, 255);
    // Example: value 100 falls in the second band and gives qRgb(0, 144, 255).
    if (i < 64) {
        return qRgb(0, 0, 4 * i);
    }
    if (i < 128) {
        return qRgb(0, 4 * (i - 64), 255);
    }
    if (i < 192) {
        // The min keeps blue at 255 at i = 128, where 256 would be out of a channel's range; by
        // 191 blue is down to 4.
        return qRgb(4 * (i - 128), 255, std::min(255, 256 - 4 * (i - 128)));
    }
    if (i < 255) {
        return qRgb(255, 255, 4 * (i - 192));
    }
    return qRgb(0, 0, 0);
}

int TuneClickFrequency(int x) {
    if (x == 0) {
        return 0;
    }
    // Example: x = 10 gives trunc(50 * 7.8125) = trunc(390.625) = 390 Hz.
    return static_cast<int>(std::trunc((x + 40) * 7.8125));
}

ClickablePaintBox::ClickablePaintBox(QWidget* parent) : QWidget(parent) {
    if (parent != nullptr) {
        setGeometry(parent->rect());
    }
    setCursor(Qt::CrossCursor);
}

void ClickablePaintBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A release dragged outside the box posts nothing, and the base handler runs either way.
    if (rect().contains(at)) {
        PostWindowMessage(clickTarget_, kTuneClickMessage, at.x(), 0);
    }
    QWidget::mouseReleaseEvent(event);
}

TWaterfallView::TWaterfallView(QWidget* parent) : ClickablePaintBox(parent) {
    setAccessibleName(QStringLiteral("Waterfall"));
    // The size is the parent's rect taken by ClickablePaintBox, for example 360 by 50 in the
    // sound-card tuning window; RGB32 lets AddRow treat a scan line as QRgb values.
    picture_ = QImage(size(), QImage::Format_RGB32);
    picture_.fill(Qt::black);
}

void TWaterfallView::resizeEvent(QResizeEvent* event) {
    QImage resized(size(), QImage::Format_RGB32);
    resized.fill(Qt::black);
    // Old rows keep their place at the top left: growing adds black at the right and bottom, and
    // shrinking crops there.
    QPainter(&resized).drawImage(0, 0, picture_);
    picture_ = resized;
    QWidget::resizeEvent(event);
}

void TWaterfallView::AddRow(const std::int32_t* spectrum, int count) {
    const int width = picture_.width();
    const int height = picture_.height();
    // An empty picture, as when the box has no parent, takes no row.
    if (width <= 0 || height <= 0) {
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(picture_.bytesPerLine());
    // Rows are copied from the bottom up, so each is read before it is overwritten; the old bottom
    // row is lost.
    for (int y = height - 1; y > 0; --y) {
        std::memcpy(picture_.scanLine(y), picture_.constScanLine(y - 1), rowBytes);
    }
    auto* top = reinterpret_cast<QRgb*>(picture_.scanLine(0));
    for (int x = 0; x < width; ++x) {
        // Column x shows every second bin from 77: x = 0 is bin 77 and x = 359 is bin 795. A
        // column whose bin reaches 896 or count is black.
        const int bin = kWaterfallFirstBin + 2 * x;
        top[x] = bin < kWaterfallBinLimit && bin < count ? WaterfallColour(spectrum[bin])
                                                         : qRgb(0, 0, 0);
    }
    update();
}

void TWaterfallView::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, picture_);
}

TScaleView::TScaleView(QWidget* parent) : QWidget(parent) {
    if (parent != nullptr) {
        setGeometry(parent->rect());
    }
    setAccessibleName(QStringLiteral("Frequency scale"));
}

void TScaleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(7);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Ticks run from 400 Hz (column 12) to 3000 Hz (column 345); multiples of 500 get a six-pixel
    // tick and a label.
    for (int f = 400; f <= 3000; f += 100) {
        const int x = TuneStripX(f);
        const bool major = f % 500 == 0;
        painter.drawLine(x, 0, x, major ? 5 : 2);
        if (major) {
            // Centred on its tick, kept inside the scale however wide the font draws it.
            const QString label = QString::number(f);
            const int labelWidth = metrics.horizontalAdvance(label);
            // The outer max keeps the clamp's bounds in order when a label is wider than the
            // scale.
            const int left = std::clamp(x - labelWidth / 2, 0, std::max(0, width() - labelWidth));
            // The label's top sits at y = 6, just under the long ticks.
            painter.drawText(left, 6 + metrics.ascent(), label);
        }
    }
}

} // namespace tarvis
