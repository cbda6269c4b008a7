/*
 * Stands in for the sound-card engine in tests. Each control call is appended, with its integer
 * arguments, as a text line to a list the test reads back. Characters handed over for transmission
 * go to a separate list. Start and remaining-character results come from public fields the test
 * sets. One mutex guards both lists, so Calls and SentCharacters return copies taken under the
 * lock while other threads keep recording.
 */
#pragma once
// A sound-card engine that records its calls; the sound card "opens" or not as the test says.
#include "tuning/SoundCardEngine.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarvis::test {

class FakeSoundCardEngine final : public SoundCardEngine {
public:
    int startResult = 0;
    int charsRemaining = 0;
    // What GetFFTData hands out, by bin; bins beyond it read 0.
    std::vector<std::int32_t> spectrum;

    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<int> SentCharacters() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

    int StartSoundCard(QObject*) override {
        Record("StartSoundCard");
        return startResult;
    }
    void SetFFTMode(int a, int b, int c) override {
        Record("SetFFTMode " + std::to_string(a) + " " + std::to_string(b) + " " +
               std::to_string(c));
    }
    // buffer[0] receives bin first, so it must hold last-first+1 values. With first=2, last=4 and
    // a two-element spectrum, all three read 0 because bins 2 to 4 lie past its end. A negative
    // bin also reads 0, since its size_t cast is huge.
    void GetFFTData(std::int32_t* buffer, int first, int last) override {
        Record("GetFFTData " + std::to_string(first) + " " + std::to_string(last));
        for (int bin = first; bin <= last; ++bin) {
            const auto i = static_cast<std::size_t>(bin);
            buffer[bin - first] = i < spectrum.size() ? spectrum[i] : 0;
        }
    }
    void SetAFCLimit(int limit) override { Record("SetAFCLimit " + std::to_string(limit)); }
    void SetSquelchThreshold(int t) override { Record("SetSquelchThreshold " + std::to_string(t)); }
    void SetRXFrequency(int f) override { Record("SetRXFrequency " + std::to_string(f)); }
    void SetTXFrequency(int f) override { Record("SetTXFrequency " + std::to_string(f)); }
    void StartTX() override { Record("StartTX"); }
    // Kept out of Calls so a test can compare the transmitted characters alone; it takes the lock
    // itself because it does not go through Record.
    void SendTXCharacter(int c) override {
        std::lock_guard lock(mutex_);
        sent_.push_back(c);
    }
    // Neither recorded nor locked: it returns whatever the test last set.
    int GetTXCharsRemaining() override { return charsRemaining; }
    void StopTX() override { Record("StopTX"); }
    void StopSoundCard() override { Record("StopSoundCard"); }

private:
    void Record(const std::string& call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<int> sent_;
};

} // namespace tarvis::test
