// The modem's port pulled and put back while Tarvis runs, with the simulator's unplug and plug:
// what the operator sees while it is gone, during a link and while idle, and the modem set up
// again once it is back.
#include "shell/Panels.h"
#include "shell/Unit1.h"
#include "tests/e2e/TwoStations.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class PortPulled : public Contact {
protected:
    QMessageBox* Notice(TForm1& station) {
        return station.findChild<QMessageBox*>(QStringLiteral("PortNotice"));
    }
    bool Lost(TForm1& station) {
        QMessageBox* notice = Notice(station);
        return station.StatusPaneText(1) == QStringLiteral("COM1 LOST") && notice != nullptr &&
               notice->isVisible() && notice->windowTitle() == QStringLiteral("Modem lost");
    }
    bool Back(TForm1& station) {
        QMessageBox* notice = Notice(station);
        return notice != nullptr && notice->windowTitle() == QStringLiteral("Modem back") &&
               station.StatusPaneText(1) == station.Decoder().StandbyText();
    }
    // The host's commands logged since the port came back.
    QStringList CommandsSincePlugged() {
        const QStringList lines = sim->LogLines();
        QStringList commands;
        bool plugged = false;
        for (const QString& line : lines) {
            plugged = plugged || line.startsWith(QLatin1String("port plugged in: "));
            if (plugged && line.startsWith(QLatin1String("80 "))) {
                commands << line;
            }
        }
        return commands;
    }
};

TEST_F(PortPulled, WhileIdleTheOperatorIsToldAndTheModemIsSetUpAgainOnceBack) {
    ASSERT_EQ(sim->Control("unplug"), "ok unplugged");
    ASSERT_TRUE(WaitFor([&] { return Lost(*stationA); }));
    EXPECT_TRUE(Notice(*stationA)->text().startsWith(QStringLiteral("COM1 has gone: ")));
    EXPECT_FALSE(Notice(*stationA)->isModal());
    EXPECT_TRUE(a.dialogs.boxes.empty());

    stationA->reTXData->setFocus();
    QTest::keyClicks(stationA->reTXData, QStringLiteral("CQ DE AA1AA"));
    QTest::keyClick(stationA->reTXData, Qt::Key_Return);
    EXPECT_EQ(stationA->reTXData->toPlainText(), QStringLiteral("CQ DE AA1AA\n"));

    const std::string plugged = sim->Control("plug");
    ASSERT_TRUE(plugged.starts_with("ok plugged /dev/pts/")) << plugged;
    ASSERT_TRUE(WaitFor([&] { return Back(*stationA); }));
    EXPECT_EQ(Notice(*stationA)->text(),
              QStringLiteral("COM1 is back: the modem has been set up again for the mode in use."));
    // The start-up exchange, the initial settings and the MIRVOL set-up, again.
    const QStringList commands = CommandsSincePlugged();
    for (const char* command : {"80 41", "80 46", "80 84", "80 02", "80 76", "80 77", "80 78",
                                "80 7B", "80 A0", "80 80", "80 13 \"AA1AA\""}) {
        EXPECT_TRUE(commands.contains(QLatin1String(command))) << command;
    }
    // Kept, to go once a link is made.
    EXPECT_EQ(stationA->reTXData->toPlainText(), QStringLiteral("CQ DE AA1AA\n"));
    EXPECT_TRUE(a.dialogs.boxes.empty());
}

TEST_F(PortPulled, DuringALinkTheLinkFailsAndAFreshOneCanBeMadeOnceBack) {
    CallFromA(stationA->bars.butMVLConnect);
    ASSERT_TRUE(WaitFor([&] { return BothLinked(); }));

    ASSERT_EQ(sim->Control("unplug"), "ok unplugged");
    ASSERT_TRUE(WaitFor([&] { return Lost(*stationA); }));
    // This end: the link is over and its controls are back to idle.
    EXPECT_FALSE(stationA->linkStatus.linkEstablished);
    EXPECT_FALSE(stationA->bars.butMVLDisconnect->isEnabled());
    EXPECT_TRUE(stationA->bars.butMVLConnect->isEnabled());
    // The far end loses the link as from a modem switched off.
    ASSERT_TRUE(WaitFor([&] {
        return !stationB->linkStatus.linkEstablished &&
               stationB->StatusPaneText(1) == stationB->Decoder().StandbyText();
    }));
    EXPECT_EQ(stationB->DisconnectPanel->text(), QStringLiteral("Link Failed!"));
    // Typed while the modem is away: kept in the pane.
    stationA->reTXData->setFocus();
    QTest::keyClicks(stationA->reTXData, QStringLiteral("KEPT FOR LATER"));
    QTest::keyClick(stationA->reTXData, Qt::Key_Return);

    ASSERT_TRUE(sim->Control("plug").starts_with("ok plugged "));
    ASSERT_TRUE(WaitFor([&] { return Back(*stationA); }));
    EXPECT_EQ(stationA->reTXData->toPlainText(), QStringLiteral("KEPT FOR LATER\n"));
    CallFromA(stationA->bars.butMVLConnect);
    ASSERT_TRUE(WaitFor([&] { return BothLinked(); }));
    EXPECT_EQ(stationA->StatusPaneText(1), QStringLiteral("Linked to BB2BB"));
    // The kept text goes over the new link.
    ASSERT_TRUE(WaitFor([&] {
        return stationB->reRXData->toPlainText().contains(QStringLiteral("KEPT FOR LATER"));
    }));
}

} // namespace
