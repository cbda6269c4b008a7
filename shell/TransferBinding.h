#pragma once
// The binary transfer bound to the main window: the modem link, the receive ring and the
// in-line status decoder on the station side; the panel, the message boxes and the Save
// dialog on the operator's side.
#include "transfer/BinaryTransfer.h"

class QTextEdit;
class QWidget;

namespace tarvis {

class Clock;
class Dialogs;
class EventPump;
class ModemLink;
class ReceiveDisplay;
class StatusDecoder;
class TFileXferPanel;
class TransmitPump;

class MainTransferLink final : public TransferStation, public TransferOperator {
public:
    struct Context {
        ModemLink& link;
        Clock& clock;
        EventPump& events;
        StatusDecoder& decoder;
        ReceiveDisplay& display;
        TransmitPump& pump;
        Dialogs& dialogs;
        TFileXferPanel& panel;
        QTextEdit& transmitPane;
        QWidget* mainWindow;
    };
    explicit MainTransferLink(Context context) : c_(context) {}

    // TransferStation
    void SendText(const TransferBytes& bytes) override;
    int BytesInFlight() override;
    void SendCommand(std::uint8_t code) override;
    std::optional<std::uint32_t> NextItem(int timeoutMs) override;
    void StatusInline(std::uint8_t code) override;
    bool Echoing() override;
    void ShowEcho(std::uint8_t character) override;
    void SetDispatchPaused(bool paused) override;
    void WaitForEmptyQueue() override;
    void ResetBytesInFlight() override;
    std::int64_t NowSeconds() override;
    std::string LogDate() override;
    std::string LogTime() override;

    // TransferOperator
    void PanelChanged(const TransferPanel& panel) override;
    void Message(const std::string& text, const std::string& caption, bool stop) override;
    std::string AskSavePath(const std::string& folder, const std::string& name) override;
    void FocusTransmitPane() override;

private:
    Context c_;
};

} // namespace tarvis
