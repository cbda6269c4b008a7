#pragma once
// Following a fax the modem carries by itself: the modem reports each stage in-band as
// 01 0C code [payload]; this shows them on the fax panel, locks the MIRVOL tool bar while the
// fax runs and, a second after the last report, returns the station to MIRVOL standby. The
// panel is behind a small interface, so this runs without a window.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarvis {

inline constexpr char kFaxAbortedTitle[] = "FAX Transfer Aborted";

// The fax panel as this code sees it.
class FaxView {
public:
    virtual ~FaxView() = default;
    virtual std::string Title() = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual std::string Status() = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetTotal(const std::string& text) = 0;
    virtual void SetTransferred(const std::string& text) = 0;
    virtual void SetRate(const std::string& text) = 0;
    virtual std::uint32_t GaugeMax() = 0;
    virtual void SetGaugeMax(std::uint32_t maximum) = 0;
    virtual std::uint32_t GaugePos() = 0;
    virtual void SetGaugePos(std::uint32_t position) = 0;
    // "Sent:" (true) or "Received:" (false) beside the transferred count; "FAX Size:" shown.
    virtual void ShowDirection(bool sending) = 0;
    // Shows the panel, centred on the main window when it was hidden.
    virtual void ShowPanel() = 0;
    virtual void HidePanel() = 0;
};

// The main window around the panel.
struct FaxWindow {
    // The next text item of the report, none after the time (status items and echoes met
    // on the way are handled as in any control sequence).
    std::function<std::optional<std::uint8_t>(int timeoutMs)> readText;
    std::function<void(const std::string&)> setStatusPane1;
    std::function<void(bool)> setLinkEstablished;
    // Disables the MIRVOL tool bar's buttons but Panic, which it enables.
    std::function<void()> lockMirvolButtons;
    std::function<void()> startClearTimer;
    // The clear timer's work beyond the panel: MIRVOL set up, its buttons back (Panic
    // disabled), and MIRVOL selected again through the Code menu.
    std::function<void()> setUpMirvol;
    std::function<void()> releaseMirvolButtons;
    std::function<void()> selectMirvol;
};

// Fax codes after 01 0C.
enum : std::uint8_t {
    kFaxStart = 0x90,
    kFaxSending = 0x91,
    kFaxReceiving = 0x92,
    kFaxProgress = 0x93,
    kFaxSuccess = 0x94,
    kFaxFailed = 0x95,
    kFaxDone = 0x99,
};

// How long a report may stop in its middle before it is given up.
inline constexpr int kFaxFieldTimeoutMs = 60000;

class FaxTransfer {
public:
    FaxTransfer(FaxView& view, FaxWindow window) : view_(view), w_(std::move(window)) {}

    // 01 0C has arrived: reads the code (and its payload) and acts.
    void Handle();
    // ClearFAXPanelTimer has run out.
    void ClearPanel();

    bool Aborted() { return view_.Title() == kFaxAbortedTitle; }

private:
    void Start();
    void Station(bool sending);
    void Progress();
    void ClearCounts();

    FaxView& view_;
    FaxWindow w_;
};

} // namespace tarvis
