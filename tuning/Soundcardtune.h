#pragma once
// The sound-card tuning window's spectrum pictures: the waterfall the engine's spectra scroll
// down, and the frequency scale under it. Both share the tuning strip's scale of 7.8125 Hz per
// pixel from 300.78125 Hz.
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace tarvis {

// Column i of the waterfall shows spectrum bin 77 + 2i; bins from 896 on are never shown.
constexpr int kWaterfallFirstBin = 77;
constexpr int kWaterfallBinLimit = 896;
// What the engine is asked for on each new spectrum: bins 0..1022.
constexpr int kFftBufferSize = 1023;
// The width of the tuning window's pictures: the scale's last label, 3000 Hz, stands at
// x = 345 and needs room for half its width beside it (at 300 pixels it would fall off).
constexpr int kSoundTuneWidth = 360;

// The waterfall's colour of a spectrum value: 0..63 black to blue, ..127 blue to cyan, ..191
// cyan to yellow, ..254 yellow to white, 255 black. Values outside 0..255 are clamped.
QRgb WaterfallColour(int value);

// The frequency a click at pixel x of the waterfall or the strip selects: 0 at x = 0, else
// trunc((x + 40) * 7.8125) Hz.
int TuneClickFrequency(int x);

// A black paint box; releasing a mouse button over it posts message 3029 with the mouse's x
// to the click target.
class ClickablePaintBox : public QWidget {
public:
    explicit ClickablePaintBox(QWidget* parent);
    void SetClickTarget(QObject* target) { clickTarget_ = target; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QObject* clickTarget_ = nullptr;
};

class TWaterfallView : public ClickablePaintBox {
public:
    explicit TWaterfallView(QWidget* parent);

    // Moves the picture down one row (the bottom row drops off) and draws the new top row
    // from `spectrum`, indexed by bin from 0 and holding `count` values.
    void AddRow(const std::int32_t* spectrum, int count);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};

// The scale under the waterfall: a tick every 100 Hz, a longer one every 500 Hz labelled with
// its frequency.
class TScaleView : public QWidget {
public:
    explicit TScaleView(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvis
