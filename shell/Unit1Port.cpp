// The main window when the modem's port goes away (a USB adapter pulled, a modem switched off)
// and comes back: the operator is told at once, nothing more goes out, what is typed stays in
// the transmit pane, and the port is tried quietly every second until the modem answers the
// start-up exchange again and has been set up for the mode in force.
#include "link/Handshake.h"
#include "link/PortNames.h"
#include "platform/Sound.h"
#include "shell/Unit1.h"

#include <QMessageBox>
#include <QTimer>

namespace tarvis {

namespace {
// How often a port that has gone is tried again.
constexpr int kPortRetryMs = 1000;
} // namespace

void TForm1::CreatePortWatch() {
    PortRetryTimer = MakeTimer(kPortRetryMs);
    // It keeps trying until the modem is back.
    PortRetryTimer->setSingleShot(false);
    connect(PortRetryTimer, &QTimer::timeout, this, &TForm1::PortRetryTimerTimer);
    // The notice does not block: the program keeps running, and trying the port, while the
    // operator reads it.
    PortNotice = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, this);
    PortNotice->setObjectName(QStringLiteral("PortNotice"));
    PortNotice->setModal(false);
    PortNotice->setWindowModality(Qt::NonModal);
    // Reported on the receive thread; handled here, in turn with everything else.
    link_.SetPortGoneHandler([this] {
        QMetaObject::invokeMethod(this, [this] { PortGone(); }, Qt::QueuedConnection);
    });
}

void TForm1::ShowPortNotice(QMessageBox::Icon icon, const QString& title, const QString& text) {
    PortNotice->setIcon(icon);
    PortNotice->setWindowTitle(title);
    PortNotice->setText(text);
    PortNotice->show();
    PortNotice->raise();
}

void TForm1::PortGone() {
    // Before the main window is up the start-up exchange finds out for itself; a port lost
    // while it is set up again is seen when that ends.
    if (closed_ || !started_ || portLost_ || restartingPort_ || !link_.PortGone()) {
        return;
    }
    portLost_ = true;
    link_.ReleaseGonePort();
    // What a failed link does: files closed, the link controls back to idle.
    decoder_->PortGone();
    SetStatusPane(1, PortName + QStringLiteral(" LOST"));
    env_.sound->Exclamation();
    ShowPortNotice(QMessageBox::Warning, QStringLiteral("Modem lost"),
                   PortName + QStringLiteral(" has gone: the modem was switched off or its cable "
                                             "or adapter unplugged.\n\nTarvis tries the port every "
                                             "second and sets the modem up again when it is "
                                             "back. What you type is kept until then."));
    PortRetryTimer->start();
}

void TForm1::PortRetryTimerTimer() {
    if (closed_ || restartingPort_ || !portLost_) {
        PortRetryTimer->stop();
        return;
    }
    const std::string device = ComPortDevice(folders_.home.toStdString(), PortName.toStdString());
    if (device.empty() || !link_.OpenPort(device)) {
        return; // not back yet: quietly
    }
    restartingPort_ = true;
    PortRetryTimer->stop();
    DisplayThread* display = link_.Display();
    if (display != nullptr) {
        // The exchange reads the ring itself.
        display->Suspend();
    }
    link_.HoldTransmit(true);
    HandshakeContext context = HandshakeContextFor();
    QString fault;
    const RestartResult result = RestartModem(context, identity, fault,
                                              [this] { return closed_ || link_.PortGone(); });
    bool retry = false;
    switch (result) {
    case RestartResult::Back:
        SendInitialSettings();
        if (!link_.PortGone()) {
            portLost_ = false;
            link_.HoldTransmit(false);
            ShowPortNotice(QMessageBox::Information, QStringLiteral("Modem back"),
                           PortName + QStringLiteral(" is back: the modem has been set up again "
                                                     "for the mode in use."));
        }
        break;
    case RestartResult::Abandoned:
        retry = true;
        break;
    case RestartResult::NoAnswer:
        ShowPortNotice(QMessageBox::Warning, QStringLiteral("Modem lost"),
                       PortName + QStringLiteral(" is there again, but the modem does not "
                                                 "answer.\n\nTarvis keeps trying. Check the "
                                                 "modem's power and cable."));
        retry = true;
        break;
    case RestartResult::FirmwareFault:
        ShowPortNotice(QMessageBox::Critical, QStringLiteral("Modem lost"),
                       PortName + QStringLiteral(" is back, but the modem reports: ") + fault +
                           QStringLiteral("\n\nRestart Tarvis to reload its firmware."));
        break;
    }
    if (display != nullptr) {
        display->Resume();
    }
    restartingPort_ = false;
    if (closed_) {
        return;
    }
    if (retry) {
        PortRetryTimer->start();
    } else if (portLost_ && result == RestartResult::Back) {
        // It went again while the modem was being set up.
        portLost_ = false;
        PortGone();
    }
}

} // namespace tarvis
