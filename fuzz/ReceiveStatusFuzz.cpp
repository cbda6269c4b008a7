// libFuzzer target: any bytes from the modem, in plain or escape framing (the first byte picks),
// go through the receive framing into the ring and every status item through the status
// decoder, with real actions, timers and panels. Nothing may fault, every report ends (a
// payload that never comes is abandoned at shutdown) and the ring is left empty.
#include "tests/support/DecoderStation.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace tarvis;
using namespace tarvis::test;

namespace {

DecoderStation& TheStation() {
    static int argc = 1;
    static char name[] = "receive_status_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv); // QT_QPA_PLATFORM=offscreen: no screen needed
    static DecoderStation station;
    return station;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    DecoderStation& s = TheStation();
    ReceiveFramer framer;
    framer.SetEscapeMode((data[0] & 1) != 0);
    s.link->Flags().running = true;
    s.link->Ring().Reset();
    for (std::size_t i = 1; i < size; ++i) {
        framer.Feed(data[i], [&](std::uint32_t item) { s.link->Ring().Store(item); });
    }
    int dryWaits = 0;
    s.clock.onSleep = [&] {
        if (++dryWaits > 100) {
            s.link->Flags().running = false;
        }
    };
    s.DecodeAll();
    s.clock.onSleep = nullptr;
    if (s.link->Ring().Count() != 0 || dryWaits > 1000) {
        std::abort();
    }
    return 0;
}
