// PSK31 through the sound card as the main window runs it: entering the mode, the engine's
// characters and spectra, and the operator's clicks on the waterfall and the tuning strip.
#include "modes/ModeSetup.h"
#include "platform/WindowMessage.h"
#include "tests/modes/ModeStation.h"
#include "tuning/Soundcardtune.h"
#include "tuning/ToolWindows.h"
#include "tuning/TuneView.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QTextBlock>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <algorithm>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class Psk31Mode : public ModeStation {
protected:
    void OpenWithSoundCard(const QByteArray& ini = {}) {
        Open(ini);
        ASSERT_TRUE(form->OpenSoundCard());
        callsAtStart_ = engine.Calls().size();
        sent.clear();
        form->ConfigChanged = false;
    }
    // The engine calls made since the sound card was opened.
    std::vector<std::string> EngineCallsAfterStart() {
        std::vector<std::string> calls = engine.Calls();
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsAtStart_));
        return calls;
    }
    void Deliver(int message, std::intptr_t wParam, std::intptr_t lParam = 0) {
        PostWindowMessage(form.get(), message, wParam, lParam);
        QCoreApplication::processEvents();
    }
    // The receive pane's text, and the colour of each of its characters by name.
    QString Received() {
        form->Display().Flush();
        return form->reRXData->toPlainText();
    }
    QColor ColourAt(int position) {
        QTextCursor cursor(form->reRXData->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat().foreground().color();
    }

private:
    std::size_t callsAtStart_ = 0;
};

TEST_F(Psk31Mode, EnteringSendsTheModemItsCommandsAndSetsTheWindowUp) {
    OpenWithSoundCard();
    form->SetStatusPane(3, QStringLiteral("old"));
    form->SetStatusPane(7, QStringLiteral("old"));
    form->mnuCodePSK31->trigger();

    EXPECT_EQ(sent, (std::vector<std::string>{"80 41", "80 46", "80 4D", "80 84"}));
    EXPECT_EQ(form->terminal.OperatingMode, kModePsk31);
    EXPECT_TRUE(form->ConfigChanged);
    const char* panes[] = {"PSK31", "(Sound Card)", "RX", "", "", "", "WORD", ""};
    for (int pane = 0; pane < 8; ++pane) {
        EXPECT_EQ(form->StatusPaneText(pane), QLatin1String(panes[pane])) << pane;
    }
    for (QAction* item : {form->mnuCodeMirvol, form->mnuCodeAmtor, form->mnuCodePMode,
                          form->mnuCodeBaudot, form->mnuCodeAscii}) {
        EXPECT_FALSE(item->isChecked());
    }
    EXPECT_TRUE(form->mnuCodePSK31->isChecked());
    EXPECT_EQ(form->TuneView->DisplayIndex(), 4);
    EXPECT_EQ(form->SoundTuneFrm->windowTitle(),
              QStringLiteral("Sound Card Tune - PSK31 (Center: 1500 )"));
    EXPECT_EQ(form->bars.butPSKTXEnable->text(), QStringLiteral("TX EN "));
    EXPECT_TRUE(form->terminal.TxEnabled);
    EXPECT_EQ(form->terminal.TextEntryMode, kTextEntryWord);
    EXPECT_EQ(form->terminal.EndOfLineText, Bytes("\n"));
    EXPECT_TRUE(form->mnuFilesSendtextfile->isEnabled());
    EXPECT_FALSE(form->mnuFilesSendBinaryFile->isEnabled());
    EXPECT_FALSE(form->mnuSpecialTest->isEnabled());
    for (QToolBar* bar : {form->MVLToolBar, form->AmtorToolBar, form->PModeToolBar,
                          form->BaudotToolBar, form->AsciiToolBar}) {
        EXPECT_TRUE(bar->isHidden());
    }
    EXPECT_FALSE(form->PSKToolBar->isHidden());
    EXPECT_EQ(EngineCallsAfterStart(),
              (std::vector<std::string>{"SetAFCLimit 0", "SetSquelchThreshold 69"}));

    // Leaving for a modem mode stops the sound card's transmitter before the mode's set-up.
    sent.clear();
    form->mnuCodeAscii->trigger();
    ASSERT_GE(sent.size(), 2U);
    EXPECT_EQ(sent[0], "80 05");
    EXPECT_EQ(sent[1], "80 41");
    EXPECT_FALSE(form->mnuCodePSK31->isChecked());
}

TEST_F(Psk31Mode, ItsSettingsDecideTransmitEnableTextEntryAfcAndSquelch) {
    struct Case {
        const char* ini;
        bool txEnabled;
        const char* txCaption;
        int textEntry;
        const char* afc;
        const char* squelch;
    };
    const Case cases[] = {
        {"[psk31]\r\nPSK31_TXEnable=off\r\nPSK31_TextEntry=CHAR\r\nPSK31_AFCEnable=ON\r\n"
         "PSK31_SQUELCH=0\r\n",
         false, "TX DIS", kTextEntryChar, "SetAFCLimit 50", "SetSquelchThreshold 1"},
        {"[psk31]\r\nPSK31_TextEntry=LINE\r\nPSK31_SQUELCH=150\r\n", true, "TX EN ",
         kTextEntryLine, "SetAFCLimit 0", "SetSquelchThreshold 99"},
        // Without tool bars the transmit enable all modes share decides the button.
        {"[system]\r\nToolBar=OFF\r\nTXEnable=EN\r\n[psk31]\r\nPSK31_TXEnable=OFF\r\n", true,
         "TX EN ", kTextEntryWord, "SetAFCLimit 0", "SetSquelchThreshold 69"},
        {"[system]\r\nToolBar=OFF\r\nTXEnable=OFF\r\n", false, "TX DIS", kTextEntryWord,
         "SetAFCLimit 0", "SetSquelchThreshold 69"},
    };
    for (const Case& c : cases) {
        form.reset();
        OpenWithSoundCard(c.ini);
        form->mnuCodePSK31->trigger();
        EXPECT_EQ(form->terminal.TxEnabled, c.txEnabled) << c.ini;
        EXPECT_EQ(form->bars.butPSKTXEnable->text(), QLatin1String(c.txCaption)) << c.ini;
        EXPECT_EQ(form->terminal.TextEntryMode, c.textEntry) << c.ini;
        EXPECT_EQ(EngineCallsAfterStart(), (std::vector<std::string>{c.afc, c.squelch}))
            << c.ini;
    }
}

TEST_F(Psk31Mode, TheConfiguredModeIsEnteredAtStartUpWhenTheSoundCardOpened) {
    OpenWithSoundCard("[system]\r\nCode=PSK31\r\n");
    ASSERT_EQ(form->terminal.OperatingMode, kModePsk31);
    form->SendInitialSettings();
    EXPECT_EQ(form->StatusPaneText(0), QStringLiteral("PSK31"));
    EXPECT_TRUE(form->mnuCodePSK31->isChecked());
    const std::vector<std::string> entry = {"80 41", "80 46", "80 4D", "80 84"};
    ASSERT_GE(sent.size(), entry.size());
    EXPECT_TRUE(std::equal(entry.begin(), entry.end(), sent.end() - 4));
    // A start-up set-up is not a change of the configuration.
    EXPECT_FALSE(form->ConfigChanged);
}

// The status bar follows its setting in PSK31 as in the other modes, so that a station that
// starts in PSK31 shows "PSK31", "RX" and "TX" in its panes.
TEST_F(Psk31Mode, TheStatusBarFollowsItsSetting) {
    struct Case {
        const char* ini;
        bool shown;
    } cases[] = {
        {"[system]\r\nCode=PSK31\r\n", true},
        {"[system]\r\nCode=PSK31\r\nStatusBar=OFF\r\n", false},
    };
    for (const Case& c : cases) {
        OpenWithSoundCard(c.ini);
        form->SendInitialSettings();
        EXPECT_EQ(form->StatusBar1->isHidden(), !c.shown) << c.ini;
        form->mnuCodePSK31->trigger();
        EXPECT_EQ(form->StatusBar1->isHidden(), !c.shown) << c.ini;
    }
}

TEST_F(Psk31Mode, NothingIsShownBeforeTheModeIsSetUpAtStartUp) {
    // The configured mode is known before the sound card opens, but the engine's squelch is
    // set only by the mode's set-up: what it decodes before then is noise.
    OpenWithSoundCard("[system]\r\nCode=PSK31\r\n");
    ASSERT_EQ(form->terminal.OperatingMode, kModePsk31);
    Deliver(kSoundCharMessage, 'y');
    EXPECT_EQ(Received(), QString());
    form->SendInitialSettings();
    Deliver(kSoundCharMessage, 'k');
    EXPECT_EQ(Received(), QStringLiteral("k"));
}

TEST_F(Psk31Mode, ReceivedCharactersAndEchoesShowInTheirColours) {
    OpenWithSoundCard("[screen]\r\nReceiveTextColor=Black\r\nEchoTextColor=Red\r\n"
                      "[system]\r\nEchoEnable=ON\r\n");
    // Outside PSK31 the engine's characters are not shown.
    Deliver(kSoundCharMessage, 'x');
    EXPECT_EQ(Received(), QString());

    form->mnuCodePSK31->trigger();
    // A CR is a line break (and CR LF one break), control characters and DEL are not shown,
    // the character is the low byte of wParam, and a negative lParam marks an echo.
    for (int c : {int{'A'}, 0x0D, int{'B'}, 0x0D, 0x0A, 0x01, 0x7F, 0x100 + 'C', 0x0A}) {
        Deliver(kSoundCharMessage, c);
    }
    Deliver(kSoundCharMessage, 'e', -1);
    EXPECT_EQ(Received(), QStringLiteral("A\nB\nC\ne"));
    EXPECT_EQ(ColourAt(0), QColor(Qt::black));
    EXPECT_EQ(ColourAt(4), QColor(Qt::black));
    EXPECT_EQ(ColourAt(6), QColor(Qt::red));

    // With echo off an echoed character is dropped; received ones still show.
    form->settings.EchoEnable = QStringLiteral("OFF");
    Deliver(kSoundCharMessage, 'f', -1);
    Deliver(kSoundCharMessage, 'g', 0);
    EXPECT_EQ(Received(), QStringLiteral("A\nB\nC\neg"));
}

TEST_F(Psk31Mode, SpectraScrollDownTheWaterfallInThePalette) {
    OpenWithSoundCard();
    for (int bin = 0; bin < 1023; ++bin) {
        engine.spectrum.push_back(bin % 256);
    }
    TWaterfallView* view = form->SoundTuneFrm->WaterfallView;
    ASSERT_EQ(view->Picture().size(), QSize(kSoundTuneWidth, 50));
    // The waterfall runs in every mode once the sound card is open.
    Deliver(kFftDataMessage, 0);
    EXPECT_EQ(engine.Calls().back(), "GetFFTData 0 1022");
    const QImage& first = view->Picture();
    for (int y : {0, 1}) {
        for (int x : {0, 1, 89, 299, kSoundTuneWidth - 1}) {
            const int bin = 77 + 2 * x;
            EXPECT_EQ(first.pixel(x, y), WaterfallColour(bin % 256)) << x << "," << y;
        }
    }
    EXPECT_EQ(first.pixel(10, 2), qRgb(0, 0, 0));

    // The next spectrum goes on top and pushes the first down by two rows.
    engine.spectrum.assign(1023, 255);
    engine.spectrum[77] = 200;
    Deliver(kFftDataMessage, 0);
    const QImage& second = view->Picture();
    EXPECT_EQ(second.pixel(0, 1), WaterfallColour(200));
    EXPECT_EQ(second.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(second.pixel(0, 3), WaterfallColour(77));
    EXPECT_EQ(second.pixel(0, 4), qRgb(0, 0, 0));
}

// The window is as wide as its scale: every label, 500 to 3000 Hz, stands whole above its tick
// (the strip's 7.8125 Hz a pixel puts 3000 Hz at x = 345), and the waterfall above runs as far.
TEST_F(Psk31Mode, TheScaleShowsEveryLabelAboveItsTick) {
    OpenWithSoundCard();
    QWidget* scale = form->SoundTuneFrm->ScalePanel;
    const QImage picture = scale->grab().toImage();
    ASSERT_EQ(picture.width(), scale->width());
    EXPECT_EQ(form->SoundTuneFrm->WaterfallView->width(), scale->width());
    EXPECT_EQ(form->TuneView->width(), scale->width());
    auto white = [&picture](int x, int y) {
        return x >= 0 && x < picture.width() && y < picture.height() &&
               qGray(picture.pixel(x, y)) > 128;
    };
    for (int f = 500; f <= 3000; f += 500) {
        const int x = TuneStripX(f);
        EXPECT_TRUE(white(x, 0)) << f << " Hz tick";
        // The label: lit pixels under the tick, and none cut off at the window's edge.
        int lit = 0;
        int rightmost = -1;
        for (int y = 6; y < picture.height(); ++y) {
            for (int dx = -20; dx <= 20; ++dx) {
                if (white(x + dx, y)) {
                    ++lit;
                    rightmost = std::max(rightmost, x + dx);
                }
            }
        }
        EXPECT_GT(lit, 5) << f << " Hz label";
        EXPECT_LT(rightmost, picture.width() - 1) << f << " Hz label";
    }
}

TEST(Waterfall, PaletteRunsFromBlackThroughBlueCyanAndYellowToWhite) {
    const std::pair<int, QRgb> cases[] = {
        {0, qRgb(0, 0, 0)},       {63, qRgb(0, 0, 252)},     {64, qRgb(0, 0, 255)},
        {127, qRgb(0, 252, 255)}, {128, qRgb(0, 255, 255)},  {191, qRgb(252, 255, 4)},
        {192, qRgb(255, 255, 0)}, {254, qRgb(255, 255, 248)}, {255, qRgb(0, 0, 0)},
        {-5, qRgb(0, 0, 0)},      {300, qRgb(0, 0, 0)},
    };
    for (const auto& [value, colour] : cases) {
        EXPECT_EQ(WaterfallColour(value), colour) << value;
    }
    // Only bins below 896 are drawn, however wide the view.
    QWidget panel;
    panel.resize(420, 2);
    TWaterfallView view(&panel);
    std::vector<std::int32_t> spectrum(1023, 100);
    view.AddRow(spectrum.data(), static_cast<int>(spectrum.size()));
    EXPECT_EQ(view.Picture().pixel(409, 0), WaterfallColour(100)); // bin 895
    EXPECT_EQ(view.Picture().pixel(410, 0), qRgb(0, 0, 0));        // bin 897
}

TEST_F(Psk31Mode, AClickOnTheWaterfallOrTheStripRetunesBothWays) {
    OpenWithSoundCard();
    form->SoundTuneFrm->show();
    QWidget* waterfall = form->SoundTuneFrm->WaterfallView;
    QWidget* strip = form->TuneView;
    auto click = [](QWidget* view, int x) {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, 5));
        QCoreApplication::processEvents();
    };
    // Outside PSK31 a click retunes nothing.
    click(waterfall, 152);
    EXPECT_EQ(EngineCallsAfterStart(), std::vector<std::string>{});

    form->mnuCodePSK31->trigger();
    const std::tuple<QWidget*, int, int> cases[] = {
        {waterfall, 152, 1500}, {waterfall, 0, 0}, {strip, 100, 1093}, {strip, 152, 1500}};
    for (const auto& [view, x, frequency] : cases) {
        const std::size_t before = engine.Calls().size();
        click(view, x);
        const auto calls = engine.Calls();
        ASSERT_EQ(calls.size(), before + 2) << x;
        EXPECT_EQ(calls[before], "SetRXFrequency " + std::to_string(frequency)) << x;
        EXPECT_EQ(calls[before + 1], "SetTXFrequency " + std::to_string(frequency)) << x;
        EXPECT_EQ(form->TuneView->Center(), frequency);
        EXPECT_EQ(form->SoundTuneFrm->windowTitle(),
                  QStringLiteral("Sound Card Tune - PSK31 (Center: %1 )").arg(frequency));
    }
    // The strip's "C" marker stands at the new centre.
    ASSERT_EQ(form->TuneView->Markers().size(), 1U);
    EXPECT_EQ(form->TuneView->Markers()[0].x, TuneStripX(1500));
}

} // namespace
