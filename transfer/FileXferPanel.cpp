/*
 * Builds the binary transfer panel once, hidden, and then redraws it wholesale from each
 * TransferPanel snapshot that ShowState receives. Every label, the button and the gauge are
 * rewritten on each call, so the panel keeps no state of its own beyond its widgets and its
 * visibility. The gauge is scaled by GaugeUnits so that 64-bit byte counts fit the int range a
 * QProgressBar holds.
 */
#include "transfer/FileXferPanel.h"

#include "platform/Centring.h"

#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace tarvis {

namespace {

constexpr int kPanelWidth = 340;
constexpr int kPanelHeight = 300;

// The gauge counts in a range a progress bar can hold, whatever the file's size.
int GaugeUnits(std::int64_t value, std::int64_t maximum) {
    constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
    if (maximum <= kLimit) {
        return static_cast<int>(std::clamp<std::int64_t>(value, 0, kLimit));
    }
    // Above the int range every count is divided by one step, maximum / kLimit + 1; for a
    // 5,000,000,000-byte file that is 5,000,000,000 / 2,147,483,647 + 1 = 3, so the maximum maps
    // to 1,666,666,666 and fits. Negative counts clamp to 0.
    return static_cast<int>(std::clamp<std::int64_t>(value / (maximum / kLimit + 1), 0, kLimit));
}

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TFileXferPanel::TFileXferPanel(QWidget* mainWindow) : QFrame(mainWindow) {
    setObjectName(QStringLiteral("FileXferPanel"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(3);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);

    XferLabel = new QLabel(this);
    XferLabel->setObjectName(QStringLiteral("XferLabel"));
    QFont bold = XferLabel->font();
    bold.setBold(true);
    XferLabel->setFont(bold);
    XferLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(XferLabel);

    auto* fields = new QFormLayout;
    auto field = [&](const char* name, const char* caption) {
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fields->addRow(QLatin1String(caption), value);
        return value;
    };
    XferFileName = field("XferFileName", "File Name:");
    XferFileSize = field("XferFileSize", "File Size:");
    XferCompSize = field("XferCompSize", "Xfer Size:");
    XferCompMethod = field("XferCompMethod", "Method:");
    XferBytes = field("XferBytes", "Bytes:");
    XferTime = field("XferTime", "Elapsed Time:");
    XferTput = field("XferTput", "Bytes/sec:");
    layout->addLayout(fields);

    XferGauge = new QProgressBar(this);
    XferGauge->setObjectName(QStringLiteral("XferGauge"));
    XferGauge->setAccessibleName(QStringLiteral("Transfer progress"));
    // A range of 0 to 1 rather than 0 to 0, which Qt draws as a busy indicator, so the gauge
    // starts empty.
    XferGauge->setRange(0, 1);
    XferGauge->setValue(0);
    layout->addWidget(XferGauge);

    CompleteFail = new QLabel(this);
    CompleteFail->setObjectName(QStringLiteral("CompleteFail"));
    CompleteFail->setFont(bold);
    CompleteFail->setAlignment(Qt::AlignCenter);
    QPalette red = CompleteFail->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    CompleteFail->setPalette(red);
    layout->addWidget(CompleteFail);

    butXferAbort = new QPushButton(QStringLiteral("&Abort"), this);
    butXferAbort->setObjectName(QStringLiteral("butXferAbort"));
    layout->addWidget(butXferAbort, 0, Qt::AlignHCenter);

    resize(kPanelWidth, kPanelHeight);
    hide();
}

void TFileXferPanel::ShowState(const TransferPanel& state) {
    XferLabel->setText(Text(state.label));
    XferFileName->setText(Text(state.fileName));
    XferFileSize->setText(Text(state.fileSize));
    XferCompSize->setText(Text(state.compSize));
    XferCompMethod->setText(Text(state.method));
    XferBytes->setText(Text(state.bytes));
    XferTime->setText(Text(state.time));
    XferTput->setText(Text(state.tput));
    CompleteFail->setText(Text(state.completeFail));
    butXferAbort->setText(Text(state.button));
    butXferAbort->setDefault(state.buttonDefault);
    // The maximum is at least 1 for the same reason: a zero-byte transfer would otherwise give a
    // range of 0 to 0.
    const int maximum = std::max(1, GaugeUnits(state.gaugeMax, state.gaugeMax));
    XferGauge->setRange(0, maximum);
    // Clamped to the maximum so that a position past the total shows a full gauge.
    XferGauge->setValue(std::min(maximum, GaugeUnits(state.gaugePos, state.gaugeMax)));
    // The fields are filled before the visibility check, so a hidden panel already holds the
    // latest figures when it is next shown.
    if (!state.visible) {
        hide();
        return;
    }
    // Centring and raising happen only on the change from hidden to shown, so later updates of a
    // visible panel leave it where it is.
    if (!isVisible()) {
        if (const QWidget* window = parentWidget()) {
            CentreOnWindow(*this, *window);
        }
        show();
        raise();
    }
    if (state.buttonDefault) {
        butXferAbort->setFocus();
    }
}

} // namespace tarvis
