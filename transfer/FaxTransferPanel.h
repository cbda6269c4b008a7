#pragma once
// The fax panel on the main window: the stage of the fax the modem carries, its size, how
// much has gone and a gauge of it.
#include "transfer/FaxTransfer.h"

#include <QFrame>

class QLabel;
class QProgressBar;

namespace tarvis {

class TFAXTransferPanel : public QFrame, public FaxView {
public:
    explicit TFAXTransferPanel(QWidget* mainWindow);

    QLabel* FAXTransferLabel = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* FAXTotalBytes = nullptr;
    QLabel* FAXSentLabel = nullptr;
    QLabel* FAXReceiveLabel = nullptr;
    QLabel* FAXReceivedBytes = nullptr;
    QProgressBar* FAXProgress = nullptr;
    QLabel* FAXStatusLabel = nullptr;
    QLabel* FAXElapsedTimeLabel = nullptr;
    QLabel* FAXElapsedTime = nullptr;
    QLabel* FAXTransferRateLabel = nullptr;
    QLabel* FAXTransferRate = nullptr;

    // FaxView
    std::string Title() override;
    void SetTitle(const std::string& text) override;
    std::string Status() override;
    void SetStatus(const std::string& text) override;
    void SetTotal(const std::string& text) override;
    void SetTransferred(const std::string& text) override;
    void SetRate(const std::string& text) override;
    std::uint32_t GaugeMax() override;
    void SetGaugeMax(std::uint32_t maximum) override;
    std::uint32_t GaugePos() override;
    void SetGaugePos(std::uint32_t position) override;
    void ShowDirection(bool sending) override;
    void ShowPanel() override;
    void HidePanel() override;

private:
    // The gauge holds an int: counts beyond it are shown in coarser units.
    int Units(std::uint32_t value) const;
    std::uint32_t maximum_ = 100;
    std::uint32_t position_ = 0;
};

} // namespace tarvis
