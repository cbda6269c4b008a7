// The fax panel's logic against a recorded panel: the stages' texts, the progress record and
// the gauge's steps, the aborted state, and the return to MIRVOL standby.
#include "transfer/FaxTransfer.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace tarvis;

namespace {

// Records the panel as plain fields. Title and rate start non-empty so the tests can see the start
// stage set or clear them. Each SetGaugePos call is kept in steps, so the gauge's whole run can be
// checked and not only its last position.
class RecordedView final : public FaxView {
public:
    std::string title = "FAX Transfer in Progress", status, total, transferred, rate = "x";
    std::uint32_t max = 100, pos = 0;
    std::vector<std::uint32_t> steps;
    bool sending = false, visible = false;

    std::string Title() override { return title; }
    void SetTitle(const std::string& t) override { title = t; }
    std::string Status() override { return status; }
    void SetStatus(const std::string& t) override { status = t; }
    void SetTotal(const std::string& t) override { total = t; }
    void SetTransferred(const std::string& t) override { transferred = t; }
    void SetRate(const std::string& t) override { rate = t; }
    std::uint32_t GaugeMax() override { return max; }
    void SetGaugeMax(std::uint32_t m) override { max = m; }
    std::uint32_t GaugePos() override { return pos; }
    void SetGaugePos(std::uint32_t p) override {
        pos = p;
        steps.push_back(p);
    }
    void ShowDirection(bool s) override { sending = s; }
    void ShowPanel() override { visible = true; }
    void HidePanel() override { visible = false; }
};

class Fax : public ::testing::Test {
protected:
    // The FaxWindow's callbacks write into the fixture. readText pops the next byte of stream and
    // answers nullopt once it is empty, so a record cut short ends where the bytes run out. The
    // lock and timer callbacks count calls, and the three MIRVOL standby callbacks log their order
    // in events.
    Fax() {
        FaxWindow w;
        w.readText = [this](int) -> std::optional<std::uint8_t> {
            if (stream.empty()) {
                return std::nullopt;
            }
            const std::uint8_t b = stream.front();
            stream.pop_front();
            return b;
        };
        w.setStatusPane1 = [this](const std::string& t) { pane1 = t; };
        w.setLinkEstablished = [this](bool on) { linked = on; };
        w.lockMirvolButtons = [this] { ++locks; };
        w.startClearTimer = [this] { ++timers; };
        w.setUpMirvol = [this] { events.push_back("set up"); };
        w.releaseMirvolButtons = [this] { events.push_back("buttons"); };
        w.selectMirvol = [this] { events.push_back("select"); };
        fax = std::make_unique<FaxTransfer>(view, w);
    }
    // The bytes after 01 0C, as the SOH handler hands them on.
    void Report(std::initializer_list<std::uint8_t> bytes) {
        stream.assign(bytes);
        fax->Handle();
    }

    RecordedView view;
    std::deque<std::uint8_t> stream;
    // Starts non-empty so the start stage's clearing of pane 1 can be seen.
    std::string pane1 = "old";
    bool linked = false;
    int locks = 0, timers = 0;
    std::vector<std::string> events;
    std::unique_ptr<FaxTransfer> fax;
};

TEST_F(Fax, StagesShowTheirTextsAndTheProgressRecordMovesTheGaugeInSteps) {
    Report({0x90});
    EXPECT_TRUE(view.visible);
    EXPECT_TRUE(linked);
    EXPECT_EQ(view.title, "Starting FAX Transfer");
    EXPECT_EQ(view.status, "Starting FAX Transfer");
    EXPECT_EQ(view.rate, "");
    EXPECT_EQ(pane1, "");
    EXPECT_EQ(locks, 1);

    // The station's call ends at the 02 byte; 0x91 is the sending direction, so ShowDirection gets
    // true.
    Report({0x91, 'K', '1', 'X', 0x02});
    EXPECT_EQ(view.title, "Sending FAX to Station: K1X");
    EXPECT_EQ(view.status, "Sending FAX");
    EXPECT_EQ(pane1, "Linked to K1X");
    EXPECT_TRUE(view.sending);

    // Only the run for this record is wanted, so earlier gauge moves are dropped.
    view.steps.clear();
    // Transferred count 00 00 10 00 (4096), the 08, total 00 00 20 00 (8192), then 02; the total
    // also becomes the gauge's maximum.
    Report({0x93, 0x00, 0x00, 0x10, 0x00, 0x08, 0x00, 0x00, 0x20, 0x00, 0x02});
    EXPECT_EQ(view.total, "8192");
    EXPECT_EQ(view.max, 8192u);
    EXPECT_EQ(view.transferred, "4096");
    ASSERT_FALSE(view.steps.empty());
    EXPECT_EQ(view.steps.back(), 4096u);
    // Threes while more than 9 away, then ones.
    EXPECT_EQ(view.steps[0], 2u);
    EXPECT_EQ(view.steps[1], 5u);
    const std::vector<std::uint32_t> last(view.steps.end() - 4, view.steps.end());
    EXPECT_EQ(last, (std::vector<std::uint32_t>{4093, 4094, 4095, 4096}));

    // The transferred count now equals the total of 8192, which turns the status to waiting for
    // the remote machine.
    Report({0x93, 0x00, 0x00, 0x20, 0x00, 0x08, 0x00, 0x00, 0x20, 0x00, 0x02});
    EXPECT_EQ(view.status, "Waiting for Remote FAX machine");

    // A record without its 08 stops at the fifth byte; the rest stays in the stream.
    Report({0x93, 0x00, 0x00, 0x00, 0x10, 0x07, 0xAA, 0xBB});
    EXPECT_EQ(stream.size(), 2u);
    // Other codes change nothing.
    for (const std::uint8_t code : {0x96, 0x97, 0x98}) {
        Report({code});
    }
    EXPECT_EQ(view.status, "Waiting for Remote FAX machine");

    Report({0x94});
    EXPECT_EQ(view.status, "Transfer Success!");
    // 0x99 only starts the clear timer; the panel itself is cleared by the direct ClearPanel call
    // below.
    Report({0x99});
    EXPECT_EQ(timers, 1);
    fax->ClearPanel();
    EXPECT_FALSE(view.visible);
    EXPECT_FALSE(linked);
    EXPECT_EQ(view.title, "");
    EXPECT_EQ(view.total, "");
    EXPECT_EQ(view.pos, 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"set up", "buttons", "select"}));
}

TEST_F(Fax, AHugeCountMovesTheGaugeInABoundedRun) {
    // A count the modem reports far ahead of the gauge must not hold the window for a step per
    // three units: the gauge still ends on the count.
    Report({0x93, 0x00, 0x2D, 0xC6, 0xC0, 0x08, 0x00, 0x2D, 0xC6, 0xC0, 0x02});
    EXPECT_EQ(view.pos, 3000000u);
    EXPECT_EQ(view.transferred, "3000000");
    EXPECT_LE(view.steps.size(), 10010u);
    const std::vector<std::uint32_t> last(view.steps.end() - 3, view.steps.end());
    EXPECT_EQ(last, (std::vector<std::uint32_t>{2999998, 2999999, 3000000}));
}

TEST_F(Fax, AnAbortedFaxKeepsItsTextsButShowsSuccess) {
    Report({0x90});
    // 0x92 is the receiving direction; its call W9 also ends at 02.
    Report({0x92, 'W', '9', 0x02});
    EXPECT_EQ(view.title, "Receiving FAX from Station: W9");
    EXPECT_EQ(view.status, "Receiving FAX");
    EXPECT_FALSE(view.sending);
    // Count 00 00 00 40 (64) of a total of 00 00 01 00 (256).
    Report({0x93, 0x00, 0x00, 0x00, 0x40, 0x08, 0x00, 0x00, 0x01, 0x00, 0x02});
    EXPECT_EQ(view.pos, 64u);

    // The panic button's doing.
    view.title = kFaxAbortedTitle;
    view.status = "FAX Transfer Aborted - Please Wait...";
    // While aborted, a count of 128 leaves the gauge at 64, and the later 0x92 and 0x95 keep the
    // aborted texts; only 0x94 still writes its success status.
    Report({0x93, 0x00, 0x00, 0x00, 0x80, 0x08, 0x00, 0x00, 0x01, 0x00, 0x02});
    EXPECT_EQ(view.pos, 64u);
    Report({0x92, 'W', '9', 0x02});
    EXPECT_EQ(view.title, kFaxAbortedTitle);
    Report({0x95});
    EXPECT_EQ(view.status, "FAX Transfer Aborted - Please Wait...");
    Report({0x94});
    EXPECT_EQ(view.status, "Transfer Success!");
    EXPECT_EQ(pane1, "");
}

} // namespace
