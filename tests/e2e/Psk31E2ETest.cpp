// Two Tarvis stations hold a PSK31 contact through their sound cards, joined by a simulated
// radio path with noise, a frequency offset and a sample-clock error; their modems are the
// simulator's, which only key the transmitters.
#include "pskcore/SimulatedAir.h"
#include "tests/e2e/TwoStations.h"
#include "tests/support/EngineSoundCard.h"
#include "tuning/Soundcardtune.h"
#include "tuning/ToolWindows.h"
#include "tuning/TuneView.h"

#include <QFileInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

// About +7 dB in 3000 Hz for the transmitter's level; A is heard 20 Hz high on a sample clock
// 100 ppm fast.
pskcore::ChannelConditions Path(double offsetHz, double clockErrorPpm, std::uint32_t seed) {
    pskcore::ChannelConditions c;
    c.noisePower3k = 0.02;
    c.offsetHz = offsetHz;
    c.clockErrorPpm = clockErrorPpm;
    c.seed = seed;
    return c;
}

// Two stations on the simulator, each with a sound card of its own joined by the simulated air.
class Psk31Contact : public Contact {
protected:
    void SetUp() override {
        a.soundCard = &cardA;
        b.soundCard = &cardB;
        WriteIni(a, "[system]\r\nComPort=1\r\nCode=PSK31\r\n[psk31]\r\nPSK31_AFCEnable=ON\r\n"
                    "PSK31_PTTON=5\r\nPSK31_PTTOFF=5\r\n");
        WriteIni(b, "[system]\r\nComPort=1\r\nCode=PSK31\r\n[psk31]\r\nPSK31_AFCEnable=ON\r\n");
        Contact::SetUp();
    }
    static void WriteIni(StationHome& home, const QByteArray& ini) {
        QFile f(home.home.path() + "/Config/tarvis.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini);
    }
    static QString Received(TForm1& station) {
        station.Display().Flush();
        return station.reRXData->toPlainText();
    }
    // The colour the receive pane shows the first occurrence of `text` in.
    static QColor ColourOf(TForm1& station, const QString& text) {
        const int at = Received(station).indexOf(text);
        QTextCursor cursor(station.reRXData->document());
        cursor.setPosition(at + 1);
        return cursor.charFormat().foreground().color();
    }
    // The waterfall column where the picture's top rows are brightest, by their palette index.
    static int BrightestColumn(const TWaterfallView& view) {
        const QImage& picture = view.Picture();
        int best = -1;
        int bestSum = -1;
        for (int x = 0; x < picture.width(); ++x) {
            int sum = 0;
            for (int y = 0; y < 16; ++y) {
                const QRgb c = picture.pixel(x, y);
                sum += qRed(c) * 4 + qGreen(c) * 2 + qBlue(c);
            }
            if (sum > bestSum) {
                bestSum = sum;
                best = x;
            }
        }
        return best;
    }
    // Pictures of both stations and of B's tuning window, when a run asks for them.
    void ShootWithTuning(const QString& name) {
        Shoot(name);
        const QString folder = QString::fromLocal8Bit(qgetenv("TARVIS_E2E_SHOTS"));
        if (!folder.isEmpty()) {
            stationB->SoundTuneFrm->grab().save(folder + "/" + name + "-B-tune.png");
        }
    }
    static void ClickAt(QWidget* view, int x) {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, 10));
        QCoreApplication::processEvents();
    }

    pskcore::SimulatedAir air{Path(20.0, 100.0, 7), Path(0.0, -50.0, 8)};
    EngineSoundCard cardA{air.Source(0), air.Sink(0)};
    EngineSoundCard cardB{air.Source(1), air.Sink(1)};
};

TEST_F(Psk31Contact, TypedTextArrivesOnceTheListenerClicksOnTheSignal) {
    // Both stations come up in PSK31, as configured.
    for (TForm1* station : {stationA.get(), stationB.get()}) {
        EXPECT_EQ(station->terminal.OperatingMode, kModePsk31);
        EXPECT_EQ(station->StatusPaneText(0), QStringLiteral("PSK31"));
        station->SoundTuneFrm->show();
    }
    // A moves to 1093 Hz by clicking its own waterfall; B stays on 1500 Hz.
    ClickAt(stationA->SoundTuneFrm->WaterfallView, 100);
    EXPECT_EQ(cardA.rxFrequency, 1093);

    stationA->reTXData->setFocus();
    QTest::keyClicks(stationA->reTXData, QStringLiteral("cq cq cq de aa1aa aa1aa pse k"));
    QTest::keyClick(stationA->reTXData, Qt::Key_Return);
    // The transmitter is keyed.
    EXPECT_TRUE(WaitFor([&] { return stationA->StatusPaneText(2) == "TX"; }, 5000));
    EXPECT_TRUE(sim->WaitForLog(QStringLiteral("80 8F"), 10000));

    // B's waterfall shows A where the path puts it: 1093 + 20 Hz, column 104.
    int column = -1;
    EXPECT_TRUE(WaitFor(
        [&] {
            column = BrightestColumn(*stationB->SoundTuneFrm->WaterfallView);
            return std::abs(column - 104) <= 2;
        },
        10000))
        << column;
    // Tuned 400 Hz away, B has not read A.
    EXPECT_FALSE(Received(*stationB).contains("cq"));

    // B clicks on the signal: its receiver moves there, and A's words arrive.
    ClickAt(stationB->SoundTuneFrm->WaterfallView, column);
    EXPECT_EQ(cardB.rxFrequency, TuneClickFrequency(column));
    EXPECT_EQ(stationB->TuneView->Center(), TuneClickFrequency(column));
    const QString sent = QStringLiteral("cq cq cq de aa1aa aa1aa pse k\n");
    ASSERT_TRUE(WaitFor([&] { return Received(*stationB).contains("aa1aa pse k\n"); }, 40000))
        << Received(*stationB).toStdString() << " / column " << column;
    // B came in part-way through: what it shows is the rest of A's text, with nothing made up
    // while its receiver pulled in.
    EXPECT_TRUE(sent.endsWith(Received(*stationB))) << Received(*stationB).toStdString();
    EXPECT_EQ(ColourOf(*stationB, QStringLiteral("pse")), QColor(Qt::black));

    // A's own text came back as it left, in the echo colour, and the transmitter is released.
    ASSERT_TRUE(WaitFor([&] { return Received(*stationA).contains("aa1aa pse k"); }, 10000))
        << Received(*stationA).toStdString();
    // Only the echo: A's receiver heard nothing but noise, and kept it out.
    EXPECT_EQ(Received(*stationA), sent);
    EXPECT_EQ(ColourOf(*stationA, QStringLiteral("cq")), QColor(Qt::red));
    EXPECT_TRUE(WaitFor([&] { return stationA->StatusPaneText(2) == "RX"; }, 15000));
    EXPECT_TRUE(sim->WaitForLog(QStringLiteral("80 05"), 5000));
    ShootWithTuning(QStringLiteral("psk31-contact"));
}

} // namespace
