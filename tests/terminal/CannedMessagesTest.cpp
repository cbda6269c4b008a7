// The canned-text buttons of the tool bars on a started station: what each puts into the
// transmit pane, the bytes the pump then gives the modem, the Here-Is panel, and the MIRVOL
// CQ call and answer.
#include "terminal/CannedMessages.h"
#include "terminal/HereIsPanel.h"
#include "terminal/MessageFiles.h"
#include "tests/e2e/StationHome.h"
#include "tests/links/StartedStation.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tarvis;
using namespace tarvis::test;

namespace {

// HISCALL and MYCALL are what the call buttons insert below. MYCALL476 shows up ahead of MYCALL in
// the AMTOR broadcast CQ.
constexpr const char* kCalls = "[callsigns]\r\nMYCALL=AA1AA\r\nHISCALL=BB2BB\r\nMYCALL476=AAAA\r\n";

// Every test starts from a station started with kCalls and a form on screen, and folder is where
// the canned message files are read and created.
class Canned : public StartedStation {
protected:
    void SetUp() override {
        StartedStation::SetUp();
        Start(kCalls);
        // Shown so that widgetForAction yields a clickable widget and the Here-Is panel can become
        // visible.
        form->show();
        folder = form->GetFolders().message;
    }
    // A real click on the tool-bar button of the action.
    static void Click(QAction* button) {
        // The action's parent must be its tool bar. An ASSERT failure here leaves only Click, not
        // the calling test.
        auto* bar = qobject_cast<QToolBar*>(button->parent());
        ASSERT_NE(bar, nullptr);
        QWidget* widget = bar->widgetForAction(button);
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    QString Pane() const { return form->reTXData->toPlainText(); }
    void Put(const QString& name, const QByteArray& bytes) const {
        WriteFile(folder + name, bytes);
    }
    THereIsPanel& Panel() const { return *form->HereIsPanel; }
    // Waits until the pump has released the pane and the port has gone quiet. MIRVOL text
    // leaves only over a link.
    std::string Released() {
        // The pump releases text only with a link up and transmission enabled. The loop reads the
        // port up to 200 times and stops once the pane has emptied and something has arrived. If
        // nothing ever arrives, it returns an empty string after the 200 reads.
        form->linkStatus.linkEstablished = true;
        form->terminal.TxEnabled = true;
        std::string wire;
        for (int i = 0; i < 200 && !(Pane().isEmpty() && !wire.empty()); ++i) {
            const std::string more = Wire();
            // A space goes only between two non-empty pieces: reads of "48 65", "" and "72" give
            // "48 65 72".
            wire += wire.empty() || more.empty() ? more : " " + more;
        }
        return wire;
    }

    // Counts every "beep" played so far, so tests compare counts taken before and after an action.
    long Beeps() const { return std::count(sound.played.begin(), sound.played.end(), "beep"); }

    QString folder;
};

// With no hereis0.txt, the click writes the default text to the file and also puts it into the
// pane followed by a new line.
TEST_F(Canned, MessageZeroFromAnEmptyFolderIsCreatedAndLeavesThroughThePump) {
    ASSERT_FALSE(QFile::exists(folder + "hereis0.txt"));
    Click(form->bars.butMVLMsg0);
    EXPECT_EQ(ReadAll(folder + "hereis0.txt"), QByteArray("Here is #0"));
    EXPECT_EQ(Pane(), QStringLiteral("Here is #0\n"));
    // The pump releases it as a typed line: the text, then the end-of-line text (CR LF).
    EXPECT_EQ(Released(), Hex("Here is #0\r\n"));
}

TEST_F(Canned, MessageZeroAfterTypedTextGoesOnNewLinesAndEveryByteAsItStands) {
    // 80 and 81 in the file go to the modem as the literals 81 80 and 81 81.
    Put(QStringLiteral("hereis0.txt"), QByteArray("A\x80Z\r\nB\x81\r\n"));
    // trigger reaches the same handler as a click, without needing the widget.
    form->bars.butMVLMsg0->trigger();
    EXPECT_EQ(Released(), "41 81 80 5A 0D 0A 42 81 81 0D 0A");

    // In Baudot the message goes after the typed text on its own line, and the file's LF line ends
    // stay single new lines. The last 13 characters are RYRY (4), new line, ONE (3), new line, TWO
    // (3), new line.
    Mode(&TForm1::mnuCodeBaudotClick);
    form->reTXData->insertPlainText(QStringLiteral("RYRY"));
    Put(QStringLiteral("hereis0.txt"), "ONE\nTWO");
    form->bars.butBaudotMsg0->trigger();
    EXPECT_EQ(Pane().right(13), QStringLiteral("RYRY\nONE\nTWO\n"));
}

TEST_F(Canned, AMessageFileThatCannotBeReadIsReportedAndPutsNothing) {
    // A folder under the file's name makes the read fail without removing any permission.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("hereis0.txt")));
    form->bars.butMVLMsg0->trigger();
    EXPECT_TRUE(Pane().isEmpty());
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("ERROR"));
    EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Stop);
    EXPECT_TRUE(dialogs.boxes[0].text.endsWith(
        QStringLiteral("hereis0.txt cannot be read: it is a folder.")))
        << dialogs.boxes[0].text.toStdString();

    // A very large file previews its beginning, and the operator is told.
    Put(QStringLiteral("hereis1.txt"), QByteArray(10 * 1024 * 1024, 'X'));
    form->bars.butMVLMsgPlus->trigger();
    // Only the start of the 10 MB file reaches the preview, and a second message box says so.
    EXPECT_EQ(Panel().edHereIs->toPlainText().size(), kMessageFileLimit);
    ASSERT_EQ(dialogs.boxes.size(), 2U);
    EXPECT_EQ(
        dialogs.boxes[1].text,
        QStringLiteral("The message file is larger than 64 KB; only its first 64 KB are used."));
}

TEST_F(Canned, TheHereIsSelectorWrapsThroughWruAndTypedNumbersOutsideAreRefused) {
    // The panel opens centred on the form: a 800x600 form with a 300x200 panel puts it at (250,
    // 200).
    Click(form->bars.butMVLMsgPlus);
    ASSERT_TRUE(Panel().isVisible());
    EXPECT_EQ(Panel().pos(), QPoint(form->width() / 2 - Panel().width() / 2,
                                    form->height() / 2 - Panel().height() / 2));
    EXPECT_EQ(Panel().edHereIsNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(Panel().edHereIs->toPlainText(), QStringLiteral("Here is #1"));
    EXPECT_EQ(ReadAll(folder + "hereis1.txt"), QByteArray("Here is #1"));

    Put(QStringLiteral("hereis9.txt"), "NINE");
    Put(QStringLiteral("wru.txt"), "AA1AA HERE");
    Panel().edHereIsNumber->selectAll();
    QTest::keyClicks(Panel().edHereIsNumber, QStringLiteral("9"));
    EXPECT_EQ(Panel().edHereIs->toPlainText(), QStringLiteral("NINE"));
    // Up from 9 gives WRU, up from WRU wraps to 1, and down from 1 goes back to WRU. Each step
    // reloads the preview from the matching file.
    QTest::mouseClick(Panel().HereIsSelector->upButton, Qt::LeftButton);
    EXPECT_EQ(Panel().edHereIsNumber->text(), QStringLiteral("WRU"));
    EXPECT_EQ(Panel().edHereIs->toPlainText(), QStringLiteral("AA1AA HERE"));
    QTest::mouseClick(Panel().HereIsSelector->upButton, Qt::LeftButton);
    EXPECT_EQ(Panel().edHereIsNumber->text(), QStringLiteral("1"));
    EXPECT_EQ(Panel().edHereIs->toPlainText(), QStringLiteral("Here is #1"));
    QTest::mouseClick(Panel().HereIsSelector->downButton, Qt::LeftButton);
    EXPECT_EQ(Panel().edHereIsNumber->text(), QStringLiteral("WRU"));

    // Each refused entry empties the number field and beeps exactly once.
    for (const char* refused : {"0", "11"}) {
        const long beeps = Beeps();
        Panel().edHereIsNumber->selectAll();
        QTest::keyClicks(Panel().edHereIsNumber, QLatin1String(refused));
        EXPECT_TRUE(Panel().edHereIsNumber->text().isEmpty()) << refused;
        EXPECT_EQ(Beeps(), beeps + 1) << refused;
    }
    // Shift and the like leave the number alone.
    QTest::keyClicks(Panel().edHereIsNumber, QStringLiteral("3"));
    const long beeps = Beeps();
    QTest::keyClick(Panel().edHereIsNumber, Qt::Key_Shift);
    EXPECT_EQ(Beeps(), beeps);
    EXPECT_EQ(Panel().edHereIs->toPlainText(), QStringLiteral("Here is #3"));
}

TEST_F(Canned, HereIsSendPutsThePreviewIntoThePaneAndCancelPutsNothing) {
    // Both ways of closing the panel, Send here and Escape below, must clear this flag.
    form->Link().Flags().dispatchPaused = true; // as the hot key that opens the panel leaves it
    form->bars.butMVLMsgPlus->trigger();
    Panel().edHereIs->setPlainText(QStringLiteral("LINE ONE\nLINE TWO"));
    Type(QStringLiteral("TYPED"));
    // Button4 puts the preview after the typed text, on a new line, and closes the panel.
    QTest::mouseClick(Panel().Button4, Qt::LeftButton);
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_FALSE(form->Link().Flags().dispatchPaused);
    EXPECT_EQ(Pane(), QStringLiteral("TYPED\nLINE ONE\nLINE TWO\n"));

    form->reTXData->clear();
    // The pane is cleared and the pump's sent position reset so that the second half starts from
    // an empty, unsent pane.
    form->Pump().ResetSentPosition();
    form->bars.butMVLMsgPlus->trigger();
    form->Link().Flags().dispatchPaused = true;
    QTest::keyClick(Panel().edHereIsNumber, Qt::Key_Escape);
    EXPECT_FALSE(Panel().isVisible());
    EXPECT_FALSE(form->Link().Flags().dispatchPaused);
    EXPECT_TRUE(Pane().isEmpty());
}

TEST_F(Canned, CallsAreInsertedAtTheCaretReplacingTheSelection) {
    Mode(&TForm1::mnuCodeBaudotClick);
    Type(QStringLiteral("QRL? QRL?"));
    QTextCursor cursor = form->reTXData->textCursor();
    // Positions 5 to 9 select the second "QRL?", which the button's text replaces.
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    form->reTXData->setTextCursor(cursor);
    Click(form->bars.butBaudotHISdeMY);
    EXPECT_EQ(Pane(), QStringLiteral("QRL? BB2BB DE AA1AA "));
    // The caret now sits after the inserted calls, so this text is appended there.
    form->bars.butBaudotdeMY->trigger();
    EXPECT_EQ(Pane(), QStringLiteral("QRL? BB2BB DE AA1AA DE AA1AA "));
}

TEST_F(Canned, CallCqByMode) {
    struct Case {
        void (TForm1::*mode)();
        QAction* ModeToolBars::*button;
        int operatingMode;
        const char* pane;
    };
    // Only AMTOR in its broadcast mode and the two character modes put a CQ into the pane; AMTOR
    // in its other mode and PMode put nothing. In every case BaseMode ends equal to the forced
    // mode and nothing goes straight to the modem.
    const Case cases[] = {
        {&TForm1::mnuCodeBaudotClick, &ModeToolBars::butBaudotCallCQ, kModeBaudot,
         "CQ CQ CQ DE AA1AA\n"},
        {&TForm1::mnuCodeAsciiClick, &ModeToolBars::butAsciiCallCQ, kModeAscii,
         "CQ CQ CQ DE AA1AA\n"},
        {&TForm1::mnuCodeAmtorClick, &ModeToolBars::butAmtorCallCQ, kModeAmtorBroadcast,
         "CQ CQ CQ DE AAAA AA1AA\n"},
        {&TForm1::mnuCodeAmtorClick, &ModeToolBars::butAmtorCallCQ, kModeAmtor, ""},
        {&TForm1::mnuCodePModeClick, &ModeToolBars::butPModeCallCQ, kModePMode, ""},
    };
    for (const Case& c : cases) {
        Mode(c.mode);
        form->reTXData->clear();
        // Set after Mode so the button acts on this case's operating mode; the button is enabled
        // below because the mode may have left it disabled.
        form->terminal.OperatingMode = c.operatingMode;
        (form->bars.*c.button)->setEnabled(true);
        (form->bars.*c.button)->trigger();
        EXPECT_EQ(Pane(), QLatin1String(c.pane)) << c.operatingMode;
        EXPECT_EQ(form->terminal.BaseMode, c.operatingMode);
        EXPECT_EQ(Wire(), "") << c.operatingMode; // nothing straight to the modem
    }
}

TEST_F(Canned, MirvolCallCqAndTheAnswerWithinTheWindow) {
    QAction* cq = form->bars.butMVLCallCQ;
    // The MIRVOL call goes straight to the modem, not through the pane, and locks out Connect, FEC
    // and itself, leaving Panic.
    Click(cq);
    EXPECT_EQ(Wire(), "80 14 80 00");
    EXPECT_FALSE(form->bars.butMVLConnect->isEnabled());
    EXPECT_FALSE(form->bars.butMVLFEC->isEnabled());
    EXPECT_FALSE(cq->isEnabled());
    EXPECT_TRUE(form->bars.butMVLPanic->isEnabled());

    // Another station's CQ is heard: the button answers it for 5 s.
    cq->setEnabled(true);
    // The literal is split so the hex escape ends at 26 instead of swallowing the letters. The
    // length 7 is the two escaped bytes plus five letters, and the closing zero byte is appended
    // separately.
    port->Feed(std::string("\x80\x26"
                           "CC3CC",
                           7) +
               '\0');
    // Polls until the decoder has read the heard CQ and relabelled the button.
    ASSERT_TRUE(WaitFor([&] { return cq->text() == QStringLiteral("Answer CQ"); }));
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("CQ from CC3CC"));
    EXPECT_TRUE(form->CQTimer->isActive());
    // Within the window the same button answers: different bytes go out, and the window and its
    // timer both end.
    cq->trigger();
    EXPECT_EQ(Wire(), "80 15 80 00");
    EXPECT_EQ(cq->text(), QStringLiteral("Answering CQ"));
    EXPECT_FALSE(form->linkStatus.answerCq);
    EXPECT_FALSE(form->CQTimer->isActive());

    // Heard again, and the window passes: the button calls CQ again, the pane is on standby.
    cq->setEnabled(true);
    port->Feed(std::string("\x80\x26"
                           "CC3CC",
                           7) +
               '\0');
    ASSERT_TRUE(WaitFor([&] { return form->linkStatus.answerCq; }));
    // Calling the timeout handler directly stands in for the 5 s passing.
    form->CQTimerTimer();
    EXPECT_EQ(cq->text(), QStringLiteral("Call CQ"));
    EXPECT_FALSE(form->linkStatus.answerCq);
    EXPECT_EQ(form->StatusPaneText(1), form->Decoder().StandbyText());
    cq->trigger();
    EXPECT_EQ(Wire(), "80 14 80 00");
}

TEST_F(Canned, TheTimeToAnswerACqRunsOutOnce) {
    // A CQ is heard in MIRVOL, then the operator moves to Baudot: the answer window's handler
    // does nothing outside MIRVOL, so only the timer itself may end it.
    port->Feed(std::string("\x80\x26"
                           "CC3CC",
                           7) +
               '\0');
    ASSERT_TRUE(WaitFor([&] { return form->linkStatus.answerCq; }));
    ASSERT_TRUE(form->CQTimer->isActive());
    Mode(&TForm1::mnuCodeBaudotClick);
    // The spy counts timeouts while the handler, now outside MIRVOL, does nothing.
    QSignalSpy ranOut(form->CQTimer, &QTimer::timeout);
    form->CQTimer->start(5); // the 5 s window, shortened
    ASSERT_TRUE(WaitFor([&] { return ranOut.count() == 1; }));
    // processEvents gives a repeating timer its chance to fire again. The count staying at 1 and
    // isActive being false show that it stopped after one timeout.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->CQTimer->isActive());
    EXPECT_EQ(ranOut.count(), 1);
}

TEST_F(Canned, FoxesOnlyWhenLinkedOrInTheListedModes) {
    const QString fox =
        QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG'S BACK 0123456789\n");
    form->bars.butMVLFoxes->setEnabled(true);
    // In MIRVOL standby, without a link, the button puts nothing.
    form->bars.butMVLFoxes->trigger(); // MIRVOL standby
    EXPECT_TRUE(Pane().isEmpty());
    form->linkStatus.linkEstablished = true;
    Type(QStringLiteral("AB"));
    form->bars.butMVLFoxes->trigger();
    EXPECT_EQ(Pane(), QStringLiteral("AB\n") + fox);

    form->linkStatus.linkEstablished = false;
    Mode(&TForm1::mnuCodeBaudotClick);
    form->reTXData->clear();
    form->Pump().ResetSentPosition();
    // In Baudot no link is needed, and the text goes into the now empty pane.
    Click(form->bars.butBaudotFoxes);
    EXPECT_EQ(Pane(), fox);
}

} // namespace
