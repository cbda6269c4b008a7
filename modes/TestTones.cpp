/*
 * Shows a small hidden panel for choosing a tone test and turns the operator's choice into a modem
 * command. mnuSpecialTestClick centres and shows the panel with the first entry selected, but only
 * while no link is established; it may also suspend the display thread. Each change of the combo
 * box suspends dispatch and sends the command for the chosen index. Cancel resumes the display
 * thread, sends the end-of-transmit command and hides the panel. Every suspend or resume is
 * followed by a fixed settle wait.
 */
#include "modes/TestTones.h"
#include "link/ModemLink.h"
#include "platform/Centring.h"
#include "platform/EventPump.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tarvis {

namespace {

// The modem's reports settle this long around a suspend or resume.
constexpr int kDispatchSettleMs = 100;

// Suspends only a display thread that exists and is still running, so a second call neither
// suspends again nor waits again.
void SuspendDispatch(ModeWindow& w) {
    DisplayThread* display = w.link.Display();
    if (display != nullptr && !display->IsSuspended()) {
        display->Suspend();
        Delay(w.clock, w.pump, kDispatchSettleMs);
    }
}

} // namespace

TToneTestBox::TToneTestBox(QWidget* owner) : QFrame(owner) {
    setObjectName(QStringLiteral("ToneTestBox"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setFixedSize(200, 100);
    auto* layout = new QVBoxLayout(this);
    Label = new QLabel(QStringLiteral("Tone Test"), this);
    Label->setAlignment(Qt::AlignHCenter);
    ToneBox = new QComboBox(this);
    ToneBox->setObjectName(QStringLiteral("ToneBox"));
    ToneBox->setAccessibleName(QStringLiteral("Tone Test"));
    ToneBox->addItems({QStringLiteral("Test OFF"), QStringLiteral("Single Tone Test"),
                       QStringLiteral("Multi Tone Test")});
    butTestCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    butTestCancel->setObjectName(QStringLiteral("butTestCancel"));
    layout->addWidget(Label);
    layout->addWidget(ToneBox);
    layout->addWidget(butTestCancel);
    hide();
}

// Index 0 gives kCmdEndSoundCardTx in both tables. Any index outside the table also gives it, such
// as -1 when nothing is selected. For example, MIRVOL at position 2 gives kCmdMirvolMultiToneTest,
// while the other modes at position 2 give kCmdSpaceToneTest.
Bytes ToneTestCommand(int operatingMode, int position) {
    if (operatingMode == kModeMirvol) {
        static constexpr CommandCode kMirvol[] = {kCmdEndSoundCardTx, kCmdMirvolSingleToneTest,
                                                  kCmdMirvolMultiToneTest};
        return Command(position >= 0 && position < 3 ? kMirvol[position] : kCmdEndSoundCardTx);
    }
    static constexpr CommandCode kFsk[] = {kCmdEndSoundCardTx, kCmdMarkToneTest, kCmdSpaceToneTest,
                                           kCmdMarkSpaceToneTest};
    return Command(position >= 0 && position < 4 ? kFsk[position] : kCmdEndSoundCardTx);
}

void mnuSpecialTestClick(ModeWindow& w, TToneTestBox& box, bool suspendDispatch) {
    // The panel is not offered while a link is up.
    if (w.linkStatus.linkEstablished) {
        return;
    }
    if (QWidget* window = w.mainWindow) {
        CentreOnWindow(box, *window);
    }
    box.show();
    box.raise();
    box.ToneBox->setCurrentIndex(0);
    box.ToneBox->setFocus();
    if (suspendDispatch) {
        SuspendDispatch(w);
    }
}

void ToneBoxChange(ModeWindow& w, TToneTestBox& box) {
    // Dispatch is suspended before the command goes out, so the settle wait comes first.
    SuspendDispatch(w);
    w.sendCommand(ToneTestCommand(w.terminal.OperatingMode, box.ToneBox->currentIndex()));
}

void butTestCancelClick(ModeWindow& w, TToneTestBox& box) {
    // Resume and wait before sending the end command, mirroring the suspend that came before the
    // test.
    DisplayThread* display = w.link.Display();
    if (display != nullptr && display->IsSuspended()) {
        display->Resume();
        Delay(w.clock, w.pump, kDispatchSettleMs);
    }
    w.sendCommand(Command(kCmdEndSoundCardTx));
    box.hide();
    // Focus returns to reTXData only when that widget exists.
    if (w.reTXData != nullptr) {
        w.reTXData->setFocus();
    }
}

} // namespace tarvis
