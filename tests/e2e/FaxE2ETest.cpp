// A fax the modem carries, followed on the fax panel: the simulator plays the modem's stage
// reports, the panel shows them and locks the MIRVOL tool bar, and a second after the last
// report the station is back in MIRVOL standby; Panic puts the panel into its aborted state.
#include "shell/Unit1.h"
#include "tests/e2e/TwoStations.h"
#include "tests/support/QtPrinters.h"
#include "transfer/FaxTransferPanel.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class FaxPanel : public Contact {
protected:
    TFAXTransferPanel& Panel() { return *stationA->FAXTransferPanel; }
    QString Title() { return Panel().FAXTransferLabel->text(); }
    QString Status() { return Panel().FAXStatusLabel->text(); }
    bool MirvolLocked() {
        const ModeToolBars& b = stationA->bars;
        return !b.butMVLConnect->isEnabled() && !b.butMVLFEC->isEnabled() &&
               !b.butMVLCallCQ->isEnabled() && !b.butMVLMsg0->isEnabled() &&
               b.butMVLPanic->isEnabled();
    }
    bool BackInStandby() {
        const ModeToolBars& b = stationA->bars;
        return !Panel().isVisible() && b.butMVLConnect->isEnabled() &&
               b.butMVLCallCQ->isEnabled() && !b.butMVLPanic->isEnabled() &&
               !stationA->linkStatus.linkEstablished && Title().isEmpty();
    }
};

TEST_F(FaxPanel, ASentFaxIsFollowedToItsEndAndTheStationReturnsToStandby) {
    ASSERT_EQ(sim->Control("fax send 8192"), "ok fax send 8192");
    ASSERT_TRUE(WaitFor([&] { return Panel().isVisible(); }));
    ASSERT_TRUE(WaitFor([&] { return Title() == "Sending FAX to Station: FAX"; }));
    EXPECT_EQ(Status(), "Sending FAX");
    EXPECT_EQ(stationA->StatusPaneText(1), "Linked to FAX");
    EXPECT_TRUE(stationA->linkStatus.linkEstablished);
    EXPECT_TRUE(Panel().FAXSentLabel->isVisible());
    EXPECT_FALSE(Panel().FAXReceiveLabel->isVisible());
    EXPECT_TRUE(MirvolLocked());

    ASSERT_TRUE(WaitFor([&] { return Panel().FAXReceivedBytes->text() == "4096"; }));
    EXPECT_EQ(Panel().FAXTotalBytes->text(), "8192");
    EXPECT_EQ(Panel().FAXProgress->maximum(), 8192);
    EXPECT_EQ(Panel().FAXProgress->value(), 4096);
    Shoot(QStringLiteral("fax-progress"));
    ASSERT_TRUE(WaitFor([&] { return Status() == "Waiting for Remote FAX machine"; }));
    ASSERT_TRUE(WaitFor([&] { return Status() == "Transfer Success!"; }));
    EXPECT_EQ(stationA->StatusPaneText(1), "");
    ASSERT_TRUE(WaitFor([&] { return BackInStandby(); }));
    EXPECT_EQ(stationA->terminal.OperatingMode, 1);
}

TEST_F(FaxPanel, PanicAbortsAReceivedFax) {
    ASSERT_EQ(sim->Control("fax receive 100000"), "ok fax receive 100000");
    ASSERT_TRUE(WaitFor([&] { return Title() == "Receiving FAX from Station: FAX"; }));
    EXPECT_EQ(Status(), "Receiving FAX");
    EXPECT_TRUE(Panel().FAXReceiveLabel->isVisible());
    EXPECT_FALSE(Panel().FAXSentLabel->isVisible());
    ASSERT_TRUE(WaitFor([&] { return Panel().FAXProgress->value() > 0; }));

    stationA->bars.butMVLPanic->trigger();
    EXPECT_EQ(Title(), "FAX Transfer Aborted");
    EXPECT_EQ(Status(), "FAX Transfer Aborted - Please Wait...");
    const int stoppedAt = Panel().FAXProgress->value();
    ASSERT_TRUE(sim->WaitForLog(QStringLiteral("panic: the fax is broken off")));
    // The modem's failure report leaves the aborted texts; the end returns to standby.
    ASSERT_TRUE(WaitFor([&] { return BackInStandby(); }));
    EXPECT_LE(stoppedAt, 100000);
    EXPECT_EQ(stationA->terminal.OperatingMode, 1);
}

} // namespace
