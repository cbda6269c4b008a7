#include "terminal/PumpOnTyping.h"

#include "link/TransmitPump.h"

#include <QTextDocument>
#include <QTextEdit>

namespace tarvis {

PumpOnTyping::PumpOnTyping(QTextEdit& pane, const TransmitPump& pump,
                           std::function<void()> runPump)
    : QObject(&pane), pump_(pump), runPump_(std::move(runPump)) {
    connect(pane.document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (pump_.Busy() || pending_) {
            return;
        }
        pending_ = true;
        // Once the edit is complete: the pump may change the pane itself.
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                runPump_();
            },
            Qt::QueuedConnection);
    });
}

} // namespace tarvis
