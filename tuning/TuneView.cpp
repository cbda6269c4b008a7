/*
 * Turns a display index and the mark, space and centre frequencies into the tuning strip's markers
 * and its window's caption. Each setter stores its value and calls Changed, which sets the caption
 * window's title when Caption returns a non-empty string and then schedules a repaint. paintEvent
 * asks Markers for the current tones and draws each one as a green line with a yellow label. The
 * column comes from TuneStripX, the same scale the waterfall and its frequency scale use.
 */
#include "tuning/TuneView.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace tarvis {

namespace {

// The markers' lines run from y = 9 to y = 12; labels stand at the top.
constexpr int kLineTop = 9;
// fillRect covers 9 to 12 inclusive, so each line is 4 pixels high.
constexpr int kLineBottom = 12;

// Example: the default mark of 2125 Hz gives x = 233 and, with offset 3, a label at 230.
TuneMarker Marker(const QString& label, int frequency, int labelOffset) {
    const int x = TuneStripX(frequency);
    return {label, frequency, x, x - labelOffset};
}

// Caption calls this only for indices 0 to 3, so the default case covers AMTOR.
const char* ToneModeName(int index) {
    switch (index) {
    case kTuneBaudot:
        return " - Baudot";
    case kTuneAscii:
        return "- ASCII";
    case kTunePMode:
        return "- PMode";
    default:
        return "- TOR";
    }
}

} // namespace

int TuneStripX(double frequency) {
    // 0.128 is 1 / 7.8125. Example: 1000 Hz gives trunc(699.21875 * 0.128) = trunc(89.5) = 89.
    // Truncation toward zero puts 300.78125 Hz, and frequencies a little below it, at column 0.
    return static_cast<int>(std::trunc((frequency - 300.78125) * 0.128));
}

TTuneView::TTuneView(QWidget* parent, QWidget* captionWindow)
    : ClickablePaintBox(parent), captionWindow_(captionWindow) {
    // No background fill is needed, because paintEvent covers the whole widget with its bitmap.
    setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Tuning strip"));
}

void TTuneView::SetDisplayIndex(int index) {
    displayIndex_ = index;
    Changed();
}

void TTuneView::SetMark(int hertz) {
    mark_ = hertz;
    Changed();
}

void TTuneView::SetSpace(int hertz) {
    space_ = hertz;
    Changed();
}

void TTuneView::SetCenter(int hertz) {
    center_ = hertz;
    Changed();
}

void TTuneView::Changed() {
    const QString caption = Caption();
    // A null caption window or an empty caption leaves the title as it was.
    if (captionWindow_ != nullptr && !caption.isEmpty()) {
        captionWindow_->setWindowTitle(caption);
    }
    update();
}

QString TTuneView::Caption() const {
    const QString base = QStringLiteral("Sound Card Tune ");
    if (displayIndex_ >= kTuneBaudot && displayIndex_ <= kTuneAmtor) {
        // Example: ASCII with the default tones reads "Sound Card Tune - ASCII (M: 2125  S: 2295
        // )".
        return base + QLatin1String(ToneModeName(displayIndex_)) + QStringLiteral(" (M: ") +
               QString::number(mark_) + QStringLiteral("  S: ") + QString::number(space_) +
               QStringLiteral(" )");
    }
    if (displayIndex_ == kTunePsk31) {
        return base + QStringLiteral("- PSK31 (Center: ") + QString::number(center_) +
               QStringLiteral(" )");
    }
    if (displayIndex_ == kTuneMirvol2000) {
        return base + QStringLiteral("- MIRVOL 2000");
    }
    // Indices 6 to 9 name channels AF1 to AF4; for example, index 7 gives "- MIRVOL-II (AF2)".
    if (displayIndex_ >= kTuneMirvolChannel1 && displayIndex_ <= kTuneMirvolChannel1 + 3) {
        return base + QStringLiteral("- MIRVOL-II (AF") +
               QString::number(displayIndex_ - kTuneMirvolChannel1 + 1) + QStringLiteral(")");
    }
    // Before any mode has set it the window keeps the caption it was made with.
    return QString();
}

std::vector<TuneMarker> TTuneView::Markers() const {
    std::vector<TuneMarker> markers;
    if (displayIndex_ >= kTuneBaudot && displayIndex_ <= kTuneAmtor) {
        markers.push_back(Marker(QStringLiteral("M"), mark_, 3));
        markers.push_back(Marker(QStringLiteral("S"), space_, 2));
    } else if (displayIndex_ == kTunePsk31) {
        markers.push_back(Marker(QStringLiteral("C"), center_, 3));
    } else if (displayIndex_ == kTuneMirvol2000) {
        // Eight tones 250 Hz apart, from 625 to 2375 Hz; 625 Hz lands at column 41.
        for (int k = 0; k < 8; ++k) {
            markers.push_back(Marker(QStringLiteral("T%1").arg(k + 1), 625 + 250 * k, 4));
        }
    } else if (displayIndex_ >= kTuneMirvolChannel1 && displayIndex_ <= kTuneMirvolChannel1 + 3) {
        // Each channel has four tones 125 Hz apart, starting at 562 Hz plus 500 Hz per channel:
        // AF1 covers 562 to 937 Hz and AF4 covers 2062 to 2437 Hz.
        const int first = 562 + 500 * (displayIndex_ - kTuneMirvolChannel1);
        for (int k = 0; k < 4; ++k) {
            markers.push_back(Marker(QStringLiteral("T%1").arg(k + 1), first + 125 * k, 4));
        }
    }
    return markers;
}

void TTuneView::paintEvent(QPaintEvent*) {
    // Drawn whole on a bitmap first, then copied, so the strip never shows half a picture.
    QPixmap bitmap(size());
    bitmap.fill(Qt::black);
    {
        // The painter is scoped so that it has finished with the bitmap before the bitmap is
        // copied.
        QPainter painter(&bitmap);
        QFont font(QStringLiteral("Tahoma"));
        font.setPointSize(7);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        for (const TuneMarker& m : Markers()) {
            painter.fillRect(m.x, kLineTop, 2, kLineBottom - kLineTop + 1, Qt::green);
            painter.setPen(Qt::yellow);
            // Putting the baseline at the ascent puts each label's top at y = 0, above the lines
            // that start at y = 9.
            painter.drawText(m.labelLeft, metrics.ascent(), m.label);
        }
    }
    QPainter(this).drawPixmap(0, 0, bitmap);
}

} // namespace tarvis
