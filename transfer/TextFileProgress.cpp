/*
 * Shows one text file's progress in a non-modal, always-on-top window. ShowFile records the size,
 * sets the gauge's range and centres the window on the primary screen; SetProgress then moves the
 * gauge using the size ShowFile stored, so ShowFile must come first for each file.
 */
#include "transfer/TextFileProgress.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvis {

namespace {

// The gauge holds an int; larger files count in coarser steps.
int Units(qint64 value, qint64 size) {
    // The step is 1 below 2,147,483,647 bytes; a 3,000,000,000-byte file gives 3,000,000,000 /
    // 2,147,483,647 + 1 = 2, so counts are halved and the maximum is 1,500,000,000.
    const qint64 step = size / 0x7FFFFFFF + 1;
    return static_cast<int>(std::clamp<qint64>(value / step, 0, 0x7FFFFFFF));
}

} // namespace

TdlgTextFileProgress::TdlgTextFileProgress(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("dlgTextFileProgress"));
    setWindowTitle(QStringLiteral("Text File Transfer"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(panel);
    lblTextFileName = new QLabel(panel);
    lblTextFileName->setObjectName(QStringLiteral("lblTextFileName"));
    gaugeTextFileProgress = new QProgressBar(panel);
    gaugeTextFileProgress->setObjectName(QStringLiteral("gaugeTextFileProgress"));
    gaugeTextFileProgress->setAccessibleName(QStringLiteral("Text file progress"));
    lblTextFileSize = new QLabel(panel);
    lblTextFileSize->setObjectName(QStringLiteral("lblTextFileSize"));
    inner->addWidget(lblTextFileName);
    inner->addWidget(gaugeTextFileProgress);
    inner->addWidget(lblTextFileSize);
    layout->addWidget(panel);
    SpeedButton2 = new QPushButton(QStringLiteral("Close this window"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setFlat(true);
    layout->addWidget(SpeedButton2, 0, Qt::AlignHCenter);
    // The button only hides the window; nothing here stops the file.
    connect(SpeedButton2, &QPushButton::clicked, this, &QWidget::hide);
    resize(330, 140);
}

void TdlgTextFileProgress::ShowFile(const QString& name, qint64 size, qint64 sent) {
    size_ = size;
    lblTextFileName->setText(QStringLiteral("File name: ") + name);
    lblTextFileSize->setText(QStringLiteral("File size: ") + QString::number(size));
    // At least 1, so an empty file gives a range of 0 to 1 and not Qt's busy indicator.
    gaugeTextFileProgress->setRange(0, std::max(1, Units(size, size)));
    SetProgress(sent);
    // Without a primary screen the window is shown without being moved.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void TdlgTextFileProgress::SetProgress(qint64 sent) {
    // Counts past the size stay at a full gauge.
    gaugeTextFileProgress->setValue(
        std::min(gaugeTextFileProgress->maximum(), Units(sent, size_)));
}

} // namespace tarvis
