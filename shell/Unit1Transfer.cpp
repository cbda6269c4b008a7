// The main window's binary file transfer: the menu item that sends files, the panel and its
// button, and the transfer bound to the pump's data step and the dispatch thread.
#include "platform/Dialogs.h"
#include "shell/TransferBinding.h"
#include "shell/Unit1.h"
#include "modes/ModeSetup.h"
#include "transfer/FaxTransfer.h"
#include "transfer/FaxTransferPanel.h"
#include "transfer/FileXferPanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace tarvis {

namespace {

// QFile::encodeName gives the path in the file system's local 8-bit encoding, as a std::string for
// the transfer code.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

void TForm1::CreateFileTransfer() {
    // The abort button and the Send Binary File item both go to handlers that only forward to
    // transfer_.
    FileXferPanel = new TFileXferPanel(this);
    connect(FileXferPanel->butXferAbort, &QPushButton::clicked, this, &TForm1::butXferAbortClick);
    connect(mnuFilesSendBinaryFile, &QAction::triggered, this,
            &TForm1::mnuFilesSendBinaryFileClick);
    // One MainTransferLink fills both of the transfer's first two roles. TransferFlags binds the
    // pump's binary flags, the link's receiving flag and BinarySending, so all of them share a
    // single state.
    transferLink_ = std::make_unique<MainTransferLink>(MainTransferLink::Context{
        link_, *env_.clock, *env_.pump, *decoder_, *display_, *pump_, *env_.dialogs,
        *FileXferPanel, *reTXData, this});
    // The compressed copy of a file being sent is made among the system's temporary files, so
    // that nothing beside the operator's own file is ever written or removed for it.
    transfer_ = std::make_unique<BinaryTransfer>(
        *transferLink_, *transferLink_,
        TransferFlags{pump_->binary.awaitingReply, pump_->binary.sendingData,
                      link_.Flags().receiving, BinarySending},
        LocalPath(folders_.home), LocalPath(folders_.download), LocalPath(QDir::tempPath()));
    // The pump's binary hooks can only be set once transfer_ exists. Each hook forwards to the
    // transfer on every data step.
    pump_->binary.dataStep = [this] { return transfer_->DataStep(); };
    pump_->binary.finished = [this] { return transfer_->DataFinished(); };
    pump_->binary.holding = [this] { return transfer_->HoldingTail(); };

    // b refers to the member bars. The lambdas capture that reference, so they act on the form's
    // own buttons for as long as the form exists.
    ModeToolBars& b = bars;
    // The same eight MIRVOL buttons are locked and released as a group. Disconnect, Foxes and
    // Panic are handled apart from them.
    const auto mirvolButtons = [&b] {
        return std::array<QAction*, 8>{b.butMVLConnect, b.butMVLFEC,    b.butMVLTXEnable,
                                       b.butMVLMsg0,    b.butMVLMsgPlus, b.butMVLdeMY,
                                       b.butMVLHisDeMY, b.butMVLCallCQ};
    };
    FaxWindow w;
    w.readText = [this](int timeoutMs) { return transfer_->ReadText(timeoutMs); };
    w.setStatusPane1 = [this](const std::string& text) {
        SetStatusPane(1, QString::fromStdString(text));
        // repaint paints the status bar at once, not on a later pass of the event loop.
        StatusBar1->repaint();
    };
    w.setLinkEstablished = [this](bool on) { linkStatus.linkEstablished = on; };
    // Locking disables the eight buttons plus Disconnect and Foxes, and enables Panic. Releasing
    // enables only the eight and disables Panic, leaving Disconnect and Foxes as they are.
    w.lockMirvolButtons = [&b, mirvolButtons] {
        for (QAction* button : mirvolButtons()) {
            button->setEnabled(false);
        }
        b.butMVLDisconnect->setEnabled(false);
        b.butMVLFoxes->setEnabled(false);
        b.butMVLPanic->setEnabled(true);
    };
    w.startClearTimer = [this] { ClearFAXPanelTimer->start(); };
    w.setUpMirvol = [this] { SetUpMirvol(*modes_); };
    w.releaseMirvolButtons = [&b, mirvolButtons] {
        for (QAction* button : mirvolButtons()) {
            button->setEnabled(true);
        }
        b.butMVLPanic->setEnabled(false);
    };
    w.selectMirvol = [this] { mnuCodeMirvolClick(); };
    // The callbacks in w are moved into fax_, and the transfer then hands fax work to fax_ through
    // SetFaxHandler.
    fax_ = std::make_unique<FaxTransfer>(*FAXTransferPanel, std::move(w));
    transfer_->SetFaxHandler([this] { fax_->Handle(); });
    connect(ClearFAXPanelTimer, &QTimer::timeout, this, &TForm1::ClearFAXPanelTimerTimer);
}

void TForm1::ClearFAXPanelTimerTimer() {
    // The timer is stopped first, so each start clears the panel only once.
    ClearFAXPanelTimer->stop();
    fax_->ClearPanel();
}

void TForm1::mnuFilesSendBinaryFileClick() {
    const QStringList chosen = env_.dialogs->OpenFileNames(
        this, QStringLiteral("Select File For Binary Transfer ..."), folders_.upload,
        QStringLiteral("Text files (*.txt);;Executable files (*.exe);;All files (*.*)"),
        QStringLiteral("All files (*.*)"));
    // When the dialog is cancelled or nothing is chosen, the click does nothing.
    if (chosen.isEmpty()) {
        return;
    }
    // Only one transfer may run at a time. A new choice is refused while one is still active.
    if (transfer_->Active()) {
        env_.dialogs->MessageBox(
            QStringLiteral("A binary file transfer is still running. Abort it first, or wait "
                           "until it has ended."),
            QStringLiteral("Transfer Failure"), BoxButtons::Ok, BoxIcon::Stop);
        return;
    }
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(chosen.size()));
    // Every chosen file is converted to a local path and sent as a single batch, in the order the
    // dialog returned them.
    for (const QString& path : chosen) {
        paths.push_back(LocalPath(path));
    }
    transfer_->SendFiles(paths);
}

void TForm1::butXferAbortClick() {
    transfer_->AbortClick();
}

} // namespace tarvis
