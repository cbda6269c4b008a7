#include "transfer/FaxTransfer.h"

#include <algorithm>

namespace tarvis {

namespace {

constexpr std::uint8_t kStationEnd = 0x02;
constexpr std::uint8_t kRecordSeparator = 0x08;
// The longest station text kept; the rest of a longer one is read and dropped.
constexpr std::size_t kStationMax = 259;
// The gauge moves in steps of three while further than this from its target.
constexpr std::uint32_t kNearTarget = 9;
// The longest run of gauge steps one record makes: a count far ahead of the gauge (the modem
// reports four-byte counts) starts its run this far below the count, so the window is never
// held for millions of steps.
constexpr std::uint64_t kLongestRun = 30000;

} // namespace

void FaxTransfer::Handle() {
    const std::optional<std::uint8_t> code = w_.readText(kFaxFieldTimeoutMs);
    if (!code) {
        return;
    }
    switch (*code) {
    case kFaxStart:
        Start();
        return;
    case kFaxSending:
    case kFaxReceiving:
        Station(*code == kFaxSending);
        return;
    case kFaxProgress:
        Progress();
        return;
    case kFaxSuccess:
        view_.SetStatus("Transfer Success!");
        w_.setStatusPane1({});
        return;
    case kFaxFailed:
        if (!Aborted()) {
            view_.SetStatus("Transfer Failed");
        }
        w_.setStatusPane1({});
        return;
    case kFaxDone:
        w_.startClearTimer();
        return;
    default:
        return;
    }
}

void FaxTransfer::ClearCounts() {
    view_.SetRate({});
    view_.SetTotal({});
    view_.SetTransferred({});
    view_.SetGaugePos(0);
}

void FaxTransfer::Start() {
    w_.setLinkEstablished(true);
    view_.SetTitle("Starting FAX Transfer");
    ClearCounts();
    view_.ShowDirection(true);
    view_.SetStatus("Starting FAX Transfer");
    w_.lockMirvolButtons();
    view_.ShowPanel();
    w_.setStatusPane1({});
}

void FaxTransfer::Station(bool sending) {
    std::string station;
    for (;;) {
        const std::optional<std::uint8_t> c = w_.readText(kFaxFieldTimeoutMs);
        if (!c) {
            // The report stopped in its middle: what came is kept as the station.
            break;
        }
        if (*c == kStationEnd) {
            break;
        }
        if (station.size() < kStationMax) {
            station.push_back(static_cast<char>(*c));
        }
    }
    if (Aborted()) {
        view_.SetGaugePos(0);
        view_.SetTotal({});
        view_.SetTransferred({});
        return;
    }
    view_.SetTitle((sending ? "Sending FAX to Station: " : "Receiving FAX from Station: ") +
                   station);
    ClearCounts();
    view_.ShowDirection(sending);
    view_.SetStatus(sending ? "Sending FAX" : "Receiving FAX");
    w_.setStatusPane1("Linked to " + station);
    w_.lockMirvolButtons();
    view_.ShowPanel();
}

void FaxTransfer::Progress() {
    std::uint8_t record[10] = {};
    for (int i = 0; i < 10; ++i) {
        const std::optional<std::uint8_t> c = w_.readText(kFaxFieldTimeoutMs);
        if (!c) {
            return;
        }
        record[i] = *c;
        if (i == 4 && *c != kRecordSeparator) {
            // Not a progress record: what follows stays in the stream.
            return;
        }
    }
    if (Aborted()) {
        return;
    }
    auto word = [&](int at) {
        return static_cast<std::uint32_t>(record[at]) << 24 |
               static_cast<std::uint32_t>(record[at + 1]) << 16 |
               static_cast<std::uint32_t>(record[at + 2]) << 8 | record[at + 3];
    };
    const std::uint32_t transferred = word(0);
    const std::uint32_t total = word(5);
    if (total <= 1) {
        return;
    }
    if (total != view_.GaugeMax()) {
        view_.SetGaugeMax(total);
        view_.SetTotal(std::to_string(total));
    }
    const std::uint64_t from = std::max<std::uint64_t>(
        view_.GaugePos(), transferred > kLongestRun ? transferred - kLongestRun : 0);
    if (transferred > 1 && transferred >= view_.GaugePos()) {
        // The gauge runs up to the count: in threes while far from it, then one at a time.
        for (std::uint64_t p = from; p <= transferred; ++p) {
            if (transferred - p > kNearTarget) {
                p += 2;
            }
            view_.SetGaugePos(static_cast<std::uint32_t>(p));
            view_.SetTransferred(std::to_string(p));
        }
    }
    if (transferred == total) {
        view_.SetStatus(view_.Status() == "Sending FAX" ? "Waiting for Remote FAX machine"
                                                        : "Waiting for FAX machine");
    }
}

void FaxTransfer::ClearPanel() {
    w_.setUpMirvol();
    view_.SetTitle({});
    ClearCounts();
    w_.releaseMirvolButtons();
    w_.setLinkEstablished(false);
    view_.HidePanel();
    w_.selectMirvol();
}

} // namespace tarvis
