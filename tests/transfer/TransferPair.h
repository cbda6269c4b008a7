#pragma once
// Two stations' transfer protocols joined by a wire that carries the air bytes between them.
#include "tests/transfer/TransferSide.h"

#include <gtest/gtest.h>

namespace tarvis::test {

// Two stations A and B under one temporary folder.
class TransferPairTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvis-xfer-XXXXXX";
        root = ::mkdtemp(pattern);
        a = std::make_unique<TransferSide>(root / "A");
        b = std::make_unique<TransferSide>(root / "B");
    }
    void TearDown() override {
        a.reset();
        b.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Carries the air both ways and runs both pumps until nothing moves; `stopAfter` bytes of
    // data (when set) end the run early, as a link cut in the middle.
    void Run(std::int64_t stopAfter = -1) {
        for (int round = 0; round < 1000000; ++round) {
            bool moved = false;
            for (auto [from, to] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}}) {
                if (!from->station.air.empty()) {
                    to->station.Receive(from->station.air);
                    from->station.air.clear();
                    to->Dispatch();
                    moved = true;
                }
            }
            if (stopAfter >= 0 && b->xfer->ReceivedCount() >= stopAfter &&
                b->receiving) {
                return;
            }
            moved |= a->Pump(stopAfter >= 0 ? 1 : 256);
            if (!moved) {
                return;
            }
        }
    }
    fs::path File(const std::string& name, const std::string& data) {
        const fs::path p = root / name;
        WriteAll(p, data);
        return p;
    }

    fs::path root;
    std::unique_ptr<TransferSide> a;
    std::unique_ptr<TransferSide> b;
};

} // namespace tarvis::test
