#pragma once
// The binary transfer's panel on the main window: what is being sent or received, how far it
// has come, how long it has run and how fast, and the one button that aborts the transfer or,
// once it has ended, closes the panel. It only shows what the transfer protocol tells it.
#include "transfer/BinaryTransfer.h"

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarvis {

class TFileXferPanel : public QFrame {
public:
    explicit TFileXferPanel(QWidget* mainWindow);

    // Shows the panel's state; a panel that becomes visible is centred on the main window.
    void ShowState(const TransferPanel& state);

    QLabel* XferLabel = nullptr;
    QLabel* XferFileName = nullptr;
    QLabel* XferFileSize = nullptr;
    QLabel* XferCompSize = nullptr;
    QLabel* XferCompMethod = nullptr;
    QLabel* XferBytes = nullptr;
    QLabel* XferTime = nullptr;
    QLabel* XferTput = nullptr;
    QLabel* CompleteFail = nullptr;
    QProgressBar* XferGauge = nullptr;
    QPushButton* butXferAbort = nullptr;
};

} // namespace tarvis
