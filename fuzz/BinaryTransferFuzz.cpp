// libFuzzer target: whatever the other station sends, a station's transfer protocol ends in
// a clear state - a refusal, a failure, a time-out or a file - without a read or write outside
// its buffers (the sanitizers see those) and without a file or folder anywhere but its home
// and download folders. The first byte picks the role: even, the station only receives; odd,
// it has just announced a file of its own and waits for the answer. The rest are the items of
// the receive ring: FF and a code is a status item, any other byte a text item.
#include "tests/transfer/TransferSide.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tarvis;
using namespace tarvis::test;

namespace {

namespace fs = std::filesystem;

// Every run makes, writes and removes a handful of files: in memory (tmpfs) where the system
// has it, so that a run costs no disk work.
const fs::path& Root() {
    // Never destroyed, so that it is still there when the folder is removed at exit.
    static const fs::path* const root = [] {
        std::string pattern =
            std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
            "/tarvis-xfer-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) {
            std::abort();
        }
        // Memory is not given back by itself: the folder goes when the run ends.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Root(), ec);
        });
        return new fs::path(made);
    }();
    return *root;
}

// Nothing but plain files in the home and download folders, and the folders the side made.
void CheckConfined(const fs::path& home) {
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        const fs::path relative = entry.path().lexically_relative(home);
        if (entry.is_symlink()) {
            std::abort();
        }
        if (entry.is_directory()) {
            if (relative != "In" && relative != "tmp") {
                std::abort();
            }
            continue;
        }
        const fs::path folder = relative.parent_path();
        if (!entry.is_regular_file() || (folder != "" && folder != "In" && folder != "tmp")) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const fs::path home = Root() / "station";
    std::error_code ec;
    fs::remove_all(home, ec);
    {
        TransferSide side(home);
        if ((data[0] & 1) != 0) {
            const fs::path own = Root() / "own.txt";
            WriteAll(own, std::string(600, 'Q') + std::string("\x00\x01\x80\x81", 4));
            side.xfer->SendFiles({own.string()});
        }
        for (std::size_t i = 1; i < size; ++i) {
            if (data[i] == 0xFF && i + 1 < size) {
                side.station.items.push_back(0x8000u | data[++i]);
            } else {
                side.station.items.push_back(data[i]);
            }
            // The dispatcher and the pump take turns, as the two threads would.
            if (i % 16 == 0 || i + 1 == size) {
                side.Dispatch();
                side.Pump(8);
                side.xfer->Refresh();
            }
        }
        side.Dispatch();
        if (side.xfer->Active()) {
            side.xfer->AbortClick();
        }
    }
    CheckConfined(home);
    return 0;
}
