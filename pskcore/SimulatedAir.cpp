/*
 * A background thread moves audio between two stations at the sample rate's pace. Every 32 ms it
 * asks each station's playback callback for 256 samples, passes them through that station's
 * AudioChannel, and hands the result to the other station's capture callback. The sources and
 * sinks from Source and Sink only install or clear those callbacks in the shared State, under its
 * mutex. The thread calls them under that same mutex, so a callback is never replaced while it
 * runs. The thread and every source and sink hold State by shared_ptr. The destructor sets stop,
 * wakes the thread and joins it.
 */
#include "pskcore/SimulatedAir.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvis::pskcore {

namespace {

// The air moves in sound-card sized pieces: 256 samples are 32 ms at 8000 samples a second.
constexpr std::size_t kBlock = 256;
constexpr int kSampleRate = 8000;
// 256 * 1,000,000 / 8000 is exactly 32,000 µs; this integer arithmetic would truncate for a block
// and rate that do not divide evenly.
constexpr auto kBlockTime = std::chrono::microseconds(kBlock * 1'000'000 / kSampleRate);

} // namespace

struct SimulatedAir::State {
    State(const ChannelConditions& zeroToOne, const ChannelConditions& oneToZero)
        : paths{AudioChannel(zeroToOne, kSampleRate), AudioChannel(oneToZero, kSampleRate)} {}

    std::mutex mutex; // everything below; held while the stations' audio is moved
    // capture[s] receives what station s hears and play[s] supplies what it plays; an empty
    // callback means that end is not started.
    std::array<SampleSink, 2> capture;
    std::array<SampleProvider, 2> play;
    std::array<AudioChannel, 2> paths; // paths[s] carries what station s plays
    bool stop = false;
    std::condition_variable stopped;

    void Run() {
        // These buffers are allocated once and reused for every block.
        std::array<std::vector<float>, 2> played{std::vector<float>(kBlock),
                                                 std::vector<float>(kBlock)};
        std::vector<float> heard;
        auto next = std::chrono::steady_clock::now();
        // The lock is held for the whole loop and released only inside wait_until, so the
        // callbacks run with the mutex held. A callback must not call Start or Stop on an air end,
        // because both lock this same mutex.
        std::unique_lock lock(mutex);
        while (!stop) {
            for (std::size_t s = 0; s < 2; ++s) {
                // A station with no playback sends silence, so the other station still hears the
                // path's noise.
                std::fill(played[s].begin(), played[s].end(), 0.0f);
                if (play[s]) {
                    play[s](played[s].data(), kBlock);
                }
            }
            for (std::size_t s = 0; s < 2; ++s) {
                heard.clear();
                paths[s].Pass(played[s].data(), kBlock, heard);
                if (capture[1 - s] && !heard.empty()) {
                    capture[1 - s](heard.data(), heard.size());
                }
            }
            // Deadlines are absolute: each block's time is added to the previous deadline rather
            // than to the current time, so time spent working does not slow the average pace below
            // 8000 samples a second.
            next += kBlockTime;
            const auto now = std::chrono::steady_clock::now();
            // A machine that fell far behind (a debugger, a suspended process) starts afresh
            // rather than rushing to catch up.
            if (now - next > std::chrono::seconds(1)) {
                next = now;
            }
            // The predicate makes the destructor's notify end the wait at once and ignores
            // spurious wakeups.
            stopped.wait_until(lock, next, [this] { return stop; });
        }
    }
};

namespace {

// One station's end of the air: its capture (what it hears) or its playback (what it plays).
template <typename Base, typename Callback, std::array<Callback, 2> SimulatedAir::State::*kEnds>
class AirEnd final : public Base {
public:
    AirEnd(std::shared_ptr<SimulatedAir::State> state, std::size_t station)
        : state_(std::move(state)), station_(station) {}
    ~AirEnd() override { Stop(); }
    // Any rate but 8000 fails without installing the callback. A second Start replaces the first
    // callback.
    bool Start(int sampleRate, Callback callback) override {
        if (sampleRate != kSampleRate) {
            return false;
        }
        std::lock_guard lock(state_->mutex);
        ((*state_).*kEnds)[station_] = std::move(callback);
        return true;
    }
    // Clearing under the mutex means that, once Stop returns, the thread never calls the old
    // callback again.
    void Stop() override {
        std::lock_guard lock(state_->mutex);
        ((*state_).*kEnds)[station_] = nullptr;
    }

private:
    std::shared_ptr<SimulatedAir::State> state_;
    std::size_t station_;
};

using AirSource = AirEnd<AudioSource, SampleSink, &SimulatedAir::State::capture>;
using AirSink = AirEnd<AudioSink, SampleProvider, &SimulatedAir::State::play>;

} // namespace

// state_ is declared before thread_, so it already holds the State when the lambda copies it.
SimulatedAir::SimulatedAir(const ChannelConditions& zeroToOne, const ChannelConditions& oneToZero)
    : state_(std::make_shared<State>(zeroToOne, oneToZero)),
      thread_([state = state_] { state->Run(); }) {}

SimulatedAir::~SimulatedAir() {
    {
        std::lock_guard lock(state_->mutex);
        // Setting stop under the mutex keeps the thread from missing it between its check and its
        // wait.
        state_->stop = true;
    }
    state_->stopped.notify_all();
    thread_.join();
}

// station & 1 maps every int to 0 or 1 (2 gives 0, 3 and -1 give 1), and the factory's device
// argument is ignored. Ends made for the same station share one slot, so the latest Start wins.
AudioSourceFactory SimulatedAir::Source(int station) {
    return [state = state_, station](int) -> std::unique_ptr<AudioSource> {
        return std::make_unique<AirSource>(state, static_cast<std::size_t>(station & 1));
    };
}

AudioSinkFactory SimulatedAir::Sink(int station) {
    return [state = state_, station](int) -> std::unique_ptr<AudioSink> {
        return std::make_unique<AirSink>(state, static_cast<std::size_t>(station & 1));
    };
}

} // namespace tarvis::pskcore
