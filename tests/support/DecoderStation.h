/*
 * Assembles a StatusDecoder over a ModemLink whose port is a FakeSerialPort, with every object the
 * decoder refers to owned as a member of one struct. The constructor first builds the Qt objects,
 * all parented to the window. It then creates the link, fills a DecoderContext with references to
 * the members and with callbacks that count calls or record pane text, and builds the decoder
 * last. Tests push items into the link's ring with Items or Text, then call DecodeAll, which
 * empties the ring and passes only status items to the decoder.
 */
#pragma once
// A status decoder over a link with an in-process port and a test clock, with real tool-bar
// actions, menu items, timers and panels on an 800 x 600 window: what the decoder tests and
// the receive fuzz target feed status items to.
#include "config/ConfigFile.h"
#include "link/Framing.h"
#include "link/ModemLink.h"
#include "link/StatusDecoder.h"
#include "modes/ToolBars.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeSerialPort.h"
#include "tests/support/RecordingSound.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <initializer_list>
#include <memory>

namespace tarvis::test {

struct DecoderStation {
    DecoderStation() {
        ReadConfiguration(QStringLiteral("/nonexistent"), settings, ScreenContext{});
        window.resize(800, 600);
        // Each tool-bar action slot gets a real QAction parented to the window, which deletes them
        // when it is destroyed, so none is left null.
        QAction** all[] = {
            &bars.butMVLConnect,      &bars.butMVLDisconnect, &bars.butMVLFEC,
            &bars.butMVLPanic,        &bars.butMVLTXEnable,   &bars.butMVLMsg0,
            &bars.butMVLMsgPlus,      &bars.butMVLdeMY,       &bars.butMVLHisDeMY,
            &bars.butMVLCallCQ,       &bars.butMVLFoxes,      &bars.butAmtorConnect,
            &bars.butAmtorDisconnect, &bars.butAmtorFEC,      &bars.butAmtorPanic,
            &bars.butAmtorOver,       &bars.butAmtorCallCQ,   &bars.butAmtorFoxes,
            &bars.butAmtorForcedOver, &bars.butPModeConnect,  &bars.butPModeDisconnect,
            &bars.butPModeFEC,        &bars.butPModePanic,    &bars.butPModeOver,
            &bars.butPModeCallCQ,     &bars.butPModeFoxes,    &bars.butPModeForcedOver,
            &bars.butBaudotPanic,     &bars.butBaudotFoxes,   &bars.butAsciiPanic,
            &bars.butAsciiFoxes};
        for (QAction** a : all) {
            *a = new QAction(&window);
        }
        for (QAction** a : {&sendBinary, &sendText, &code, &configure, &specialTest}) {
            *a = new QAction(&window);
        }
        for (QTimer** t : {&commandTimer, &resetTimer, &waitTimer, &monitorTimer, &cqTimer}) {
            *t = new QTimer(&window);
        }
        // Only these two timers get intervals, 5 and 6 seconds; the other three keep the QTimer
        // default.
        commandTimer->setInterval(5000);
        resetTimer->setInterval(6000);
        // Both panels start hidden, so a test can tell whether decoding showed them.
        resetPanel = new QLabel(QStringLiteral("Hardware Reset Occured"), &window);
        resetPanel->resize(200, 40);
        resetPanel->hide();
        disconnectPanel = new QLabel(QStringLiteral("Disconnect"), &window);
        disconnectPanel->resize(100, 40);
        disconnectPanel->hide();
        faxPanel = new QLabel(&window);
        link = std::make_unique<ModemLink>(
            ModemLink::Context{clock, pump, nullptr, [] {}, [] { return 1; }},
            std::make_unique<FakeSerialPort>());
        // The context takes these members by reference, so they must outlive the decoder; the pane
        // callback stores each text in panes at the index it is given.
        DecoderContext c{clock,    pump,
                         sound,    *link,
                         status,   terminal,
                         settings, bars,
                         records,  [this](int pane, const QString& text) { panes[pane] = text; }};
        c.mnuFilesSendBinaryFile = sendBinary;
        c.mnuFilesSendtextfile = sendText;
        c.mnuCode = code;
        c.mnuConfigure = configure;
        c.mnuSpecialTest = specialTest;
        c.mainWindow = &window;
        c.HardwareResetPanel = resetPanel;
        c.DisconnectPanel = disconnectPanel;
        c.FAXTransferPanel = faxPanel;
        c.CommandTimer = commandTimer;
        c.ResetTimer = resetTimer;
        c.WaitTimer = waitTimer;
        c.MonitorTimer = monitorTimer;
        c.CQTimer = cqTimer;
        c.resetBytesInFlight = [this] { ++bytesInFlightResets; };
        c.closeOpenFiles = [this] { ++filesClosed; };
        c.linkEnded = [this] { ++linkEnds; };
        c.amplitudeUpdate = [this] { ++amplitudeUpdates; };
        // Built last, once every context field is set.
        decoder = std::make_unique<StatusDecoder>(c);
    }

    // Stores items as the receive thread would: bytes as text items, "S" + code as status.
    void Items(std::initializer_list<std::uint32_t> items) {
        for (std::uint32_t i : items) {
            link->Ring().Store(i);
        }
    }
    void Text(const char* text, bool terminate = true) {
        // Each character becomes one item holding its byte value, for example Text("OK") stores
        // 0x4F and 0x4B, then 0 when terminate is true.
        for (const char* p = text; *p; ++p) {
            link->Ring().Store(static_cast<std::uint8_t>(*p));
        }
        if (terminate) {
            link->Ring().Store(0);
        }
    }
    // Decodes every status item in the ring, as the dispatch thread hands them over.
    void DecodeAll() {
        std::uint32_t item = 0;
        // Take returns false once the ring is empty; items that are not status items are still
        // taken, so they are dropped rather than left in the ring.
        while (link->Ring().Take(item)) {
            if (IsStatusItem(item)) {
                // Only the low byte of the item reaches Decode.
                decoder->Decode(static_cast<std::uint8_t>(item));
            }
        }
    }

    // Declared first, so destroyed last: the actions, timers and labels it parents outlive the
    // decoder and the link.
    QWidget window;
    FakeClock clock;
    CountingPump pump;
    RecordingSound sound;
    Settings settings;
    ModeToolBars bars;
    LinkStatus status;
    TerminalState terminal;
    StatusRecords records;
    std::unique_ptr<ModemLink> link;
    // Declared after link, so it is destroyed before the link it refers to.
    std::unique_ptr<StatusDecoder> decoder;
    QString panes[9];
    QAction* sendBinary = nullptr;
    QAction* sendText = nullptr;
    QAction* code = nullptr;
    QAction* configure = nullptr;
    QAction* specialTest = nullptr;
    QTimer* commandTimer = nullptr;
    QTimer* resetTimer = nullptr;
    QTimer* waitTimer = nullptr;
    QTimer* monitorTimer = nullptr;
    QTimer* cqTimer = nullptr;
    QLabel* resetPanel = nullptr;
    QLabel* disconnectPanel = nullptr;
    QLabel* faxPanel = nullptr;
    // Counters that the context callbacks increment, each starting at zero.
    int bytesInFlightResets = 0;
    int filesClosed = 0;
    int linkEnds = 0;
    int amplitudeUpdates = 0;
};

} // namespace tarvis::test
