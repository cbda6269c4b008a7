/*
 * The fax panel that FaxTransfer draws on, built as a raised frame over the main window. It lays
 * out labels in a grid and owns a progress bar whose range is scaled to fit an int. The gauge
 * keeps its own unscaled maximum and position for FaxTransfer to read back. The frame starts
 * hidden, and ShowPanel centres it the first time it appears.
 */
#include "transfer/FaxTransferPanel.h"

#include "platform/Centring.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

namespace tarvis {

namespace {

constexpr int kPanelWidth = 329;
constexpr int kPanelHeight = 190;
// The largest value a QProgressBar's int range can hold.
constexpr std::uint32_t kGaugeLimit = 0x7FFFFFFF;

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TFAXTransferPanel::TFAXTransferPanel(QWidget* mainWindow) : QFrame(mainWindow) {
    setObjectName(QStringLiteral("FAXTransferPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(3);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    auto label = [this](const char* name, const char* caption) {
        auto* l = new QLabel(QLatin1String(caption), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    FAXTransferLabel = label("FAXTransferLabel", "FAX Transfer in Progress");
    QFont bold = FAXTransferLabel->font();
    bold.setBold(true);
    FAXTransferLabel->setFont(bold);
    FAXTransferLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(FAXTransferLabel, 0, 0, 1, 2);
    Label3 = label("Label3", "FAX Size:");
    FAXTotalBytes = label("FAXTotalBytes", "");
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(FAXTotalBytes, 1, 1);
    FAXSentLabel = label("FAXSentLabel", "Sent:");
    FAXReceiveLabel = label("FAXReceiveLabel", "Received:");
    FAXReceivedBytes = label("FAXReceivedBytes", "");
    grid->addWidget(FAXSentLabel, 2, 0);
    // "Sent:" and "Received:" share one cell, and ShowDirection keeps just one of them visible.
    grid->addWidget(FAXReceiveLabel, 2, 0);
    grid->addWidget(FAXReceivedBytes, 2, 1);
    FAXReceiveLabel->hide();
    FAXProgress = new QProgressBar(this);
    FAXProgress->setObjectName(QStringLiteral("FAXProgress"));
    FAXProgress->setAccessibleName(QStringLiteral("FAX progress"));
    FAXProgress->setRange(0, static_cast<int>(maximum_));
    FAXProgress->setValue(0);
    grid->addWidget(label("FAXProgressLabel", "Progress:"), 3, 0);
    grid->addWidget(FAXProgress, 3, 1);
    FAXStatusLabel = label("FAXStatusLabel", "");
    grid->addWidget(label("FAXStatusCaption", "Status:"), 4, 0);
    grid->addWidget(FAXStatusLabel, 4, 1);
    FAXElapsedTimeLabel = label("FAXElapsedTimeLabel", "Elapsed Time:");
    FAXElapsedTime = label("FAXElapsedTime", "");
    FAXTransferRateLabel = label("FAXTransferRateLabel", "Xfer Rate:");
    FAXTransferRate = label("FAXTransferRate", "");
    grid->addWidget(FAXElapsedTimeLabel, 5, 0);
    grid->addWidget(FAXElapsedTime, 5, 1);
    grid->addWidget(FAXTransferRateLabel, 6, 0);
    grid->addWidget(FAXTransferRate, 6, 1);
    // Elapsed time and rate stay hidden. SetRate still writes its text into the hidden label.
    for (QLabel* hidden : {FAXElapsedTimeLabel, FAXElapsedTime, FAXTransferRateLabel,
                           FAXTransferRate}) {
        hidden->hide();
    }
    grid->setColumnStretch(1, 1);
    resize(kPanelWidth, kPanelHeight);
    // Starting hidden lets ShowPanel's isVisible check centre the panel on its first showing.
    hide();
}

// The panel counts in 32-bit values but the bar takes ints, so values are divided by a step that
// brings maximum_ within kGaugeLimit. A maximum of 0x7FFFFFFE gives step 1 and the bar shows the
// values unchanged. A maximum of 0xFFFFFFFF gives 0xFFFFFFFF / 0x7FFFFFFF = 2, so step 3, and the
// top maps to 0x55555555.
int TFAXTransferPanel::Units(std::uint32_t value) const {
    const std::uint32_t step = maximum_ / kGaugeLimit + 1;
    return static_cast<int>(std::min<std::uint32_t>(value / step, kGaugeLimit));
}

std::string TFAXTransferPanel::Title() {
    return FAXTransferLabel->text().toStdString();
}
void TFAXTransferPanel::SetTitle(const std::string& text) {
    FAXTransferLabel->setText(Text(text));
}
std::string TFAXTransferPanel::Status() {
    return FAXStatusLabel->text().toStdString();
}
void TFAXTransferPanel::SetStatus(const std::string& text) {
    FAXStatusLabel->setText(Text(text));
}
void TFAXTransferPanel::SetTotal(const std::string& text) {
    FAXTotalBytes->setText(Text(text));
}
void TFAXTransferPanel::SetTransferred(const std::string& text) {
    // The same label shows the count for both directions; only the caption beside it changes.
    FAXReceivedBytes->setText(Text(text));
}
void TFAXTransferPanel::SetRate(const std::string& text) {
    FAXTransferRate->setText(Text(text));
}
std::uint32_t TFAXTransferPanel::GaugeMax() {
    return maximum_;
}
void TFAXTransferPanel::SetGaugeMax(std::uint32_t maximum) {
    // A zero total would give an empty range, so the maximum is at least 1. The bar value is
    // clamped to the maximum, while position_ keeps the raw count.
    maximum_ = std::max<std::uint32_t>(1, maximum);
    FAXProgress->setRange(0, Units(maximum_));
    FAXProgress->setValue(Units(std::min(position_, maximum_)));
}
std::uint32_t TFAXTransferPanel::GaugePos() {
    return position_;
}
void TFAXTransferPanel::SetGaugePos(std::uint32_t position) {
    // The stored position is left unclamped because FaxTransfer::Progress compares the incoming
    // count with GaugePos to decide where its gauge run starts.
    position_ = position;
    FAXProgress->setValue(Units(std::min(position_, maximum_)));
}
void TFAXTransferPanel::ShowDirection(bool sending) {
    // Every fax stage shows the size caption, whichever direction is chosen.
    Label3->show();
    FAXSentLabel->setVisible(sending);
    FAXReceiveLabel->setVisible(!sending);
}
void TFAXTransferPanel::ShowPanel() {
    if (!isVisible()) {
        if (const QWidget* window = parentWidget()) {
            CentreOnWindow(*this, *window);
        }
    }
    show();
    raise();
}
void TFAXTransferPanel::HidePanel() {
    hide();
}

} // namespace tarvis
