// The link controls of the mode tool bars against a started station on the in-process port:
// the call dialog per mode and the exact bytes each operation puts on the port.
#include "modes/CallPanel.h"
#include "modes/LinkOperations.h"
#include "shell/Panels.h"
#include "shell/Splash.h"
#include "shell/Unit1.h"
#include "tests/links/StartedStation.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <chrono>
#include <thread>

using namespace tarvis;
using namespace tarvis::test;

namespace {

// Collects the box's entries in display order, so that a whole dropdown list can be compared with
// one EXPECT_EQ against a QStringList.
QStringList Items(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) {
        items << box.itemText(i);
    }
    return items;
}

class Links : public StartedStation {
protected:
    // Opens the call dialog with Connect; `inside` acts on it while it is shown.
    void Connect(const std::function<void(TCallPanel&)>& inside) {
        // Each Connect installs a new hook, so `inside` acts only on the dialog that this trigger
        // opens. Returning d.result() lets the button that `inside` clicks (Call or Cancel) decide
        // how the modal run ends.
        dialogs.onModal = [&](QDialog& d) {
            inside(static_cast<TCallPanel&>(d));
            return d.result();
        };
        // The MIRVOL bar's connect action is triggered whatever mode is set. The parameterized
        // cases below show that the dialog still follows the current mode.
        form->bars.butMVLConnect->trigger();
    }
};

// One row per mode: the menu handler that selects the mode, then the expected dialog and bevel
// heights. Next come whether the two path radios show, their captions, which of them starts
// checked, and the exact dropdown contents. `name` becomes the test-name suffix.
struct DialogCase {
    const char* name;
    void (TForm1::*mode)();
    int height;
    int bevel;
    bool radios;
    const char* longCaption;
    const char* shortCaption;
    bool shortChecked;
    QStringList list;
};

// Runs IsPreparedForTheMode once for each DialogCase given to INSTANTIATE_TEST_SUITE_P.
class CallDialog : public Links, public testing::WithParamInterface<DialogCase> {};

TEST_P(CallDialog, IsPreparedForTheMode) {
    const DialogCase& c = GetParam();
    // There are two stored lists. The general one has a quoted entry containing a space; the other
    // is keyed 476. The Amtor case expects the 476 list and the other modes expect the general
    // one, each sorted.
    Start("[callsigns]\r\nHISCALLLIST=W1AW,\"K1 ABC\",DL0XX\r\nHISCALL476LIST=QQQQ,PPPP\r\n");
    Mode(c.mode);
    // The form is placed at (120, 90) and the dialog is expected at (170, 140). That is 50 pixels
    // right and 50 pixels down from the form.
    form->move(120, 90);
    bool shown = false;
    Connect([&](TCallPanel& p) {
        shown = true;
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Select call"));
        EXPECT_EQ(p.height(), c.height);
        EXPECT_EQ(p.CallBevel->height(), c.bevel);
        EXPECT_EQ(p.butLongPath->isVisibleTo(&p), c.radios);
        EXPECT_EQ(p.butShortPath->isVisibleTo(&p), c.radios);
        // Panel1 stays hidden on opening in every mode. It only appears once MIRVOL's "Manual"
        // radio is chosen, as the manual-call test shows.
        EXPECT_FALSE(p.Panel1->isVisibleTo(&p));
        if (c.radios) {
            EXPECT_EQ(p.butLongPath->text(), QLatin1String(c.longCaption));
            EXPECT_EQ(p.butShortPath->text(), QLatin1String(c.shortCaption));
            EXPECT_EQ(p.butShortPath->isChecked(), c.shortChecked);
            EXPECT_EQ(p.butLongPath->isChecked(), !c.shortChecked);
        }
        EXPECT_EQ(Items(*p.CallBox), c.list);
        // The first entry of the sorted list is preselected. For Amtor that is PPPP.
        EXPECT_EQ(p.CallBox->currentText(), c.list.first());
        EXPECT_EQ(p.pos(), QPoint(170, 140));
    });
    EXPECT_TRUE(shown);
    // Exactly one modal dialog ran during Connect.
    EXPECT_EQ(dialogs.modalDialogs, std::vector<QString>{QStringLiteral("Select call")});
    EXPECT_TRUE(form->terminal.CallIndexValid);
    EXPECT_EQ(Wire(), ""); // opening the dialog sends nothing
}

// The general list from the ini text, sorted alphabetically, with the quotes around "K1 ABC"
// removed.
const QStringList kSorted = {QStringLiteral("DL0XX"), QStringLiteral("K1 ABC"),
                             QStringLiteral("W1AW")};

// Modes with path radios (MIRVOL, P-Mode) give a 135-pixel dialog with a 97-pixel bevel. Those
// without give 120 and 83, so both heights differ by 15. MIRVOL labels its radios Adaptive/Manual
// and starts on Adaptive; P-Mode starts on Short path. The name lambda yields suffixes such as
// Modes/CallDialog.IsPreparedForTheMode/Amtor.
INSTANTIATE_TEST_SUITE_P(Modes, CallDialog,
                         testing::Values(DialogCase{"Mirvol", &TForm1::mnuCodeMirvolClick, 135, 97,
                                                    true, "Adaptive", "Manual", false, kSorted},
                                         DialogCase{"PMode", &TForm1::mnuCodePModeClick, 135, 97,
                                                    true, "Long path", "Short path", true, kSorted},
                                         DialogCase{
                                             "Amtor",
                                             &TForm1::mnuCodeAmtorClick,
                                             120,
                                             83,
                                             false,
                                             "",
                                             "",
                                             false,
                                             {QStringLiteral("PPPP"), QStringLiteral("QQQQ")}},
                                         DialogCase{"Baudot", &TForm1::mnuCodeBaudotClick, 120, 83,
                                                    false, "", "", false, kSorted}),
                         [](const auto& info) { return std::string(info.param.name); });

// No Mode call is made here. The started station is expected to be in MIRVOL, which is checked
// through BaseMode below.
TEST_F(Links, MirvolManualCallSendsTheChosenWaveformBeforeTheCall) {
    Start("[callsigns]\r\nMYCALL=AA1AA\r\nHISCALLLIST=BB2BB\r\n");
    Connect([&](TCallPanel& p) {
        // The waveform list opens on BPSM, which is index 0 and gives WaveformCode 0x99.
        EXPECT_EQ(p.WaveFormatList->currentText(), QStringLiteral("BPSM"));
        p.butShortPath->click(); // "Manual"
        // Choosing Manual grows the dialog from 135 to 340 pixels and reveals the waveform panel.
        EXPECT_EQ(p.height(), 340);
        EXPECT_TRUE(p.Panel1->isVisibleTo(&p));
        p.WaveFormatList->setCurrentIndex(p.WaveFormatList->findText(QStringLiteral("8PSM")));
        p.butCall->click();
    });
    // 8PSM is the third list entry, so WaveformCode(2) = 0xE1 is sent as "80 E1". The call itself
    // goes last as "80 10" plus the call text. Per the comment further down, 10 and 11 are the
    // call bytes of the two connect biases.
    EXPECT_EQ(Wire(), "80 44 80 64 80 E1 80 10" + TextParameter("BB2BB"));
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("Calling BB2BB"));
    EXPECT_EQ(form->settings.HISCALL, QStringLiteral("BB2BB"));
    EXPECT_EQ(form->bars.butMVLHisDeMY->toolTip(), QStringLiteral("BB2BB de AA1AA"));
    // A MIRVOL call enables the panic action on all three link bars. An RTTY call leaves them
    // disabled, as the RTTY test checks.
    for (QAction* panic :
         {form->bars.butMVLPanic, form->bars.butAmtorPanic, form->bars.butPModePanic}) {
        EXPECT_TRUE(panic->isEnabled());
    }
    EXPECT_EQ(form->terminal.BaseMode, kModeMirvol);

    // The call type stays manual: the next opening shows the waveform panel, and back to
    // adaptive sends 80 54. The other connect bias calls with 80 11.
    form->settings.ConnectBias = QStringLiteral("NORMAL");
    // Manual was remembered from the previous opening: the dialog opens at 340 pixels with Manual
    // checked. Clicking Adaptive shrinks it back to 135 and hides the panel.
    Connect([&](TCallPanel& p) {
        EXPECT_EQ(p.height(), 340);
        EXPECT_TRUE(p.butShortPath->isChecked());
        p.butLongPath->click();
        EXPECT_EQ(p.height(), 135);
        EXPECT_FALSE(p.Panel1->isVisibleTo(&p));
        p.butCall->click();
    });
    // Going back to adaptive sends no waveform byte. The NORMAL bias changes the call byte from 10
    // to 11.
    EXPECT_EQ(Wire(), "80 54 80 11" + TextParameter("BB2BB"));
}

// Six waveform entries map to six codes. An index outside 0..5, on either side, falls back to
// 0x99, the same code as entry 0.
TEST(Waveforms, EachEntryHasItsModulationCode) {
    const std::uint8_t codes[] = {0x99, 0x9D, 0xE1, 0xE5, 0xE9, 0xED};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(WaveformCode(i), codes[i]) << i;
    }
    EXPECT_EQ(WaveformCode(-1), 0x99);
    EXPECT_EQ(WaveformCode(6), 0x99);
}

// The form is built straight from MakeEnvironment, with no Start. PanicReset must still clear the
// transmit pane, and the connect handler must open no dialog.
TEST_F(Links, PanicWorksBeforeTheStartWindowsExist) {
    TForm1 bare(MakeEnvironment());
    bare.reTXData->setPlainText(QStringLiteral("TEXT"));
    bare.PanicReset();
    bare.butConnectClick();
    EXPECT_TRUE(bare.reTXData->toPlainText().isEmpty());
    EXPECT_TRUE(dialogs.modalDialogs.empty());
}

// With no call list configured, the dialog offers and sends the text "HISCALL". Since no waveform
// was picked, the manual call carries "80 99", the BPSM code for index 0.
TEST_F(Links, AManualCallWithNoWaveformPickedGoesAsBpsm) {
    Start();
    Connect([&](TCallPanel& p) {
        p.butShortPath->click();
        p.butCall->click();
    });
    EXPECT_EQ(Wire(), "80 44 80 64 80 99 80 10" + TextParameter("HISCALL"));
}

// Cancel still sends the adaptive command "80 54". No call follows, and the status pane keeps its
// standby text.
TEST_F(Links, CancelSendsAdaptiveAndCallsNobody) {
    Start();
    const QString standby = form->StatusPaneText(1);
    Connect([&](TCallPanel& p) { p.CancelBtn->click(); });
    EXPECT_EQ(Wire(), "80 54");
    EXPECT_EQ(form->StatusPaneText(1), standby);
}

// Typed letters are upper-cased in the box and mark the call as typed. The command byte follows
// the call length: seven letters give 80 17, four give 80 16. The length also chooses where the
// call is stored (HISCALL625 or HISCALL476) and which own call the tooltip pairs it with
// (MYCALL625 or MYCALL476).
TEST_F(Links, AmtorCallsBySelcallLengthAndStoresOnlyShortTypedCalls) {
    Start("[callsigns]\r\nMYCALL476=MINE\r\nMYCALL625=MINEABC\r\n");
    Mode(&TForm1::mnuCodeAmtorClick);
    Connect([&](TCallPanel& p) {
        p.CallBox->lineEdit()->clear();
        QTest::keyClicks(p.CallBox->lineEdit(), QStringLiteral("abcdefg"));
        EXPECT_EQ(p.CallBox->currentText(), QStringLiteral("ABCDEFG"));
        EXPECT_TRUE(p.CallTyped);
        p.butCall->click();
    });
    EXPECT_EQ(Wire(), "80 17" + TextParameter("ABCDEFG"));
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("Calling ABCDEFG"));
    EXPECT_EQ(form->settings.HISCALL625, QStringLiteral("ABCDEFG"));
    // A seven-letter call does not enter the 476 list, which keeps its starting value.
    EXPECT_EQ(form->settings.HISCALL476LIST, QStringLiteral("SCALL"));
    EXPECT_EQ(form->bars.butAmtorHISdeMY->toolTip(), QStringLiteral("ABCDEFG de MINEABC"));
    EXPECT_TRUE(form->ConfigChanged);

    // A four-letter call replaces the factory placeholder in the stored list.
    Connect([&](TCallPanel& p) {
        p.CallBox->lineEdit()->clear();
        QTest::keyClicks(p.CallBox->lineEdit(), QStringLiteral("wxyz"));
        p.butCall->click();
    });
    EXPECT_EQ(Wire(), "80 16" + TextParameter("WXYZ"));
    EXPECT_EQ(form->settings.HISCALL476, QStringLiteral("WXYZ"));
    EXPECT_EQ(form->settings.HISCALL476LIST, QStringLiteral("WXYZ"));
    EXPECT_EQ(form->bars.butAmtorHISdeMY->toolTip(), QStringLiteral("WXYZ de MINE"));

    // Once a real call is stored, a new one joins it.
    Connect([&](TCallPanel& p) {
        // The last stored four-letter call is offered first on the next opening.
        EXPECT_EQ(p.CallBox->currentText(), QStringLiteral("WXYZ"));
        p.CallBox->lineEdit()->clear();
        QTest::keyClicks(p.CallBox->lineEdit(), QStringLiteral("ABCD"));
        p.butCall->click();
    });
    EXPECT_EQ(form->settings.HISCALL476LIST, QStringLiteral("ABCD,WXYZ"));
}

// The stored list stays readable at the next start: a typed call that would make it longer
// than the configuration file keeps is called but not stored, and the operator is told.
TEST_F(Links, ACallThatWouldOverfillTheStoredListIsCalledButNotStored) {
    QStringList calls;
    // Names run K0000A, K0001A and so on, six characters each, so n names joined take 7n−1
    // characters. The loop stops at 146 names (1021 characters), the first length reaching 1017.
    while (calls.join(',').size() < 1017) {
        calls << QStringLiteral("K%1A").arg(calls.size(), 4, 10, QLatin1Char('0'));
    }
    // Dropping the 146th name leaves 145 names in 1014 characters.
    calls.removeLast();
    const QString list = calls.join(',');
    Start("[callsigns]\r\nHISCALLLIST=" + list.toLatin1() + "\r\n");
    ASSERT_EQ(form->settings.HISCALLLIST, list);
    // 1014 + 7 = 1021. Adding ",ZZ9ZZ" makes 1020, which is stored. A further ",W9WWW" would make
    // 1026, and the test expects that call to be refused for the list.
    ASSERT_LE(list.size() + 7, 1023);
    auto call = [&](const char* typed) {
        Connect([&](TCallPanel& p) {
            p.CallBox->lineEdit()->clear();
            QTest::keyClicks(p.CallBox->lineEdit(), QLatin1String(typed));
            p.butCall->click();
        });
        return Wire();
    };
    // One more call fits exactly ...
    EXPECT_NE(call("ZZ9ZZ").find(TextParameter("ZZ9ZZ")), std::string::npos);
    EXPECT_EQ(form->settings.HISCALLLIST, list + ",ZZ9ZZ");
    EXPECT_TRUE(dialogs.boxes.empty());
    // ... the next does not.
    EXPECT_NE(call("W9WWW").find(TextParameter("W9WWW")), std::string::npos);
    EXPECT_EQ(form->settings.HISCALLLIST, list + ",ZZ9ZZ");
    ASSERT_EQ(dialogs.boxes.size(), 1U);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("The call list is full: W9WWW is called but not stored.\n\n"
                             "Delete calls from the list on the configuration pages to make "
                             "room."));
    // Only the call that fitted reaches the saved file: the list line ends with ",ZZ9ZZ" and CRLF.
    form->SaveConfiguration();
    EXPECT_TRUE(ReadAll(IniPath()).contains(("," + QString("ZZ9ZZ") + "\r\n").toLatin1()));
}

// Index 2 is CCC, and Long path sends it with 80 1A. On the next opening CCC is still selected,
// but the path radio is back on Short, so 80 19 is sent. Selecting P-Mode again resets the
// selection to the first entry, AAA.
TEST_F(Links, TheLastCalledEntryIsOfferedAgainUntilTheNextModeSetUp) {
    Start("[callsigns]\r\nHISCALLLIST=AAA,BBB,CCC\r\n");
    Mode(&TForm1::mnuCodePModeClick);
    Connect([&](TCallPanel& p) {
        p.CallBox->setCurrentIndex(2);
        p.butLongPath->click();
        p.butCall->click();
    });
    EXPECT_EQ(Wire(), "80 1A" + TextParameter("CCC"));
    Connect([&](TCallPanel& p) {
        EXPECT_EQ(p.CallBox->currentText(), QStringLiteral("CCC"));
        EXPECT_TRUE(p.butShortPath->isChecked());
        p.butCall->click();
    });
    EXPECT_EQ(Wire(), "80 19" + TextParameter("CCC"));
    Mode(&TForm1::mnuCodePModeClick);
    Connect([&](TCallPanel& p) { EXPECT_EQ(p.CallBox->currentText(), QStringLiteral("AAA")); });
}

// In Baudot the call becomes "W1AW DE AA1AA " in the transmit pane rather than a port command.
// With B_TXEnable=OFF nothing leaves the port. Unlike a MIRVOL call, panic stays disabled.
TEST_F(Links, AnRttyCallIsTextInThePaneNotACommand) {
    Start("[callsigns]\r\nMYCALL=AA1AA\r\nHISCALLLIST=W1AW\r\n[baudot]\r\nB_TXEnable=OFF\r\n");
    Mode(&TForm1::mnuCodeBaudotClick);
    Connect([&](TCallPanel& p) { p.butCall->click(); });
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("W1AW DE AA1AA "));
    EXPECT_EQ(Wire(), ""); // transmit disabled: the pump holds the text
    EXPECT_EQ(form->bars.butBaudotHISdeMY->toolTip(), QStringLiteral("W1AW de AA1AA"));
    EXPECT_FALSE(form->bars.butMVLPanic->isEnabled());
    EXPECT_EQ(form->terminal.BaseMode, kModeBaudot);
}

// However a link goes - an incoming call that fails, or a link that ends - the program is back
// in the mode the operator configured or chose, and that is the mode saved.
TEST_F(Links, AFailedOrEndedLinkLeavesTheOperatorsMode) {
    Start("[system]\r\nCode=AMTOR\r\n");
    EXPECT_EQ(form->StatusPaneText(0), QStringLiteral("AMTOR"));
    // An incoming call, then its end (24 failed, 23 ended), then an FEC call, which shows only
    // once the end has been taken.
    auto callThenEnd = [&](char end) {
        // Each piece is built with an explicit length of 8 because the frames contain NUL bytes.
        // Examples are "\x80\x22W1AW\0\x80" (1+1+4+1+1) and "\0\x80\x21K2XX\0".
        port->Feed(std::string("\x80\x22W1AW\0\x80", 8) + end +
                   std::string("\0\x80\x21K2XX\0", 8));
        // The FEC text only appears after the end frame has been handled. So once it shows, the
        // operating mode can be checked.
        return QTest::qWaitFor(
            [&] { return form->StatusPaneText(1) == QStringLiteral("FEC CCB from K2XX"); }, 5000);
    };
    ASSERT_TRUE(callThenEnd('\x24'));
    EXPECT_EQ(form->terminal.OperatingMode, kModeAmtor);

    Mode(&TForm1::mnuCodePModeClick);
    ASSERT_TRUE(callThenEnd('\x23'));
    EXPECT_EQ(form->terminal.OperatingMode, kModePMode);
    form->SaveConfiguration();
    // The mode chosen from the menu, not the configured AMTOR, is the one written back as
    // Code=PMODE.
    EXPECT_TRUE(ReadAll(IniPath()).contains("\r\nCode=PMODE\r\n"));
}

TEST_F(Links, DisconnectSendsAtOnceOnlyWithAnEmptyPane) {
    Start();
    form->resize(800, 600);
    // Marking the link as established lets the disconnect go through the in-link path.
    form->linkStatus.linkEstablished = true;
    form->terminal.TxEnabled = false; // the pump keeps what is typed
    Type(QStringLiteral("HELLO"));
    // With text in the pane, the request is appended instead of sent. "HELLO" becomes
    // "HELLO\nZZZZ\n\n", and nothing reaches the wire while transmit is off.
    form->butDisconnectClick();
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("HELLO\nZZZZ\n\n"));
    EXPECT_EQ(Wire(), "");

    form->reTXData->clear();
    form->butDisconnectClick();
    // With an empty pane, "80 07" goes straight out.
    EXPECT_EQ(Wire(), "80 07");
    EXPECT_TRUE(form->DisconnectPanel->isVisible());
    EXPECT_EQ(form->DisconnectPanel->text(), QStringLiteral("Disconnect"));
    // The panel is centred on the 800×600 form, at (400, 300) minus half the panel's own width and
    // height.
    EXPECT_EQ(form->DisconnectPanel->pos(), QPoint(400 - form->DisconnectPanel->width() / 2,
                                                   300 - form->DisconnectPanel->height() / 2));
    EXPECT_EQ(form->WaitTimer->interval(), 1000);
    EXPECT_TRUE(form->WaitTimer->isActive());
}

TEST_F(Links, DisconnectOutsideALink) {
    Start();
    form->terminal.TxEnabled = false;
    // A MIRVOL broadcast keeps the panel longer.
    form->terminal.OperatingMode = kModeMirvolBroadcast;
    // A MIRVOL broadcast disconnects with 80 07 and keeps the panel for 3500 ms instead of 1000.
    form->butDisconnectClick();
    EXPECT_EQ(Wire(), "80 07");
    EXPECT_EQ(form->WaitTimer->interval(), 3500);
    // Unlinked MIRVOL does nothing, typed or not.
    form->WaitTimer->stop();
    form->terminal.OperatingMode = kModeMirvol;
    // In plain, unlinked MIRVOL both calls do nothing; the typed "X" stays as it is.
    form->butDisconnectClick();
    Type(QStringLiteral("X"));
    form->butDisconnectClick();
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("X"));
    // RTTY: an empty pane does nothing, text gets the request on a new line at the caret.
    form->terminal.OperatingMode = kModeBaudot;
    form->reTXData->clear();
    form->butDisconnectClick();
    Type(QStringLiteral("73\n"));
    form->butDisconnectClick();
    // "73\n" already ends on a new line, so ZZZZ follows directly. Compare "HELLO", which gained a
    // '\n' first.
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("73\nZZZZ\n\n"));
    EXPECT_EQ(Wire(), "");
    // The timer was stopped above, and nothing in the Baudot calls started it again.
    EXPECT_FALSE(form->WaitTimer->isActive());
}

TEST_F(Links, PanicDropsTheQueueAndTheTextThenSendsThePanicBytes) {
    Start();
    // The state is set up to look like a live AMTOR broadcast link. The disconnect and panic
    // buttons are on, connect is off, and there is a read-only pane with unsent text and three
    // in-flight items.
    form->terminal.OperatingMode = kModeAmtorBroadcast;
    form->terminal.ListenState = 1;
    form->bars.butAmtorDisconnect->setEnabled(true);
    form->bars.butAmtorPanic->setEnabled(true);
    form->bars.butAmtorConnect->setEnabled(false);
    form->terminal.TxEnabled = false;
    Type(QStringLiteral("UNSENT TEXT"));
    form->Pump().InFlight().Add(3);
    form->SetStatusPane(5, QStringLiteral("x"));
    // The port accepts no bytes, so "queued" stays in the transmit queue until the panic.
    port->SetWriteLimit(0);
    form->SendText("queued");
    form->reTXData->setReadOnly(true);

    form->butPanicClick();
    EXPECT_EQ(form->StatusPaneText(5), QString());
    port->SetWriteLimit(-1);
    // The limit is lifted after the panic, yet only the panic bytes "81 06" appear. This shows
    // that the queued text was dropped rather than merely delayed.
    EXPECT_EQ(Wire(), "81 06");
    EXPECT_TRUE(form->reTXData->toPlainText().isEmpty());
    EXPECT_FALSE(form->reTXData->isReadOnly());
    EXPECT_EQ(form->Pump().InFlight().Count(), 0);
    EXPECT_EQ(form->Pump().SentPosition(), 0);
    // The broadcast mode falls back to its base mode, AMTOR, and the buttons return to the
    // unlinked state.
    EXPECT_EQ(form->terminal.OperatingMode, kModeAmtor);
    EXPECT_FALSE(form->bars.butAmtorDisconnect->isEnabled());
    EXPECT_FALSE(form->bars.butAmtorPanic->isEnabled());
    EXPECT_TRUE(form->bars.butAmtorConnect->isEnabled());
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("STBY"));
    EXPECT_EQ(form->StatusPaneText(2), QString());
    EXPECT_TRUE(form->mnuFilesSendtextfile->isEnabled());
    EXPECT_FALSE(form->mnuFilesSendBinaryFile->isEnabled()); // only in MIRVOL
    EXPECT_FALSE(form->mnuFilesStopSaveSend->isEnabled());
    EXPECT_TRUE(form->PanicPanel->isVisible());
    EXPECT_EQ(form->PanicPanel->text(), QStringLiteral("    PANIC!    "));
    // The panic panel is held for 1300 ms.
    EXPECT_EQ(form->WaitTimer->interval(), 1300);
}

TEST_F(Links, ForcedOverGoesAheadOfTheQueueOnlyFromTheReceivingSide) {
    Start();
    Mode(&TForm1::mnuCodePModeClick);
    // With station role 2, forced over sends nothing and shows no box.
    form->linkStatus.stationRole = 2;
    form->butForcedOverClick();
    EXPECT_EQ(Wire(), "");
    EXPECT_FALSE(form->OverBox->isVisible());

    form->linkStatus.stationRole = 1;
    port->SetWriteLimit(0);
    // "AB" is held in the queue by the zero write limit. After the limit is lifted, "80 87" must
    // come out ahead of its bytes 41 42.
    form->SendText("AB");
    form->butForcedOverClick();
    port->SetWriteLimit(-1);
    EXPECT_EQ(Wire(), "80 87 41 42");
    EXPECT_TRUE(form->OverBox->isVisible());
    EXPECT_EQ(form->OverBox->text(), QStringLiteral(" Forced OVER "));

    // Outside AMTOR and P-Mode nothing at all.
    form->OverBox->hide();
    Mode(&TForm1::mnuCodeMirvolClick);
    form->butForcedOverClick();
    EXPECT_EQ(Wire(), "");
    EXPECT_FALSE(form->OverBox->isVisible());
}

TEST_F(Links, OverAddsTheChangeoverLineAfterThePane) {
    Start();
    Mode(&TForm1::mnuCodeAmtorClick);
    form->terminal.TxEnabled = false;
    Type(QStringLiteral("BTU"));
    // The caret is moved to the start, yet "\n+?\n" is expected after "BTU". The changeover line
    // goes at the end of the pane, not at the caret.
    form->reTXData->moveCursor(QTextCursor::Start);
    form->butOverClick();
    EXPECT_EQ(form->reTXData->toPlainText(), QStringLiteral("BTU\n+?\n"));
    EXPECT_FALSE(form->OverBox->isVisible());
    EXPECT_EQ(Wire(), "");
}

TEST_F(Links, MonitorTogglesListenOrSyncIdle) {
    Start();
    Mode(&TForm1::mnuCodeAmtorClick);
    form->ConfigChanged = false;
    // The starting listen state is not fixed. A state of 2 makes the first press send 80 48; any
    // other state makes it send 80 58. Two presses return to the starting state.
    const int listen = form->terminal.ListenState;
    form->bars.butAmtorMonitor->trigger();
    form->bars.butAmtorMonitor->trigger();
    EXPECT_EQ(Wire(), listen == 2 ? "80 48 80 58" : "80 58 80 48");
    EXPECT_EQ(form->terminal.ListenState, listen);
    EXPECT_EQ(form->StatusPaneText(1),
              listen == 2 ? QStringLiteral("STBY-LISTEN") : QStringLiteral("STBY"));
    // The AMTOR monitor changes no configuration; the Baudot one does, as checked below.
    EXPECT_FALSE(form->ConfigChanged);

    Mode(&TForm1::mnuCodeBaudotClick);
    form->ConfigChanged = false;
    // The lower-case "on" still counts as on. The first press turns sync idle off, sends 80 C1,
    // and stores it upper-cased as "OFF".
    form->settings.B_SyncIdle = QStringLiteral("on");
    form->bars.butBaudotMonitor->trigger();
    EXPECT_EQ(Wire(), "80 C1");
    EXPECT_EQ(form->settings.B_SyncIdle, QStringLiteral("OFF"));
    EXPECT_EQ(form->bars.butBaudotMonitor->text(), QStringLiteral("OFF"));
    EXPECT_EQ(form->StatusPaneText(4), QString());
    EXPECT_TRUE(form->ConfigChanged);
    form->bars.butBaudotMonitor->trigger();
    EXPECT_EQ(Wire(), "80 D1");
    EXPECT_EQ(form->StatusPaneText(4), QStringLiteral("SYNC"));

    // A CQ heard puts its text in pane 1; the monitor timer brings standby back.
    form->SetStatusPane(1, QStringLiteral("CQ from X"));
    // With a 1 ms interval the timer fires almost at once. The test then waits until it is no
    // longer active before checking that pane 1 is back to the standby text.
    form->MonitorTimer->start();
    form->MonitorTimer->setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->MonitorTimer->isActive(); }, 1000));
    EXPECT_EQ(form->StatusPaneText(1), StandbyText(form->terminal));
}

TEST_F(Links, TxEnableSwitchesAllSixButtonsAndSyncIdleInRtty) {
    Start("[baudot]\r\nB_SyncIdle=ON\r\nB_TXEnable=ON\r\n");
    Mode(&TForm1::mnuCodeBaudotClick);
    ASSERT_TRUE(form->terminal.TxEnabled);
    // In Baudot, transmit enable sends the same 80 C1 / 80 D1 pair as the sync-idle monitor does.
    form->bars.butBaudotTXEnable->trigger();
    EXPECT_EQ(Wire(), "80 C1");
    EXPECT_FALSE(form->terminal.TxEnabled);
    for (QAction* b : ButtonsOf(form->bars, ToolFunction::TxEnable)) {
        // Every button with the TxEnable function is relabelled, not just the pressed one. "TX EN
        // " keeps its trailing space.
        EXPECT_EQ(b->text(), QStringLiteral("TX DIS"));
    }
    form->bars.butBaudotTXEnable->trigger();
    EXPECT_EQ(Wire(), "80 D1");
    for (QAction* b : ButtonsOf(form->bars, ToolFunction::TxEnable)) {
        EXPECT_EQ(b->text(), QStringLiteral("TX EN "));
    }
    EXPECT_EQ(form->settings.B_TXEnable, QStringLiteral("ON"));
    // In MIRVOL nothing is sent.
    Mode(&TForm1::mnuCodeMirvolClick);
    // The MIRVOL transmit-enable action puts nothing on the wire.
    form->bars.butMVLTXEnable->trigger();
    EXPECT_EQ(Wire(), "");
}

TEST_F(Links, NormRevTwiceFromStartWhateverTheStoredPolarity) {
    // The stored polarity is REV, but the first press still yields REV and the second NORM. The
    // toggle starts from the same point whatever was stored.
    Start("[amtor]\r\nA_Polarity=REV\r\n");
    Mode(&TForm1::mnuCodeAmtorClick);
    form->settings.RXPolaritySameAsTX = true;
    form->bars.butAmtorNormRev->trigger();
    EXPECT_EQ(form->StatusPaneText(5), QStringLiteral("REV"));
    // Which of the two byte pairs is sent depends on RXPolaritySameAsTX: 4B/5C when it is set,
    // 5B/4C when it is not.
    EXPECT_EQ(Wire(), "80 4B 80 5C");
    EXPECT_EQ(form->settings.A_Polarity, QStringLiteral("REV"));
    EXPECT_EQ(form->bars.butAmtorNormRev->text(), QStringLiteral("Reverse"));
    form->settings.RXPolaritySameAsTX = false;
    form->bars.butAmtorNormRev->trigger();
    EXPECT_EQ(form->StatusPaneText(5), QStringLiteral("NORM"));
    EXPECT_EQ(Wire(), "80 5B 80 4C");
    EXPECT_EQ(form->settings.A_Polarity, QStringLiteral("NORM"));
    EXPECT_EQ(form->bars.butAmtorNormRev->text(), QStringLiteral("Normal "));
}

TEST_F(Links, RttyRateStepsRoundItsList) {
    // The rates cycle 45→50→57→75→100→110 and wrap to 45. A rate that is not in the list, here
    // 300, restarts at 45.
    const std::pair<int, int> steps[] = {{45, 50},   {50, 57},  {57, 75}, {75, 100},
                                         {100, 110}, {110, 45}, {300, 45}};
    for (const auto& [from, to] : steps) {
        EXPECT_EQ(NextRttyRate(from), to) << from;
    }
    Start("[baudot]\r\nB_Rate=110\r\n[ascii]\r\nS_Rate=75\r\n");
    Mode(&TForm1::mnuCodeBaudotClick);
    form->ConfigChanged = false;
    form->bars.butBaudotRttyRate->trigger();
    // 110 steps to 45 and sends "80 E4 80 00". The stored rate, the button text and pane 1 all
    // show 45.
    EXPECT_EQ(Wire(), "80 E4 80 00");
    EXPECT_EQ(form->settings.B_Rate, 45);
    EXPECT_EQ(form->bars.butBaudotRttyRate->text(), QStringLiteral("45"));
    EXPECT_EQ(form->StatusPaneText(1), QStringLiteral("45"));
    EXPECT_TRUE(form->ConfigChanged);
    Mode(&TForm1::mnuCodeAsciiClick);
    form->bars.butAsciiRttyRate->trigger();
    // ASCII uses its own rate setting and command byte E5: 75 steps to 100 and sends "80 E5 80
    // 04".
    EXPECT_EQ(Wire(), "80 E5 80 04");
    EXPECT_EQ(form->settings.S_Rate, 100);
}

} // namespace
