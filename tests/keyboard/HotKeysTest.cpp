// The hot keys through real key events on a started station: every row of the Alt, Ctrl and
// plain tables in a mode and link state where it acts, and in one where it must do nothing,
// against the bytes on the port, the transmit pane's text, the panels and boxes shown and the
// modal dialogs opened.
#include "config/Unit3.h"
#include "link/ReceiveDisplay.h"
#include "modes/CallPanel.h"
#include "shell/HelpForm.h"
#include "terminal/HereIsPanel.h"
#include "terminal/HotKeys.h"
#include "tests/links/StartedStation.h"
#include "modes/TestTones.h"
#include "shell/Panels.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimeZone>
#include <QTimer>

using namespace tarvis;
using namespace tarvis::test;

namespace {

// Each modifier set names one of the three tables the rows are drawn from: Alt, Ctrl and none.
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kPlain = Qt::NoModifier;
// The line Alt+Q puts in a linked station's transmit pane, line end included; QLinked and
// FoxKeyWaitsForTheBinaryFileBeingSent compare the pane against it.
constexpr const char* kFox = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG'S BACK 0123456789\n";

// A started station brought to the state an operator meets: its callsigns set, its window shown,
// active and focused on the transmit pane, so key events land where a real key press would.
class HotKeys : public StartedStation {
protected:
    void SetUp() override {
        StartedStation::SetUp();
        // K1ME and W1AW are what the callsign keys insert, e.g. F2 gives "W1AW DE K1ME ", F3 "W1AW
        // " and F4 "K1ME ".
        Start("[callsigns]\r\nMYCALL=K1ME\r\nHISCALL=W1AW\r\n");
        // 9 December 2026, 14:05:00 UTC.
        clock.Advance((16 * 3600 + 5 * 60 + 17) * 1000);
        // Showing and activating the window lets setFocus take effect, so focusWidget() reports
        // the pane, and a panel's edit can take focus as KeysInAPanelDoWhatTheTablesAllow asserts.
        form->show();
        QApplication::setActiveWindow(form.get());
        form->reTXData->setFocus();
        // Cleared so a check of ConfigChanged sees only what the key under test did, not start-up.
        form->ConfigChanged = false;
    }
    // Brings the station to a row's mode and link state without a link or transmission on the
    // port.
    void Enter(int mode, bool linked) {
        // Plain modes pick their item by mode - 1 and broadcast modes by mode -
        // kModeMirvolBroadcast, so both ranges of mode values must follow the order of this array.
        void (TForm1::*items[])() = {&TForm1::mnuCodeMirvolClick, &TForm1::mnuCodeAmtorClick,
                                     &TForm1::mnuCodePModeClick, &TForm1::mnuCodeBaudotClick,
                                     &TForm1::mnuCodeAsciiClick};
        if (mode >= kModeMirvol && mode <= kModeAscii) {
            // No click for MIRVOL: the M1 rows rely on the started station being in it already.
            if (mode != kModeMirvol) {
                Mode(items[mode - 1]);
            }
        } else {
            // A broadcast under way: its base mode's set-up, then the broadcast state.
            Mode(items[mode - kModeMirvolBroadcast]);
            // The broadcast state is written straight into OperatingMode rather than reached
            // through the station's own controls.
            form->terminal.OperatingMode = mode;
        }
        // Only the flag is set; no link is made, so the key's handler alone decides from it.
        form->linkStatus.linkEstablished = linked;
        // What the keys insert stays in the pane to be read: the pump releases nothing.
        form->terminal.TxEnabled = false;
        // Cleared again after the menu click, whatever that click did, so only the key can set it.
        form->ConfigChanged = false;
    }
    // A key as the operator presses it, wherever the focus is.
    void Press(Qt::KeyboardModifiers modifiers, int key) {
        // With no widget focused the key goes to the transmit pane; the table's int key is cast
        // back to Qt::Key for QTest.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : form->reTXData, static_cast<Qt::Key>(key),
                        modifiers);
    }
    // The panels and boxes over the main window, and the windows the keys open, by name.
    std::vector<const QWidget*> Shown() {
        // Every widget a key can show must be listed here: the row test expects exactly one
        // visible entry, and a widget left out would go unseen.
        const QWidget* all[] = {form->panels.MycallPanel,    form->panels.HisCallPanel,
                                  form->panels.AFChannelPanel, form->panels.FSKTonesPanel,
                                  form->panels.PModeTonesPanel, form->HereIsPanel,
                                  form->DisconnectPanel,       form->OverBox,
                                  form->CWIDBox,               form->WideShiftPanel,
                                  form->ToneTestBox,           form->HelpForm()};
        std::vector<const QWidget*> shown;
        for (const QWidget* w : all) {
            // Null entries are skipped, so a widget not yet created counts as not shown.
            if (w != nullptr && w->isVisible()) {
                shown.push_back(w);
            }
        }
        return shown;
    }
};

// One row of a hot key table: the key with its modifiers, the mode and link state Enter sets
// before the press, and everything the press must leave behind.
struct KeyCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    int key;
    // One of the kMode values, taken by Enter.
    int mode;
    bool linked;
    // The bytes the key puts on the port as Wire() renders them, e.g. "80 89"; "" when nothing is
    // sent.
    std::string wire;
    // The whole transmit pane text after the press; a QString, so both kFox and a single non-ASCII
    // character fit.
    QString pane;
    // The object name of what the key shows (panels, boxes, help and tone windows), or "".
    const char* shown;
    // The window title of the modal dialog it opens, or "".
    const char* modal = "";
    // Further checks run on the form last; rows without them leave it empty and the step is
    // skipped.
    std::function<void(TForm1&)> check = {};
};

// A row is named by its key in the test's output, not shown as a dump of its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Runs the shared fixture once per KeyCase from the three instantiations below.
class HotKeyRows : public HotKeys, public testing::WithParamInterface<KeyCase> {};

// Enter, one press, then the port, the pane, the shown widgets, the modal dialogs and the row's
// own check, in that order.
TEST_P(HotKeyRows, ActsExactlyAsItsRowSays) {
    const KeyCase& c = GetParam();
    Enter(c.mode, c.linked);
    Press(c.modifiers, c.key);
    EXPECT_EQ(Wire(), c.wire);
    EXPECT_EQ(form->reTXData->toPlainText(), c.pane);
    const std::vector<const QWidget*> shown = Shown();
    if (*c.shown == '\0') {
        // The message after << is only evaluated when the expectation fails, that is when shown is
        // non-empty, so front() is never read from an empty vector.
        EXPECT_TRUE(shown.empty()) << shown.front()->objectName().toStdString();
    } else {
        // ASSERT rather than EXPECT, so front() below is reached only when exactly one widget is
        // shown.
        ASSERT_EQ(shown.size(), 1U);
        EXPECT_EQ(shown.front()->objectName(), QLatin1String(c.shown));
    }
    if (*c.modal == '\0') {
        EXPECT_TRUE(dialogs.modalDialogs.empty());
    } else {
        // modalDialogs holds the window titles of the dialogs opened; exactly one is allowed.
        ASSERT_EQ(dialogs.modalDialogs.size(), 1U);
        EXPECT_EQ(dialogs.modalDialogs.front(), QLatin1String(c.modal));
    }
    if (c.check) {
        c.check(*form);
    }
}

// Named checks shared by several rows.
void ConfigChanged(TForm1& f) {
    EXPECT_TRUE(f.ConfigChanged);
}
// Enter leaves TxEnabled false, so true here means the key switched transmit on.
void TransmitToggled(TForm1& f) {
    // Every modem tool bar's button follows, PSK31's aside.
    EXPECT_TRUE(f.terminal.TxEnabled);
    EXPECT_EQ(f.bars.butMVLTXEnable->text(), QStringLiteral("TX EN "));
    EXPECT_EQ(f.bars.butAsciiTXEnable->text(), QStringLiteral("TX EN "));
    // The PSK31 button must keep another text: it does not follow the key.
    EXPECT_NE(f.bars.butPSKTXEnable->text(), QStringLiteral("TX EN "));
}
void HelpOpened(TForm1& f) {
    EXPECT_TRUE(f.HelpForm()->isVisible());
}

// Short names keep each row on one line; M7 is the only broadcast mode the rows use.
const int M1 = kModeMirvol, M2 = kModeAmtor, M3 = kModePMode, M4 = kModeBaudot, M5 = kModeAscii,
          M7 = kModeAmtorBroadcast;

// The last argument names each test after its row, so names must be unique within a table and made
// of characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Alt, HotKeyRows,
    testing::Values(
        KeyCase{"A", kAlt, Qt::Key_A, M1, false, "", "09-Dec-26 ", ""},
        KeyCase{"B", kAlt, Qt::Key_B, M4, false, "", "1405 UTC 09-Dec-26 ", ""},
        KeyCase{"GAmtor", kAlt, Qt::Key_G, M2, false, "80 89", "", ""},
        KeyCase{"GBaudot", kAlt, Qt::Key_G, M4, false, "80 89", "", ""},
        KeyCase{"GMirvolNothing", kAlt, Qt::Key_G, M1, false, "", "", ""},
        KeyCase{"H", kAlt, Qt::Key_H, M1, false, "", "", "HelpForm", "", HelpOpened},
        KeyCase{"I", kAlt, Qt::Key_I, M1, false, "80 55", "", "DisconnectPanel", "",
                [](TForm1& f) {
                    // One press turns CW ID on; CwIdAndBellToggleBackWithTheirBoxes checks that a
                    // second turns it off.
                    EXPECT_EQ(f.DisconnectPanel->text(), QStringLiteral("CW ID ON"));
                    EXPECT_EQ(f.settings.CWID, QStringLiteral("ON"));
                    EXPECT_TRUE(f.ConfigChanged);
                }},
        KeyCase{"JNothingToStop", kAlt, Qt::Key_J, M1, false, "", "", ""},
        KeyCase{"M", kAlt, Qt::Key_M, M1, false, "", "", "MycallPanel"},
        KeyCase{"MLinkedNothing", kAlt, Qt::Key_M, M1, true, "", "", ""},
        KeyCase{"MFecNothing", kAlt, Qt::Key_M, M7, false, "", "", ""},
        KeyCase{"NAmtorTransmitOnly", kAlt, Qt::Key_N, M2, false, "80 4B", "", "", "",
                ConfigChanged},
        KeyCase{"NMirvolNothing", kAlt, Qt::Key_N, M1, false, "", "", ""},
        KeyCase{"PBaudot", kAlt, Qt::Key_P, M4, false, "", "", "", "Print Squelch", ConfigChanged},
        KeyCase{"PMirvolNothing", kAlt, Qt::Key_P, M1, false, "", "", ""},
        KeyCase{"QLinked", kAlt, Qt::Key_Q, M1, true, "", kFox, ""},
        KeyCase{"QUnlinkedMirvolNothing", kAlt, Qt::Key_Q, M1, false, "", "", ""},
        KeyCase{"RBaudot", kAlt, Qt::Key_R, M4, false, "80 E4 80 01", "", "", "",
                [](TForm1& f) { EXPECT_EQ(f.StatusPaneText(1), QStringLiteral("50")); }},
        KeyCase{"RAmtorNothing", kAlt, Qt::Key_R, M2, false, "", "", ""},
        KeyCase{"T", kAlt, Qt::Key_T, M1, false, "", "1405 UTC ", ""},
        KeyCase{"WBaudot", kAlt, Qt::Key_W, M4, false, "80 DD", "", "WideShiftPanel", "",
                [](TForm1& f) {
                    // Status pane 7 shows WIDE while wide shift is on;
                    // WideShiftTwiceInBaudotSwitchesItBackOff checks it empties on the second
                    // press.
                    EXPECT_EQ(f.StatusPaneText(7), QStringLiteral("WIDE"));
                    EXPECT_EQ(f.WideShiftPanel->text(), QStringLiteral("Wide Shift ON"));
                }},
        KeyCase{"WMirvolNothing", kAlt, Qt::Key_W, M1, false, "", "", ""},
        KeyCase{"X", kAlt, Qt::Key_X, M1, false, "", "", "", "", ConfigChanged},
        KeyCase{"YBaudot", kAlt, Qt::Key_Y, M4, false, "", "<<<<<<<<<<<<", ""},
        KeyCase{"YAmtor", kAlt, Qt::Key_Y, M2, false, "", "<<<<<<<<<<<<", ""},
        KeyCase{"YMirvolNothing", kAlt, Qt::Key_Y, M1, false, "", "", ""},
        KeyCase{"YPModeHuffman", kAlt, Qt::Key_Y, M3, false, "", "", "", "",
                [](TForm1& f) {
                    // Checked through the settings: this row expects no bytes on the port.
                    EXPECT_EQ(f.settings.P_Huffman, QStringLiteral("OFF"));
                    EXPECT_TRUE(f.ConfigChanged);
                }},
        KeyCase{"Z", kAlt, Qt::Key_Z, M1, false, "", "091405Z Dec 26 ", ""},
        KeyCase{"F1", kAlt, Qt::Key_F1, M1, false, "", "", "HelpForm", "", HelpOpened},
        KeyCase{"F4", kAlt, Qt::Key_F4, M1, false, "80 0A", "", "CWIDBox"},
        KeyCase{"F5Mirvol", kAlt, Qt::Key_F5, M1, false, "", "", "HereIsPanel"},
        KeyCase{"F5BaudotNothing", kAlt, Qt::Key_F5, M4, false, "", "", ""},
        KeyCase{"F7", kAlt, Qt::Key_F7, M1, false, "81 06", "", "", "",
                [](TForm1& f) { EXPECT_TRUE(f.PanicPanel->isVisible()); }},
        KeyCase{"F8", kAlt, Qt::Key_F8, M1, false, "", "", "ToneTestBox"},
        KeyCase{"F8LinkedNothing", kAlt, Qt::Key_F8, M1, true, "", "", ""},
        KeyCase{"F9", kAlt, Qt::Key_F9, M1, false, "80 14 80 00", "", "", "",
                [](TForm1& f) { EXPECT_TRUE(f.bars.butMVLPanic->isEnabled()); }},
        KeyCase{"F9LinkedNothing", kAlt, Qt::Key_F9, M1, true, "", "", ""},
        KeyCase{"F9AmtorNothing", kAlt, Qt::Key_F9, M2, false, "", "", ""},
        KeyCase{"F10", kAlt, Qt::Key_F10, M1, false, "", "", "", "", TransmitToggled}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Ctrl, HotKeyRows,
    testing::Values(
        KeyCase{"B", kCtrl, Qt::Key_B, M1, false, "", "", "OverBox", "",
                [](TForm1& f) {
                    // One press turns the bell off; the second press in
                    // CwIdAndBellToggleBackWithTheirBoxes turns it on again.
                    EXPECT_FALSE(f.Display().bell);
                    EXPECT_EQ(f.OverBox->text(), QStringLiteral("  BELL OFF  "));
                }},
        KeyCase{"G", kCtrl, Qt::Key_G, M1, false, "", QStringLiteral(u"\u00A4"), ""},
        KeyCase{"H", kCtrl, Qt::Key_H, M1, false, "", "", "HelpForm", "", HelpOpened},
        KeyCase{"F1", kCtrl, Qt::Key_F1, M1, false, "", "", "HelpForm", "", HelpOpened},
        KeyCase{"F3", kCtrl, Qt::Key_F3, M1, false, "", "", "HisCallPanel"},
        KeyCase{"F3LinkedNothing", kCtrl, Qt::Key_F3, M2, true, "", "", ""},
        KeyCase{"F5Baudot", kCtrl, Qt::Key_F5, M4, false, "", "", "HereIsPanel"},
        KeyCase{"F6AmtorWhileSending", kCtrl, Qt::Key_F6, M2, true, "80 87", "", "OverBox"},
        KeyCase{"F6MirvolNothing", kCtrl, Qt::Key_F6, M1, true, "", "", ""},
        KeyCase{"F7", kCtrl, Qt::Key_F7, M4, false, "81 06", "", ""},
        KeyCase{"F8Nothing", kCtrl, Qt::Key_F8, M1, false, "", "", ""},
        KeyCase{"F9", kCtrl, Qt::Key_F9, M1, false, "", "", "AFChannelPanel"},
        KeyCase{"F9AmtorNothing", kCtrl, Qt::Key_F9, M2, false, "", "", ""},
        KeyCase{"F10", kCtrl, Qt::Key_F10, M1, false, "", "", "", "", TransmitToggled},
        KeyCase{"F11Mirvol", kCtrl, Qt::Key_F11, M1, false, "", "", "AFChannelPanel"},
        KeyCase{"F11PMode", kCtrl, Qt::Key_F11, M3, false, "", "", "PModeTonesPanel"},
        KeyCase{"F11Baudot", kCtrl, Qt::Key_F11, M4, false, "", "", "FSKTonesPanel"},
        KeyCase{"OtherCtrlKeyGoesToThePane", kCtrl, Qt::Key_Q, M1, false, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys with no modifier, beside the Alt and Ctrl tables.
INSTANTIATE_TEST_SUITE_P(
    Plain, HotKeyRows,
    testing::Values(
        KeyCase{"F1", kPlain, Qt::Key_F1, M1, false, "", "", "HelpForm", "", HelpOpened},
        KeyCase{"F2", kPlain, Qt::Key_F2, M1, false, "", "W1AW DE K1ME ", ""},
        KeyCase{"F3", kPlain, Qt::Key_F3, M1, false, "", "W1AW ", ""},
        KeyCase{"F4", kPlain, Qt::Key_F4, M1, false, "", "K1ME ", ""},
        KeyCase{"F5HoldsDispatch", kPlain, Qt::Key_F5, M4, false, "", "", "HereIsPanel", "",
                [](TForm1& f) { EXPECT_TRUE(f.Link().Flags().dispatchPaused); }},
        KeyCase{"F6Amtor", kPlain, Qt::Key_F6, M2, true, "", "+?\n", ""},
        KeyCase{"F6BaudotToReverse", kPlain, Qt::Key_F6, M4, false, "80 4B 80 5C", "", "", "",
                [](TForm1& f) {
                    // The polarity is stored in the settings, shown in status pane 5 and marks the
                    // configuration changed.
                    EXPECT_EQ(f.settings.B_Polarity, QStringLiteral("REV"));
                    EXPECT_EQ(f.StatusPaneText(5), QStringLiteral("REV"));
                    EXPECT_TRUE(f.ConfigChanged);
                }},
        KeyCase{"F6MirvolNothing", kPlain, Qt::Key_F6, M1, true, "", "", ""},
        KeyCase{"F7LinkedEmpty", kPlain, Qt::Key_F7, M1, true, "80 07", "", "DisconnectPanel"},
        KeyCase{"F8Baudot", kPlain, Qt::Key_F8, M4, false, "80 58", "", "", "",
                [](TForm1& f) {
                    EXPECT_EQ(f.StatusPaneText(1), QStringLiteral("STBY-LISTEN"));
                    EXPECT_TRUE(f.ConfigChanged);
                }},
        KeyCase{"F9", kPlain, Qt::Key_F9, M1, false, "", "", "", "Select call"},
        KeyCase{"F9LinkedNothing", kPlain, Qt::Key_F9, M3, true, "", "", ""},
        KeyCase{"F9RttyAlways", kPlain, Qt::Key_F9, M5, true, "", "", "", "Select call"},
        KeyCase{"F10", kPlain, Qt::Key_F10, M1, false, "", "", "", "", TransmitToggled},
        KeyCase{"F11Nothing", kPlain, Qt::Key_F11, M1, false, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The stamp functions alone, on fixed times, with no station started.
TEST(TimeStamps, AreWrittenInUtcWithEnglishMonths) {
    const QDateTime at(QDate(2026, 12, 7), QTime(14, 5, 31), Qt::UTC);
    EXPECT_EQ(DateStamp(at), QStringLiteral("07-Dec-26 "));
    EXPECT_EQ(DateTimeGroup(at), QStringLiteral("071405Z Dec 26 "));
    EXPECT_EQ(TimeStamp(at), QStringLiteral("1405 UTC "));
    // A local time is stamped as the UTC time it stands for.
    const QDateTime local(QDate(2027, 1, 1), QTime(0, 30), QTimeZone(3600));
    // 00:30 local at +3600 s is 23:30 UTC the day before, so the group rolls back across day,
    // month and year to 31 Dec 26.
    EXPECT_EQ(DateTimeGroup(local), QStringLiteral("312330Z Dec 26 "));
}

TEST_F(HotKeys, WideShiftTwiceInBaudotSwitchesItBackOff) {
    Enter(kModeBaudot, false);
    Press(kAlt, Qt::Key_W);
    Press(kAlt, Qt::Key_W);
    // Each press sends its own bytes: the first switches wide shift on, the second off.
    EXPECT_EQ(Wire(), "80 DD 80 CD");
    EXPECT_EQ(form->StatusPaneText(7), QString());
    EXPECT_EQ(form->WideShiftPanel->text(), QStringLiteral("Wide Shift OFF"));
    // Called directly rather than waiting out the timer, so the panel hides at once.
    form->WaitTimerTimer();
    EXPECT_FALSE(form->WideShiftPanel->isVisible());
}

TEST_F(HotKeys, CaptureKeyStartsSavingWhatArrivesAndStopKeyEndsIt) {
    // Given without an extension; the station adds ".TXT", as status pane 6 shows.
    const QString path = QDir(home.path()).filePath(QStringLiteral("held"));
    // The queued answer the next file dialog returns.
    dialogs.fileNames.push_back(path);
    Press(kAlt, Qt::Key_E);
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].caption, QStringLiteral("Save RX Data"));
    EXPECT_EQ(form->StatusPaneText(6), QStringLiteral("held.TXT: 0"));
    EXPECT_TRUE(form->mnuFilesStopSaveSend->isEnabled());
    Press(kAlt, Qt::Key_J);
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".TXT")));
    // Cancelled: nothing opened, nothing truncated.
    Press(kAlt, Qt::Key_E);
    // The second press opened the dialog again even though no answer was queued.
    EXPECT_EQ(dialogs.fileDialogs.size(), 2u);
}

TEST_F(HotKeys, CwIdAndBellToggleBackWithTheirBoxes) {
    Press(kAlt, Qt::Key_I);
    Press(kAlt, Qt::Key_I);
    EXPECT_EQ(Wire(), "80 55 80 45");
    EXPECT_EQ(form->settings.CWID, QStringLiteral("OFF"));
    EXPECT_EQ(form->DisconnectPanel->text(), QStringLiteral("CW ID OFF"));
    Press(kCtrl, Qt::Key_B);
    Press(kCtrl, Qt::Key_B);
    EXPECT_TRUE(form->Display().bell);
    EXPECT_EQ(form->OverBox->text(), QStringLiteral("  BELL ON  "));
}

TEST_F(HotKeys, ForcedOverKeyGoesWhileSendingWhereTheButtonDoesNot) {
    Enter(kModeAmtor, true);
    // The role is set directly so the link counts as sending without any traffic.
    form->linkStatus.stationRole = 2;
    form->bars.butAmtorForcedOver->setEnabled(true);
    // The button is enabled before it is triggered, so its empty wire comes from its handler, not
    // from being disabled.
    form->bars.butAmtorForcedOver->trigger();
    EXPECT_EQ(Wire(), "");
    Press(kCtrl, Qt::Key_F6);
    EXPECT_EQ(Wire(), "80 87");
}

TEST_F(HotKeys, HereIsPanelHeldByF5RunsDispatchAgainAfterSend) {
    Press(kPlain, Qt::Key_F5);
    ASSERT_TRUE(form->HereIsPanel->isVisible());
    EXPECT_TRUE(form->Link().Flags().dispatchPaused);
    EXPECT_EQ(form->HereIsPanel->edHereIs->toPlainText(), QStringLiteral("Here is #0"));
    // Sending from the panel puts its text with a line end into the pane and lets dispatch run
    // again.
    QTest::mouseClick(form->HereIsPanel->Button4, Qt::LeftButton);
    EXPECT_FALSE(form->Link().Flags().dispatchPaused);
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("Here is #0\n"));
}

TEST_F(HotKeys, CallKeyPlacesTheDialogByTheReceivePaneAndConnectByTheWindow) {
    Enter(kModePMode, false);
    form->move(300, 200);
    QPoint at;
    int height = 0;
    // Records where and how tall the dialog is and rejects it, so neither dialog goes on to make a
    // call.
    dialogs.onModal = [&](QDialog& d) {
        at = d.pos();
        height = d.height();
        return int(QDialog::Rejected);
    };
    Press(kPlain, Qt::Key_F9);
    // The receive pane fills its panel from the panel's corner.
    ASSERT_EQ(form->reRXData->pos(), QPoint(0, 0));
    EXPECT_EQ(at, QPoint(40, 60));
    EXPECT_EQ(height, 140);
    form->bars.butPModeConnect->trigger();
    // The Connect dialog is placed from the main window's position, so moving the window to
    // 300,200 moves it too.
    EXPECT_EQ(at, form->pos() + QPoint(50, 50));
    EXPECT_EQ(height, 135);
}

TEST_F(HotKeys, DisconnectKeyDiffersFromTheButtonWhereItsRowSays) {
    // Inside a typed line of a MIRVOL link nothing is inserted; AMTOR inserts the request.
    Enter(kModeMirvol, true);
    form->linkStatus.linkEstablished = true;
    Type(QStringLiteral("73"));
    Press(kPlain, Qt::Key_F7);
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("73"));
    form->reTXData->clear();
    // Resets the pump's record of what was sent, so the cleared pane starts as a fresh one.
    form->Pump().ResetSentPosition();
    Enter(kModeAmtor, true);
    Type(QStringLiteral("73"));
    Press(kPlain, Qt::Key_F7);
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("73\nZZZZ\n\n"));
    // A broadcast with text waiting: the request goes in and the broadcast ends at once.
    form->reTXData->clear();
    form->Pump().ResetSentPosition();
    Enter(kModeAmtorBroadcast, false);
    form->terminal.TxEnabled = false;
    Type(QStringLiteral("QRT"));
    Press(kPlain, Qt::Key_F7);
    EXPECT_EQ(Wire(), "80 07");
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("QRT\nZZZZ\n\n"));
    // With an empty pane the Disconnect panel stays 3500 ms in every broadcast mode.
    form->reTXData->clear();
    Press(kPlain, Qt::Key_F7);
    EXPECT_EQ(Wire(), "80 07");
    // With an empty pane the bytes go out and the panel's timer is set to 3500 ms.
    EXPECT_EQ(form->WaitTimer->interval(), 3500);
}

// The fox line would go among the file's bytes: from the header until the other station's
// report the key does nothing, and is still taken from the pane.
TEST_F(HotKeys, FoxKeyWaitsForTheBinaryFileBeingSent) {
    Enter(M1, true);
    // Each flag is set on its own and cleared again before the next, so each blocks the key alone.
    for (bool BinarySendHook::*flag : {&BinarySendHook::awaitingReply, &BinarySendHook::sendingData}) {
        form->Pump().binary.*flag = true;
        Press(kAlt, Qt::Key_Q);
        EXPECT_EQ(form->reTXData->toPlainText(), QString());
        form->Pump().binary.*flag = false;
    }
    // With both flags clear the same key inserts the line.
    Press(kAlt, Qt::Key_Q);
    EXPECT_EQ(form->reTXData->toPlainText(), QLatin1String(kFox));
}

TEST_F(HotKeys, KeysInAModalDialogDoNothingOnTheMainWindow) {
    // A dialog over the main window takes the active window and the focus from it.
    QDialog dialog(form.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.setFocus();
    for (int key : {Qt::Key_F2, Qt::Key_F7, Qt::Key_F8}) {
        QTest::keyClick(&dialog, static_cast<Qt::Key>(key));
    }
    // Alt+A, which stamps the date on the main window, must not reach it either.
    QTest::keyClick(&dialog, Qt::Key_A, kAlt);
    EXPECT_EQ(Wire(), "");
    EXPECT_EQ(form->reTXData->toPlainText(), QString());
}

TEST_F(HotKeys, KeysInAPanelDoWhatTheTablesAllow) {
    // Alt+M opens the MYCALL panel and gives its edit the focus.
    Press(kAlt, Qt::Key_M);
    ASSERT_TRUE(form->panels.MycallPanel->edMycall->hasFocus());
    // F4 in the panel's edit still inserts into the transmit pane; the edit keeps its text.
    Press(kPlain, Qt::Key_F4);
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("K1ME "));
    EXPECT_EQ(form->panels.MycallPanel->edMycall->text(), QStringLiteral("K1ME"));
    // A letter goes to the edit, Enter presses OK.
    Press(kPlain, Qt::Key_X);
    Press(kPlain, Qt::Key_Return);
    // OK sends the edited callsign, the panel's bytes followed by the text parameter, and lets
    // dispatch run again.
    EXPECT_EQ(Wire(), "80 13" + TextParameter("K1MEX"));
    EXPECT_FALSE(form->Link().Flags().dispatchPaused);
}

} // namespace
