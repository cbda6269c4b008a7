/*
 * Builds a raised panel that reports a firmware download: a title, the file name, a progress gauge
 * and an Abort button, hidden until shown. The expected order is ShowPanel with the file size,
 * then SetProgress with the amount written, then ShowSuccess or HidePanel. ShowSuccess turns the
 * name red and disables Abort, and only HidePanel puts both back, so it must run before the panel
 * is reused. The onShow and onAbort callbacks, when set, are how the owner hears of the panel
 * being shown or aborted.
 */
#include "firmware/FirmwarePanel.h"
#include "platform/Centring.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvis {

TFirmwarePanel::TFirmwarePanel(QWidget* mainWindow) : QFrame(mainWindow) {
    setObjectName(QStringLiteral("pnlFWDownload"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(3);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    TitleLabel = new QLabel(QStringLiteral("Firmware Download"), this);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    TitleLabel->setAlignment(Qt::AlignCenter);
    FileNameBox = new QLabel(this);
    FileNameBox->setObjectName(QStringLiteral("FileNameBox"));
    FileNameBox->setAlignment(Qt::AlignCenter);
    FileNameBox->setFrameShape(QFrame::StyledPanel);
    FileNameBox->setAccessibleName(QStringLiteral("Firmware file"));
    DownloadGauge = new QProgressBar(this);
    DownloadGauge->setObjectName(QStringLiteral("DownloadGauge"));
    DownloadGauge->setAccessibleName(QStringLiteral("Download progress"));
    // The range is 0..1 rather than 0..0 because QProgressBar shows a busy indicator instead of a
    // bar when minimum equals maximum.
    DownloadGauge->setRange(0, 1);
    DownloadGauge->setValue(0);
    Button20 = new QPushButton(QStringLiteral("Abort"), this);
    Button20->setObjectName(QStringLiteral("Button20"));
    layout->addWidget(TitleLabel);
    layout->addWidget(FileNameBox);
    layout->addWidget(DownloadGauge);
    layout->addWidget(Button20, 0, Qt::AlignHCenter);
    connect(Button20, &QPushButton::clicked, this, &TFirmwarePanel::Button20Click);
    resize(320, 150);
    hide();
}

void TFirmwarePanel::Button20Click() {
    if (onAbort) {
        onAbort();
    }
}

void TFirmwarePanel::SetNameColour(const QColor& colour) {
    QPalette palette = FileNameBox->palette();
    palette.setColor(QPalette::WindowText, colour);
    FileNameBox->setPalette(palette);
}

void TFirmwarePanel::ShowPanel(const QString& fileName, int size) {
    if (onShow) {
        onShow();
    }
    if (const QWidget* window = parentWidget()) {
        CentreOnWindow(*this, *window);
    }
    FileNameBox->setText(fileName);
    // The same rule applies to an empty or negative size: 0 gives a range of 0..1, so the gauge
    // stays an empty bar instead of turning busy.
    DownloadGauge->setRange(0, std::max(1, size));
    DownloadGauge->setValue(0);
    show();
    raise();
    // Unlike update, repaint paints before returning, so the panel shows even before control goes
    // back to the event loop.
    repaint();
}

void TFirmwarePanel::SetProgress(int written) {
    DownloadGauge->setValue(written);
}

void TFirmwarePanel::ShowSuccess() {
    // Abort is disabled after success; HidePanel re-enables it and restores the black name colour.
    SetNameColour(Qt::red);
    FileNameBox->setText(QStringLiteral("Success!\n Reseting Modem. Please wait."));
    Button20->setEnabled(false);
    repaint();
}

void TFirmwarePanel::HidePanel() {
    Button20->setEnabled(true);
    hide();
    SetNameColour(Qt::black);
}

void TFirmwarePanel::SetBusyCursor(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        // Every override cursor is popped, not just one: setOverrideCursor stacks, so several busy
        // calls are all undone by one non-busy call.
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
        }
    }
}

} // namespace tarvis
