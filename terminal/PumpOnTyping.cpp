#include "terminal/PumpOnTyping.h"

#include "link/TransmitPump.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

namespace tarvis {

PumpOnTyping::PumpOnTyping(QTextEdit& pane, TransmitPump& pump, std::function<void()> runPump)
    : QObject(&pane), pump_(pump), runPump_(std::move(runPump)) {
    connect(pane.document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (!pump_.Busy()) {
            Schedule();
        }
    });
    // The pump may outlive this object (the window's members go before the pane's children).
    pump.passWanted = [self = QPointer<PumpOnTyping>(this)] {
        if (self) {
            self->Schedule();
        }
    };
}

void PumpOnTyping::Schedule() {
    if (pending_) {
        return;
    }
    pending_ = true;
    // Once the edit or the pass is complete: the pump may change the pane itself, and a pass
    // turns away a run that starts inside it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            runPump_();
        },
        Qt::QueuedConnection);
}

} // namespace tarvis
