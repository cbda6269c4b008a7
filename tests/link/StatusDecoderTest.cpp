// The status decoder over a receive ring the test fills, with real actions, timers and panels.
#include "link/StatusDecoder.h"
#include "tests/support/DecoderStation.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <random>

using namespace tarvis;
using namespace tarvis::test;

namespace {

class Decoder : public testing::Test, public DecoderStation {
protected:
    void SetUp() override { window.show(); }
};

TEST_F(Decoder, MirvolLinkShowsTheCallAndEnablesTheLinkControls) {
    sendBinary->setEnabled(false);
    monitorTimer->start(15000);
    Items({0x8020});
    Text("N0CALL");
    DecodeAll();
    EXPECT_EQ(panes[1], QStringLiteral("Linked to N0CALL"));
    EXPECT_TRUE(sendBinary->isEnabled());
    EXPECT_TRUE(sendText->isEnabled());
    EXPECT_FALSE(code->isEnabled());
    EXPECT_FALSE(specialTest->isEnabled());
    EXPECT_TRUE(status.linkEstablished);
    EXPECT_FALSE(monitorTimer->isActive());
    EXPECT_TRUE(bars.butMVLDisconnect->isEnabled());
    EXPECT_FALSE(bars.butMVLConnect->isEnabled());
    EXPECT_FALSE(bars.butMVLCallCQ->isEnabled());
    EXPECT_EQ(bars.butMVLCallCQ->text(), QStringLiteral("Call CQ"));
    EXPECT_EQ(sound.played, (std::vector<std::string>{"beep"}));
}

TEST_F(Decoder, CallSignsEndAt00OrAHighByteAndAreCutAt19) {
    Items({0x8028});
    Text("W1AW", false);
    Items({0x85, 'x'});
    DecodeAll();
    EXPECT_EQ(panes[1], QStringLiteral("ARQ Call to W1AW"));
    EXPECT_TRUE(monitorTimer->isActive());
    // The item after the ending byte is left for the display.
    Items({0x8022});
    Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    DecodeAll();
    EXPECT_EQ(panes[1], QStringLiteral("ARQ CCB from ABCDEFGHIJKLMNOPQRS"));
}

TEST_F(Decoder, PairedCallSignTakesEverySecondByte) {
    Items({0x802C, 0x00, 'A', 0x00, 'B', 0x00, 0x00, 0x8031});
    DecodeAll();
    EXPECT_EQ(panes[1], QStringLiteral("SELFEC to AB"));
    EXPECT_TRUE(link->Flags().echo);
}

TEST_F(Decoder, RoleReportsLeaveTheLastRole) {
    Items({0x807A, 0x0E, 0x807A, 0x0F});
    DecodeAll();
    EXPECT_EQ(panes[3], QStringLiteral("IRS"));
    EXPECT_EQ(status.stationRole, 1);
}

TEST_F(Decoder, LinkEndRestoresTheModeItBeganIn) {
    // A MIRVOL broadcast begun from MIRVOL.
    terminal.OperatingMode = kModeMirvolBroadcast;
    terminal.BaseMode = kModeMirvol;
    Items({0x8023, 0x00});
    DecodeAll();
    EXPECT_EQ(terminal.OperatingMode, kModeMirvol);
    // A P-Mode link begun in AMTOR.
    terminal.OperatingMode = kModeAmtor;
    Items({0x802B});
    Text("K1ABC");
    DecodeAll();
    EXPECT_EQ(terminal.OperatingMode, kModePMode);
    EXPECT_EQ(panes[0], QStringLiteral("P-Mode"));
    EXPECT_EQ(panes[1], QStringLiteral("Linked to K1ABC"));
    EXPECT_EQ(sound.played.back(), "tone 800 1000");
    EXPECT_FALSE(commandTimer->isActive());
    EXPECT_TRUE(sendText->isEnabled());
    Items({0x8023, 0x00});
    DecodeAll();
    // What rode on the link (a file transfer) is ended with it; a failure closes files instead.
    EXPECT_EQ(linkEnds, 2);
    EXPECT_EQ(filesClosed, 0);
    EXPECT_FALSE(sendText->isEnabled());
    EXPECT_EQ(terminal.OperatingMode, kModeAmtor);
    EXPECT_EQ(panes[0], QStringLiteral("AMTOR"));
    EXPECT_EQ(panes[1], QStringLiteral("STBY"));
    EXPECT_FALSE(status.linkEstablished);
    EXPECT_GE(bytesInFlightResets, 1);
    EXPECT_FALSE(sendBinary->isEnabled());
    EXPECT_TRUE(code->isEnabled());
    EXPECT_FALSE(bars.butAmtorDisconnect->isEnabled());
    EXPECT_TRUE(bars.butAmtorConnect->isEnabled());
    EXPECT_EQ(sound.played.back(), "beep");
}

TEST_F(Decoder, LinkFailureShowsItsPanelAndClosesFiles) {
    terminal.ListenState = 2;
    Items({0x8020});
    Text("N0CALL");
    Items({0x8024, 0x00});
    panes[6] = QStringLiteral("capture.txt: 3");
    DecodeAll();
    EXPECT_EQ(panes[1], QStringLiteral("STBY-LISTEN"));
    EXPECT_EQ(panes[6], QString());
    EXPECT_EQ(filesClosed, 1);
    EXPECT_EQ(linkEnds, 0);
    EXPECT_TRUE(disconnectPanel->isVisible());
    EXPECT_EQ(disconnectPanel->text(), QStringLiteral("Link Failed!"));
    EXPECT_EQ(disconnectPanel->pos(), QPoint(400 - 50, 300 - 20));
    EXPECT_TRUE(waitTimer->isActive());
    EXPECT_EQ(waitTimer->interval(), 1500);
    EXPECT_FALSE(status.linkEstablished);

    // An AMTOR link fails while a CQ call was going: the Call CQ buttons come back.
    terminal.OperatingMode = kModeAmtor;
    terminal.BaseMode = kModeAmtor;
    status.callingCq = true;
    bars.butAmtorCallCQ->setEnabled(false);
    bars.butPModeCallCQ->setEnabled(false);
    Items({0x8024, 0x00});
    DecodeAll();
    EXPECT_TRUE(bars.butAmtorCallCQ->isEnabled());
    EXPECT_TRUE(bars.butPModeCallCQ->isEnabled());
    EXPECT_FALSE(status.callingCq);
}

// A port that goes away mid-link ends the link as a failure does - files closed, controls idle -
// without reading a report's byte from the ring or showing the link-failure panel.
TEST_F(Decoder, PortGoneEndsTheLinkAsAFailureWithoutItsByteOrPanel) {
    Items({0x8020});
    Text("N0CALL");
    DecodeAll();
    ASSERT_TRUE(status.linkEstablished);
    Items({0x8031}); // left for whoever reads the ring next
    decoder->PortGone();
    EXPECT_FALSE(status.linkEstablished);
    EXPECT_EQ(filesClosed, 1);
    EXPECT_GE(bytesInFlightResets, 1);
    EXPECT_EQ(panes[1], QStringLiteral("STBY"));
    EXPECT_FALSE(bars.butMVLDisconnect->isEnabled());
    EXPECT_TRUE(bars.butMVLConnect->isEnabled());
    EXPECT_FALSE(disconnectPanel->isVisible());
    EXPECT_EQ(link->Ring().Count(), 1);
}

TEST_F(Decoder, AFixedPayloadArrivingInPiecesIsWaitedFor) {
    Items({0x8070, 200, 0, 201, 0, 202});
    int sleeps = 0;
    clock.onSleep = [&] {
        if (++sleeps == 20) {
            Items({0, 203, 0, 'n'});
        }
    };
    DecodeAll();
    EXPECT_GE(sleeps, 20);
    EXPECT_EQ(records.amplitude, (std::array<std::uint8_t, 4>{200, 201, 202, 203}));
    EXPECT_EQ(amplitudeUpdates, 1);
}

TEST_F(Decoder, AReportWhosePayloadNeverComesIsAbandonedAtShutdown) {
    Items({0x8028});
    Text("ABC", false);
    int sleeps = 0;
    clock.onSleep = [&] {
        if (++sleeps == 50) {
            link->Flags().running = false;
        }
    };
    DecodeAll();
    EXPECT_EQ(panes[1], QString());
    EXPECT_FALSE(monitorTimer->isActive());
}

TEST_F(Decoder, UnknownCodesAreIgnoredAndTakeNoPayload) {
    Items({0x8033, 0x807A, 0x06});
    DecodeAll();
    EXPECT_EQ(panes[2], QStringLiteral("TX"));
    EXPECT_TRUE(status.transmitting);
}

TEST_F(Decoder, HardwareResetShowsItsPanelOnce) {
    Items({0x8009});
    DecodeAll();
    EXPECT_TRUE(resetPanel->isVisible());
    EXPECT_TRUE(resetTimer->isActive());
    resetTimer->stop();
    Items({0x8009});
    DecodeAll();
    EXPECT_FALSE(resetTimer->isActive()); // already showing: nothing more
}

TEST_F(Decoder, CqHeardOffersTheAnswer) {
    Items({0x8026});
    Text("DL1XYZ");
    DecodeAll();
    EXPECT_EQ(panes[1], QStringLiteral("CQ from DL1XYZ"));
    EXPECT_EQ(bars.butMVLCallCQ->text(), QStringLiteral("Answer CQ"));
    EXPECT_TRUE(status.answerCq);
    EXPECT_TRUE(cqTimer->isActive());
    EXPECT_EQ(cqTimer->interval(), 5000);
    EXPECT_TRUE(monitorTimer->isActive());
}

TEST_F(Decoder, TrafficAndLinkStateTables) {
    struct Row {
        std::uint32_t code;
        std::uint8_t byte;
        int pane;
        const char* text;
    } rows[] = {
        {0x8073, 0x66, 1, "Calling CQ"},
        {0x8073, 0x8A, 3, "TXT"},
        {0x8073, 0x8B, 3, "TXT"},
        {0x8073, 0x8C, 3, "RPT"},
        {0x8073, 0xA0, 3, "IDL"},
        {0x807A, 0x01, 2, "TFC"},
        {0x807A, 0x02, 2, "RQ"},
        {0x807A, 0x03, 2, "ERR"},
        {0x807A, 0x04, 2, "PHS"},
        {0x807A, 0x05, 2, "OVER"},
        {0x807A, 0x07, 2, "RX"},
        {0x807A, 0x08, 4, "100"},
        {0x807A, 0x09, 4, "200"},
        {0x807A, 0x0A, 5, "HUFFMAN ON"},
        {0x807A, 0x0B, 5, "HUFFMAN OFF"},
        {0x807A, 0x0D, 1, "STBY"},
        {0x807A, 0x0E, 3, "ISS"},
        {0x807A, 0x12, 1, "FEC-TX"},
        {0x807A, 0x13, 1, "FEC-RX"},
        {0x807A, 0x14, 1, "FEC-TX"},
        {0x807A, 0x15, 1, "FREE SIG TX"},
        {0x807A, 0x16, 1, "FREE SIG TIMEOUT"},
        {0x807A, 0x10, 1, "STBY-LISTEN"},
        {0x807A, 0x11, 1, "STBY"},
        {0x807A, 0x00, 2, ""},
    };
    for (const Row& r : rows) {
        panes[r.pane] = QStringLiteral("before");
        Items({r.code, r.byte});
        DecodeAll();
        EXPECT_EQ(panes[r.pane], QString::fromLatin1(r.text))
            << std::hex << r.code << " " << int(r.byte);
    }
    EXPECT_TRUE(status.callingCq == false); // 7A 10 brought the Call CQ buttons back
}

TEST_F(Decoder, TheAmtorBroadcastFoldsBackOnStandby) {
    terminal.OperatingMode = kModeAmtorBroadcast;
    Items({0x807A, 0x0C});
    DecodeAll();
    EXPECT_EQ(terminal.OperatingMode, kModeAmtor);
    EXPECT_FALSE(bars.butAmtorFoxes->isEnabled());
    EXPECT_FALSE(sendBinary->isEnabled());
    EXPECT_TRUE(bars.butMVLFEC->isEnabled());
}

TEST_F(Decoder, TheInlineDecoderDiffers) {
    // 31 does not start an echo in MIRVOL while no link is up.
    decoder->DecodeInline(0x31);
    EXPECT_FALSE(link->Flags().echo);
    link->Flags().echo = true;
    status.transmitting = true;
    decoder->DecodeInline(0x30);
    EXPECT_TRUE(link->Flags().echo); // 30 is kept while transmitting
    // 2B ends with a plain beep.
    Text("K1ABC");
    decoder->DecodeInline(0x2B);
    EXPECT_EQ(sound.played.back(), "beep");
    // 24 leaves pane 6.
    panes[6] = QStringLiteral("kept");
    Items({0x00});
    decoder->DecodeInline(0x24);
    EXPECT_EQ(panes[6], QStringLiteral("kept"));
}

TEST_F(Decoder, OnlyTheNormalFormWatchesTheCallSignOfALink) {
    // While the call sign of 2A or 2B is awaited the normal form runs the payload watchdog;
    // the in-line form stops the CQ monitor instead and leaves the watchdog off.
    for (const bool inline_ : {false, true}) {
        for (const std::uint8_t code : {0x2A, 0x2B}) {
            monitorTimer->start(15000);
            bool watched = false;
            bool monitored = false;
            int sleeps = 0;
            clock.onSleep = [&] {
                if (++sleeps == 1) {
                    watched = commandTimer->isActive();
                    monitored = monitorTimer->isActive();
                    Text("K1ABC");
                }
            };
            if (inline_) {
                decoder->DecodeInline(code);
            } else {
                Items({0x8000U | code});
                DecodeAll();
            }
            clock.onSleep = nullptr;
            ASSERT_EQ(sleeps, 1) << inline_ << " " << int(code);
            EXPECT_EQ(watched, !inline_) << inline_ << " " << int(code);
            if (inline_) {
                EXPECT_FALSE(monitored) << int(code);
            }
            EXPECT_FALSE(commandTimer->isActive()) << inline_ << " " << int(code);
            EXPECT_TRUE(panes[1].endsWith(QStringLiteral("K1ABC"))) << panes[1].toStdString();
        }
    }
}

// Whether `pane` holds a text the decoder writes: one of its fixed texts, or the beginning of
// a report followed by a call sign of at most 19 characters, none of them 00 (a call sign ends
// at a byte above 7F too, a paired one only at 00).
bool IsDecoderText(const QString& pane) {
    static const QStringList fixed = {QString(),
                                      "STBY",
                                      "STBY-LISTEN",
                                      "AMTOR",
                                      "P-Mode",
                                      "476 Link",
                                      "ARQ Link Request",
                                      "Calling CQ",
                                      "TXT",
                                      "RPT",
                                      "IDL",
                                      "TFC",
                                      "RQ",
                                      "ERR",
                                      "PHS",
                                      "OVER",
                                      "TX",
                                      "RX",
                                      "100",
                                      "200",
                                      "HUFFMAN ON",
                                      "HUFFMAN OFF",
                                      "ISS",
                                      "IRS",
                                      "FEC-TX",
                                      "FEC-RX",
                                      "FREE SIG TX",
                                      "FREE SIG TIMEOUT"};
    static const QStringList withCall = {"Linked to ", "FEC CCB from ", "ARQ CCB from ",
                                         "CQ from ",   "ARQ Call to ",  "625 link to ",
                                         "SELFEC to "};
    const QString paired = QStringLiteral("SELFEC to ");
    if (fixed.contains(pane)) {
        return true;
    }
    for (const QString& start : withCall) {
        if (pane.startsWith(start)) {
            const QString call = pane.mid(start.size());
            const int end = start == paired ? 0x100 : 0x80;
            return call.size() <= 19 && std::all_of(call.begin(), call.end(), [end](QChar c) {
                       return c.unicode() >= 0x01 && c.unicode() < end;
                   });
        }
    }
    return false;
}

} // namespace

namespace {

// Long random streams of status items, payloads and text through the framing and the
// decoder: nothing crashes, every wait ends, and a report whose payload never comes is
// abandoned at shutdown.
TEST_F(Decoder, RandomStreamsNeverHang) {
    std::mt19937 random(470);
    const std::uint8_t known[] = {0x09, 0x20, 0x21, 0x22, 0x23, 0x24, 0x26, 0x27, 0x28, 0x29,
                                  0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x30, 0x31, 0x70, 0x71, 0x72,
                                  0x73, 0x74, 0x75, 0x7A, 0x7C, 0x7D, 0x7E, 0x7F};
    for (int round = 0; round < 200; ++round) {
        ReceiveFramer framer;
        framer.SetEscapeMode(round % 2 == 1);
        link->Flags().running = true;
        link->Ring().Reset();
        // Bytes as the modem might send them: reports (mostly known codes), literals, text, noise.
        std::string stream;
        const int length = 20 + static_cast<int>(random() % 300);
        while (static_cast<int>(stream.size()) < length) {
            switch (random() % 4) {
            case 0:
                stream += '\x80';
                stream += static_cast<char>(random() % 3 ? known[random() % std::size(known)]
                                                         : random() % 256);
                break;
            case 1:
                stream += '\x81';
                stream += static_cast<char>(random() % 256);
                break;
            default:
                stream += static_cast<char>(random() % 256);
                break;
            }
        }
        for (char c : stream) {
            framer.Feed(static_cast<std::uint8_t>(c),
                        [&](std::uint32_t item) { link->Ring().Store(item); });
        }
        // Nothing more arrives: a payload still awaited is abandoned when the program shuts down.
        int dryWaits = 0;
        clock.onSleep = [&] {
            if (++dryWaits > 100) {
                link->Flags().running = false;
            }
        };
        const auto started = std::chrono::steady_clock::now();
        DecodeAll();
        EXPECT_EQ(link->Ring().Count(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        clock.onSleep = nullptr;
        // Whatever state it left, the panes hold only texts the decoder writes.
        for (const QString& pane : panes) {
            EXPECT_TRUE(IsDecoderText(pane)) << pane.toStdString();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
