// The operator panels against a started station: what each OK stores and puts on the port,
// that Cancel changes nothing, the receive dispatch held while a call-sign panel is up, and
// the receive pane's call-sign menu opening the call dialog.
#include "config/Config1.h"
#include "modes/CallPanel.h"
#include "modes/OperatorPanels.h"
#include "tests/links/StartedStation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class Panels : public StartedStation {
protected:
    // Starts the station from an INI text with separate call signs per mode family; the 476 keys
    // are the ones the Amtor-mode panels show. ConfigChanged is then cleared so each test sees
    // only the changes its own panel makes.
    void SetUp() override {
        StartedStation::SetUp();
        Start("[callsigns]\r\nMYCALL=K1ME\r\nMYCALL476=KKME\r\nHISCALL=W1AW\r\n"
              "HISCALL476=WWAW\r\n");
        form->ConfigChanged = false;
    }
    // Panels holding a call sign set this link flag while open; the tests check it is set on
    // opening and cleared by both OK and Cancel.
    bool DispatchPaused() { return form->Link().Flags().dispatchPaused; }
    // Builds the panel context from the form and hands it to one of the Open*Panel functions,
    // which the cases below pass as plain function pointers.
    void Open(void (*opener)(PanelWindow&)) {
        PanelWindow p = form->PanelContext();
        opener(p);
    }
    // Fills the four tone edits in order mark, space, centre, shift, as the settings checks below
    // read them. texts must hold at least four entries, since it is indexed without a check.
    void SetTones(TTonesPanel& panel, const QStringList& texts) {
        for (int i = 0; i < 4; ++i) {
            panel.edits[static_cast<std::size_t>(i)]->setText(texts[i]);
        }
    }
};

// ReadPanelNumber takes an optional sign and the digits that follow it. It skips leading spaces
// but not a tab, so " \t5" gives 0. "12a34" stops at the letter with 12, a text with no digits
// gives 0, and "99999999999" saturates at INT_MAX rather than wrapping.
TEST(PanelNumber, ReadsLeadingDigitsWithTheirSign) {
    const std::pair<const char*, int> cases[] = {
        {"2125", 2125}, {"  2295 Hz", 2295}, {"-170", -170}, {"+85", 85},
        {"", 0},        {"Hz", 0},           {"-", 0},       {"12a34", 12},
        {" \t5", 0},    {"99999999999", 2147483647},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ReadPanelNumber(QLatin1String(text)), value) << text;
    }
}

TEST_F(Panels, MyCallInAmtorStoresAndSendsTheAmtorCallOnly) {
    // In Amtor the panel edits the Amtor call, so it opens showing KKME and only MYCALL476
    // changes.
    Mode(&TForm1::mnuCodeAmtorClick);
    Open(OpenMycallPanel);
    TMycallPanel& panel = *form->panels.MycallPanel;
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(DispatchPaused());
    EXPECT_EQ(panel.edMycall->text(), QStringLiteral("KKME"));
    panel.edMycall->clear();
    // Typing lowercase through real key events and reading back "AB" shows the edit upper-cases
    // what is typed.
    QTest::keyClicks(panel.edMycall, QStringLiteral("ab"));
    EXPECT_EQ(panel.edMycall->text(), QStringLiteral("AB"));
    panel.Button1->click();
    // OK sends command 0x90 with the text: each byte behind an 80 prefix, 41 42 for "AB", then 80
    // 00 to close it, the same form the command tests check.
    EXPECT_EQ(Wire(), "80 90 80 41 80 42 80 00");
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(DispatchPaused());
    EXPECT_EQ(form->settings.MYCALL476, QStringLiteral("AB"));
    EXPECT_EQ(form->settings.MYCALL, QStringLiteral("K1ME"));
    EXPECT_TRUE(form->ConfigChanged);
}

TEST_F(Panels, MyCallInMirvolSendsTheOwnCall) {
    // Without a mode change the station stays in its start mode, where OK sends command 0x13 with
    // the own call and writes MYCALL.
    Open(OpenMycallPanel);
    form->panels.MycallPanel->edMycall->setText(QStringLiteral("N0X"));
    form->panels.MycallPanel->Button1->click();
    EXPECT_EQ(Wire(), "80 13" + TextParameter("N0X"));
    EXPECT_EQ(form->settings.MYCALL, QStringLiteral("N0X"));
}

TEST_F(Panels, HisCallOkStoresWithoutSendingAndEnterPressesIt) {
    Mode(&TForm1::mnuCodeAmtorClick);
    Open(OpenHisCallPanel);
    THisCallPanel& panel = *form->panels.HisCallPanel;
    EXPECT_TRUE(DispatchPaused());
    EXPECT_EQ(panel.edHisCall->text(), QStringLiteral("WWAW"));
    panel.edHisCall->setText(QStringLiteral("QRZX"));
    // Return in the edit acts as the OK button: the panel closes and stores, yet a his-call change
    // puts nothing on the port.
    QTest::keyClick(panel.edHisCall, Qt::Key_Return);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(DispatchPaused());
    EXPECT_EQ(form->settings.HISCALL476, QStringLiteral("QRZX"));
    EXPECT_EQ(form->settings.HISCALL, QStringLiteral("W1AW"));
    EXPECT_TRUE(form->ConfigChanged);
    EXPECT_EQ(Wire(), "");
}

TEST_F(Panels, CancelLeavesEverySettingAndSendsNothing) {
    // One row per panel: its opener, an edit that would change a setting if accepted, and a getter
    // for the Cancel button. The lambdas read the panel pointers only when called, after Open.
    struct Case {
        void (*open)(PanelWindow&);
        std::function<void()> edit;
        std::function<QPushButton*()> cancel;
    };
    OperatorPanels& p = form->panels;
    const Case cases[] = {
        {OpenMycallPanel, [&] { p.MycallPanel->edMycall->setText(QStringLiteral("ZZ")); },
         [&] { return p.MycallPanel->Button3; }},
        {OpenHisCallPanel, [&] { p.HisCallPanel->edHisCall->setText(QStringLiteral("ZZ")); },
         [&] { return p.HisCallPanel->Button10; }},
        {OpenAFChannelPanel, [&] { p.AFChannelPanel->AFChannelSpin->setValue(3); },
         [&] { return p.AFChannelPanel->Button12; }},
        {OpenTonesPanel, [&] { SetTones(*p.FSKTonesPanel, {"1", "2", "3", "4"}); },
         [&] { return p.FSKTonesPanel->cancelButton; }},
    };
    // A full copy of the settings taken before any panel opens, so the checks after the loop cover
    // all four cancels together.
    const Settings before = form->settings;
    for (const Case& c : cases) {
        Open(c.open);
        c.edit();
        c.cancel()->click();
        // Cancel must hide the widget holding the button and leave the receive dispatch running,
        // whichever panel kind was open.
        EXPECT_FALSE(c.cancel()->parentWidget()->isVisible());
        EXPECT_FALSE(DispatchPaused());
    }
    EXPECT_EQ(form->settings.MYCALL, before.MYCALL);
    EXPECT_EQ(form->settings.HISCALL, before.HISCALL);
    EXPECT_EQ(form->settings.AFChannel, before.AFChannel);
    EXPECT_EQ(form->settings.ASCIIMark, before.ASCIIMark);
    EXPECT_FALSE(form->ConfigChanged);
    EXPECT_EQ(Wire(), "");
}

TEST_F(Panels, AfChannelSendsItsCodeAndChecksTheConfigurationPage) {
    // The AF channel goes out as command 0x63 with the channel as its byte. The cases end on 3,
    // unlike the one before, so the reopen below proves the panel starts from the stored value.
    for (const auto& [channel, wire] :
         {std::pair{4, "80 63 80 04"}, std::pair{1, "80 63 80 01"}, std::pair{3, "80 63 80 03"}}) {
        Open(OpenAFChannelPanel);
        form->panels.AFChannelPanel->AFChannelSpin->setValue(channel);
        form->panels.AFChannelPanel->Button11->click();
        EXPECT_EQ(Wire(), wire);
        EXPECT_EQ(form->settings.AFChannel, channel);
        const QString radio = QStringLiteral("mirvolAFChannel%1").arg(channel);
        // OK also ticks the matching radio button on the configuration form, named by channel
        // number, keeping that page in step with the panel.
        EXPECT_TRUE(form->Form2->findChild<QRadioButton*>(radio)->isChecked()) << channel;
    }
    Open(OpenAFChannelPanel);
    EXPECT_EQ(form->panels.AFChannelPanel->AFChannelSpin->value(), 3);
}

TEST_F(Panels, FskTonesInAsciiAreReadAsNumbersAndTheirPairSent) {
    // In ASCII mode the FSK panel opens and the P-mode panel stays hidden.
    Mode(&TForm1::mnuCodeAsciiClick);
    Open(OpenTonesPanel);
    TTonesPanel& panel = *form->panels.FSKTonesPanel;
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(form->panels.PModeTonesPanel->isVisible());
    // Text after the leading digits is ignored, so " 2210 Hz" is stored as 2210.
    SetTones(panel, {"2125", "2295", " 2210 Hz", "170"});
    panel.okButton->click();
    // Only mark and space reach the modem, as command 0xEC with two 16-bit words, high byte first:
    // 2125 = 0x084D and 2295 = 0x08F7. Centre and shift are stored but not sent.
    EXPECT_EQ(Wire(), "80 EC 80 08 80 4D 80 08 80 F7");
    const Settings& s = form->settings;
    EXPECT_EQ(std::tuple(s.ASCIIMark, s.ASCIISpace, s.ASCIICenter, s.ASCIIShift),
              std::tuple(2125, 2295, 2210, 170));
    EXPECT_TRUE(form->ConfigChanged);

    Open(OpenTonesPanel);
    // An empty field reads as 0, so the mark word goes out as 80 00 80 00 while the space stays
    // 0x08F7.
    SetTones(panel, {"", "2295", "", ""});
    panel.okButton->click();
    EXPECT_EQ(Wire(), "80 EC 80 00 80 00 80 08 80 F7");
    EXPECT_EQ(s.ASCIIMark, 0);
}

TEST_F(Panels, TonesGoToTheSettingsOfTheMode) {
    struct Case {
        void (TForm1::*mode)();
        const char* markField;
        int Settings::*mark;
    };
    const Case cases[] = {
        {&TForm1::mnuCodeAmtorClick, "AmtorMARK", &Settings::AMTORMark},
        {&TForm1::mnuCodeBaudotClick, "BaudotMARK", &Settings::BAUDOTMark},
        {&TForm1::mnuCodePModeClick, "edPModeFreq1", &Settings::PMODEFREQ1},
    };
    for (const Case& c : cases) {
        Mode(c.mode);
        // The panel opens with the configuration page's fields.
        form->Form2->findChild<QLineEdit*>(QLatin1String(c.markField))->setText("1500");
        Open(OpenTonesPanel);
        // P-mode has its own panel. The other modes share the FSK panel yet store into their own
        // settings field, picked here through the member pointer.
        const bool pmode = c.mode == &TForm1::mnuCodePModeClick;
        TTonesPanel& panel = pmode ? *form->panels.PModeTonesPanel : *form->panels.FSKTonesPanel;
        EXPECT_EQ(panel.edits[0]->text(), QStringLiteral("1500")) << c.markField;
        SetTones(panel, {"1000", "1200", "1100", "200"});
        panel.okButton->click();
        // 1000 = 0x03E8 and 1200 = 0x04B0 in every mode, so the bytes match across cases; only the
        // settings field written differs.
        EXPECT_EQ(Wire(), "80 EC 80 03 80 E8 80 04 80 B0") << c.markField;
        EXPECT_EQ(form->settings.*c.mark, 1000) << c.markField;
    }
}

TEST_F(Panels, RightClickWithoutSelectionShowsNoMenu) {
    form->show();
    form->reRXData->setPlainText(QStringLiteral("CQ CQ DE w1abc K"));
    // A right click with no selection must not open the call-sign menu.
    QTest::mouseClick(form->reRXData->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(form->CallSignPopup->isVisible());
}

TEST_F(Panels, EitherMenuItemOpensTheCallDialogWithTheSelectedCall) {
    form->show();
    for (QAction* item : {form->AddtoHisCallList1, form->Makecalltothiscallsign1}) {
        // Positions 10 to 17 select "w1abc" with its two trailing spaces; the dialog must get it
        // trimmed and upper-cased as W1ABC.
        form->reRXData->setPlainText(QStringLiteral("CQ CQ DE  w1abc  K"));
        QTextCursor cursor(form->reRXData->document());
        cursor.setPosition(10);
        cursor.setPosition(17, QTextCursor::KeepAnchor);
        form->reRXData->setTextCursor(cursor);
        QTest::mouseClick(form->reRXData->viewport(), Qt::RightButton, {}, QPoint(10, 10));
        ASSERT_TRUE(form->CallSignPopup->isVisible());
        // The menu is hidden again before the action fires, so the only modal window is the call
        // dialog stubbed below.
        form->CallSignPopup->hide();

        QString call;
        QPoint at;
        bool typed = false;
        // The stub records what the dialog shows and returns Rejected, so no call is placed and
        // the loop can go on to the next menu item.
        dialogs.onModal = [&](QDialog& d) {
            auto& panel = static_cast<TCallPanel&>(d);
            call = panel.CallBox->currentText();
            at = panel.pos();
            typed = panel.CallTyped;
            return int(QDialog::Rejected);
        };
        item->trigger();
        EXPECT_EQ(call, QStringLiteral("W1ABC")) << item->text().toStdString();
        // The dialog is placed 40 right and 60 down from the receive pane's position.
        EXPECT_EQ(at, form->reRXData->pos() + QPoint(40, 60));
        EXPECT_TRUE(typed);
    }
}

} // namespace
