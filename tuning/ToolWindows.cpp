/*
 * Builds the four tool windows from fixed-geometry child widgets and gives the main window two
 * helpers for its View menu. Each window is a ToolWindow: a fixed-size Qt::Tool over its owner
 * that runs its closed callback after a close event. FilledRectangle makes the solid black, red
 * and green frames used as strips, markers and pointers. ToggleToolWindow shows or hides a window
 * and ticks its action. UntickOnClose sets the closed callback so that closing from the title bar
 * unticks the same action; both helpers set the shared configChanged flag.
 */
#include "tuning/ToolWindows.h"
#include "tuning/Soundcardtune.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tarvis {

ToolWindow::ToolWindow(QWidget* owner, const QString& caption, const QSize& size)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(caption);
    setFixedSize(size);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
    // The callback runs after the base handling and only when one is set; hiding a window through
    // ToggleToolWindow sends no close event, so it does not run then.
    QWidget::closeEvent(event);
    if (closed) {
        closed();
    }
}

namespace {

QFrame* FilledRectangle(QWidget* parent, const QRect& geometry, const QColor& colour) {
    auto* frame = new QFrame(parent);
    frame->setGeometry(geometry);
    // Auto-fill paints the whole frame in the palette's Window colour, which is what makes it a
    // solid rectangle; the parent owns the frame.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
    return frame;
}

} // namespace

TAmplitudeTuneFrm::TAmplitudeTuneFrm(QWidget* owner)
    : ToolWindow(owner, QStringLiteral("Amplitude Bars"),
                 QSize(kBarLeft * 2 + kBarWidth, 4 * (kBarHeight + 6) + 6)) {
    for (int i = 0; i < 4; ++i) {
        TuneBar[i] = new QProgressBar(this);
        TuneBar[i]->setObjectName(QStringLiteral("TuneBar%1").arg(i + 1));
        TuneBar[i]->setGeometry(kBarLeft, 6 + i * (kBarHeight + 6), kBarWidth, kBarHeight);
        TuneBar[i]->setRange(0, 100);
        TuneBar[i]->setValue(0);
        TuneBar[i]->setTextVisible(false);
        TuneBar[i]->setAccessibleName(QStringLiteral("Amplitude bar %1").arg(i + 1));
    }
    auto marker = [this](const QProgressBar* bar, const char* name) {
        // Each marker is a 2-pixel red line as tall as its bar and at the bar's y. It starts at x
        // = 0 and stays hidden until SetSquelchMarkers places it.
        QFrame* m = FilledRectangle(this, QRect(0, bar->y(), 2, kBarHeight), QColor(255, 0, 0));
        m->setObjectName(QLatin1String(name));
        m->hide();
        return m;
    };
    PrintSquelch = marker(TuneBar[0], "PrintSquelch");
    PrintSquelch2 = marker(TuneBar[3], "PrintSquelch2");
}

void TAmplitudeTuneFrm::SetSquelchMarkers(int left, bool visible) {
    // Only x moves, and raise keeps the marker drawn over its bar. Example:
    // PrintSquelchMarkerLeft(58) = 359 / 67 = 5, and PrintSquelchMarkerLeft(99) = 7821 / 67 = 116.
    for (QFrame* m : {PrintSquelch, PrintSquelch2}) {
        m->move(left, m->y());
        m->setVisible(visible);
        m->raise();
    }
}

TFrequencyTuneFrm::TFrequencyTuneFrm(QWidget* owner)
    : ToolWindow(owner, QStringLiteral("Frequency Tune"), QSize(233, 78)) {
    // The pointer, at y = 10 and 18 high, sits inside this black strip from y = 8 to 30. At
    // kCentreLeft it covers columns 113 to 120 of the strip's 8 to 224.
    Shape1 = FilledRectangle(this, QRect(8, 8, 217, 22), QColor(0, 0, 0));
    Shape1->setObjectName(QStringLiteral("Shape1"));
    FreqPointer = FilledRectangle(this, QRect(kCentreLeft, 10, 8, 18), QColor(0, 255, 0));
    FreqPointer->setObjectName(QStringLiteral("FreqPointer"));
    FreqPointer->setAccessibleName(QStringLiteral("Frequency pointer"));
    FreqMeter = new QLabel(
        QStringLiteral("-35                              0                            +35"), this);
    FreqMeter->setObjectName(QStringLiteral("FreqMeter"));
    FreqMeter->setGeometry(8, 34, 217, 16);
    QFont small = FreqMeter->font();
    small.setPointSize(7);
    FreqMeter->setFont(small);
    TuneSlowlyLabel = new QLabel(QStringLiteral("Tune Slowly!"), this);
    TuneSlowlyLabel->setGeometry(8, 54, 217, 18);
    TuneSlowlyLabel->setAlignment(Qt::AlignCenter);
}

void TFrequencyTuneFrm::PlacePointer(int left, const QColor& colour) {
    FreqPointer->move(left, FreqPointer->y());
    // A default-constructed QColor is invalid, so passing QColor() moves the pointer without
    // recolouring it.
    if (colour.isValid()) {
        QPalette palette = FreqPointer->palette();
        palette.setColor(QPalette::Window, colour);
        FreqPointer->setPalette(palette);
    }
}

QColor TFrequencyTuneFrm::PointerColour() const {
    // Reads back the Window-role colour set by the constructor or by PlacePointer.
    return FreqPointer->palette().color(QPalette::Window);
}

TMirvolStatisticsFrm::TMirvolStatisticsFrm(QWidget* owner)
    : ToolWindow(owner, QStringLiteral("Mirvol Stats"), QSize(260, 190)) {
    auto* layout = new QHBoxLayout(this);
    // Adds one group box of six rows, each a label and a read-only box, and stores each box
    // through the matching pointer in boxes; the order of mine and his must follow the labels, MOD
    // to ECC.
    auto group = [&](const QString& title, const QString& side, QLineEdit** boxes[6]) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        const char* labels[] = {"MOD", "S/N", "FREQ", "PHS", "TPUT", "ECC"};
        for (int i = 0; i < 6; ++i) {
            auto* label = new QLabel(QLatin1String(labels[i]), box);
            auto* edit = new QLineEdit(box);
            edit->setReadOnly(true);
            edit->setAccessibleName(side + QLatin1Char(' ') + QLatin1String(labels[i]));
            label->setBuddy(edit);
            grid->addWidget(label, i, 0);
            grid->addWidget(edit, i, 1);
            *boxes[i] = edit;
        }
        layout->addWidget(box);
    };
    QLineEdit** mine[6] = {&MyModBox, &MySNRBox, &MyFreqBox, &MyPHSBox, &MyTPUTBox, &MyECCBox};
    QLineEdit** his[6] = {&HisModBox, &HisSNRBox, &HisFreqBox, &HisPHSBox, &HisTPUTBox, &HisECCBox};
    // The Local group goes to the left of the Remote group in the window's horizontal layout.
    group(QStringLiteral("Local"), QStringLiteral("Local"), mine);
    group(QStringLiteral("Remote"), QStringLiteral("Remote"), his);
}

TSoundTuneFrm::TSoundTuneFrm(QWidget* owner)
    : ToolWindow(owner, QStringLiteral("Sound Card Tune"), QSize(kSoundTuneWidth, 104)) {
    auto blackPanel = [this](const char* name, const QRect& geometry) {
        QFrame* panel = FilledRectangle(this, geometry, QColor(0, 0, 0));
        panel->setObjectName(QLatin1String(name));
        return panel;
    };
    // The panels stack 50, 30 and 24 pixels high to fill the 104-pixel height. Each view sizes
    // itself to its panel's rect when it is made, so the waterfall is 360 by 50.
    WaterfallPanel = blackPanel("WaterfallPanel", QRect(0, 0, kSoundTuneWidth, 50));
    WaterfallView = new TWaterfallView(WaterfallPanel);
    ScalePanel = blackPanel("ScalePanel", QRect(0, 50, kSoundTuneWidth, 30));
    // The scale is owned by its panel and kept nowhere else; TunePanel stays empty here.
    new TScaleView(ScalePanel);
    TunePanel = blackPanel("TunePanel", QRect(0, 80, kSoundTuneWidth, 24));
}

void ToggleToolWindow(QWidget& window, QAction& item, bool& configChanged) {
    if (window.isHidden()) {
        window.show();
        window.update();
    } else {
        window.hide();
    }
    // setCheckable runs on every call, so an item not made checkable still shows the tick;
    // configChanged is set whether the window was shown or hidden.
    item.setCheckable(true);
    item.setChecked(!window.isHidden());
    configChanged = true;
}

void UntickOnClose(ToolWindow& window, QAction& item, bool& configChanged) {
    // item and configChanged are captured by reference, so both must outlive the window; a later
    // call replaces the earlier callback.
    window.closed = [&item, &configChanged] {
        item.setChecked(false);
        configChanged = true;
    };
}

} // namespace tarvis
