#pragma once
// Typed text leaves as soon as it may: a change of the transmit pane's text runs the transmit
// pump once the change is done, instead of leaving it to the transmit thread's next TxReady
// (up to 200 ms while the line is idle), and a pass that released text of the pane is followed
// at once by the next, so a released word or line does not wait for one TxReady per character;
// so is a pass that turned a TxReady away while it ran (when the transmit thread's queue is
// full the pass lets events run, and the thread's TxReady after emptying it can come then).
// The pump decides what goes exactly as on TxReady - its queue check and flow limit end the
// run of passes - so what leaves and in which order stay the same; only the wait goes. The
// pump's own edits (colouring what has gone, deleting a finished line) do not start it again.
#include <QObject>
#include <functional>

class QTextEdit;

namespace tarvis {

class TransmitPump;

class PumpOnTyping final : public QObject {
public:
    // `runPump` runs the pump as a TxReady does. Lives as long as the pane.
    PumpOnTyping(QTextEdit& pane, TransmitPump& pump, std::function<void()> runPump);

private:
    // Runs the pump once the current event is done (never from inside a pass).
    void Schedule();

    const TransmitPump& pump_;
    std::function<void()> runPump_;
    // A run is already on its way: changes meanwhile ride on it.
    bool pending_ = false;
};

} // namespace tarvis
