#pragma once
// Typed text leaves as soon as it may: a change of the transmit pane's text runs the transmit
// pump once the change is done, instead of leaving it to the transmit thread's next TxReady
// (up to 200 ms while the line is idle). The pump decides what goes exactly as on TxReady, so
// what leaves and in which order stay the same; only the wait goes. The pump's own edits
// (colouring what has gone, deleting a finished line) do not start it again.
#include <QObject>
#include <functional>

class QTextEdit;

namespace tarvis {

class TransmitPump;

class PumpOnTyping final : public QObject {
public:
    // `runPump` runs the pump as a TxReady does. Lives as long as the pane.
    PumpOnTyping(QTextEdit& pane, const TransmitPump& pump, std::function<void()> runPump);

private:
    const TransmitPump& pump_;
    std::function<void()> runPump_;
    // A run is already on its way: changes meanwhile ride on it.
    bool pending_ = false;
};

} // namespace tarvis
