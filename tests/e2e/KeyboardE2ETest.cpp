// A contact run from the keyboard alone, by key presses on the widgets: F9 opens the call
// dialog, the operator types the other station's call and confirms with Enter, types the text
// (correcting a slip before it has gone), and F7 ends the link.
#include "modes/CallPanel.h"
#include "shell/Unit1.h"
#include "tests/e2e/TwoStations.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

TEST_F(Contact, MirvolContactFromTheKeyboardAlone) {
    QString dialogTitle;
    a.dialogs.onModal = [&dialogTitle](QDialog& d) {
        // As the dialog's own loop would: shown, typed into, confirmed with Enter.
        d.show();
        dialogTitle = d.windowTitle();
        QLineEdit* call = static_cast<TCallPanel&>(d).CallBox->lineEdit();
        // Over whatever the list put there.
        QTest::keyClick(call, Qt::Key_End);
        QTest::keyClick(call, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(call, QStringLiteral("bb2bb"));
        QTest::keyClick(call, Qt::Key_Return);
        return d.result();
    };
    QTest::keyClick(stationA->reTXData, Qt::Key_F9);
    EXPECT_EQ(dialogTitle, QStringLiteral("Select call"));
    EXPECT_FALSE(stationA->CallPanel->isVisible());
    EXPECT_GE(LogIndex(QStringLiteral("80 10 \"BB2BB\"")), 0)
        << sim->LogLines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(WaitFor([&] { return BothLinked(); }));
    EXPECT_EQ(stationA->StatusPaneText(1), QStringLiteral("Linked to BB2BB"));
    EXPECT_EQ(stationB->StatusPaneText(1), QStringLiteral("Linked to AA1AA"));

    // A slip corrected before its word has gone; the line leaves once finished.
    QTextEdit* pane = stationA->reTXData;
    pane->setFocus();
    QTest::keyClicks(pane, QStringLiteral("Hello from the keyboard, 73 de AA1AX"));
    QTest::keyClick(pane, Qt::Key_Backspace);
    QTest::keyClicks(pane, QStringLiteral("A"));
    QTest::keyClick(pane, Qt::Key_Return);
    const QString sent = QStringLiteral("Hello from the keyboard, 73 de AA1AA");
    ASSERT_TRUE(WaitFor([&] {
        return stationB->reRXData->toPlainText().contains(sent) &&
               stationA->reTXData->document()->isEmpty() &&
               stationA->Pump().InFlight().Count() == 0;
    })) << stationB->reRXData->toPlainText().toStdString();
    EXPECT_EQ(stationB->reRXData->toPlainText().trimmed(), sent);

    // Nothing waits in the pane: F7 sends the disconnect command at once, and only that.
    const int commandsBefore = static_cast<int>(sim->Commands().size());
    QTest::keyClick(pane, Qt::Key_F7);
    ASSERT_TRUE(WaitFor([&] { return BothStandby(); }));
    EXPECT_EQ(sim->Commands().mid(commandsBefore), QStringList{QStringLiteral("80 07")});
    EXPECT_FALSE(stationA->bars.butMVLDisconnect->isEnabled());
}

} // namespace
