// The sound-card engine through its exported functions, with synthetic audio in place of the
// sound card.
#include "pskcore/PSKCore.h"
#include "platform/WindowMessage.h"
#include "pskcore/AudioSource.h"
#include "pskcore/Psk31Demodulator.h"
#include "pskcore/Psk31Modulator.h"
#include "pskcore/Varicode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace tarvis;
using namespace tarvis::pskcore;
using namespace std::chrono_literals;

// The spectrum has 1025 bins, numbered 0 to 1024. Going by the test's own numbers, a 2048-sample
// transform at 8000 Hz gives bins 8000 / 2048 = 3.90625 Hz apart. So 1000 Hz lands on bin 256 and
// 300.78125 Hz lands on bin 77.
constexpr int kBins = 1025;

// What the engine's audio source did, shared between the test and the source it owns.
struct SourceLog {
    // Guards every field below. The test thread, the engine's capture path and the audio thread in
    // the concurrency test all reach this log.
    std::mutex mutex;
    // Set only while a started FakeSource opened successfully. Feed delivers nothing when it is
    // empty.
    SampleSink sink;
    // When false, FakeSource::Start reports failure and keeps no sink. This is how the tests
    // simulate a capture device that cannot be opened.
    bool opens = true;
    // Stays -99 until the factory is called, so a test can tell which device index, if any, the
    // engine asked for.
    int device = -99;
    int sampleRate = 0;
    // Counts factory calls, so a test can check that argument validation rejects a start before
    // any source is created.
    int factoryCalls = 0;

    // Holding the lock while calling the sink means Stop cannot clear it in the middle of a
    // delivery. With no sink, the samples are simply dropped. A 600-sample vector arrives as
    // pieces of 256, 256 and 88.
    void Feed(const std::vector<float>& samples) {
        std::lock_guard lock(mutex);
        if (sink) {
            // Delivered in sound-card sized pieces, as a capture would.
            for (std::size_t i = 0; i < samples.size(); i += 256) {
                sink(samples.data() + i, std::min<std::size_t>(256, samples.size() - i));
            }
        }
    }
};

// Records the requested rate and keeps the sink only when `opens` is true. A failed open therefore
// leaves Feed with nothing to call.
class FakeSource final : public AudioSource {
public:
    explicit FakeSource(std::shared_ptr<SourceLog> log) : log_(std::move(log)) {}
    bool Start(int sampleRate, SampleSink sink) override {
        std::lock_guard lock(log_->mutex);
        log_->sampleRate = sampleRate;
        if (log_->opens) {
            log_->sink = std::move(sink);
        }
        return log_->opens;
    }
    // Clearing the sink under the lock makes any later Feed a no-op, as a closed capture would be.
    void Stop() override {
        std::lock_guard lock(log_->mutex);
        log_->sink = nullptr;
    }

private:
    std::shared_ptr<SourceLog> log_;
};

// The engine's playback: the test asks for the transmitted audio, as a sound card would.
struct SinkLog {
    std::mutex mutex;
    // Present only while playback is running. It is cleared by FakeSink::Stop.
    SampleProvider provider;
    bool opens = true;
    // Total samples requested from the engine. The echo test compares this count with the moment
    // each echo arrives.
    std::size_t pulled = 0;
    // Every sample played, kept so the transmitted audio can be decoded afterwards.
    std::vector<float> played;

    // Plays `count` samples; false when nothing is playing.
    bool Pull(std::size_t count) {
        std::lock_guard lock(mutex);
        if (!provider) {
            return false;
        }
        std::vector<float> out(count);
        provider(out.data(), count);
        played.insert(played.end(), out.begin(), out.end());
        pulled += count;
        return true;
    }
};

// Ignores the sample rate. It keeps the provider only when `opens` is true, so a test can run the
// engine with playback unavailable.
class FakeSink final : public AudioSink {
public:
    explicit FakeSink(std::shared_ptr<SinkLog> log) : log_(std::move(log)) {}
    bool Start(int /*sampleRate*/, SampleProvider provider) override {
        std::lock_guard lock(log_->mutex);
        if (log_->opens) {
            log_->provider = std::move(provider);
        }
        return log_->opens;
    }
    void Stop() override {
        std::lock_guard lock(log_->mutex);
        log_->provider = nullptr;
    }

private:
    std::shared_ptr<SinkLog> log_;
};

// Stands in for the main window: counts the spectrum messages it is sent and keeps the
// characters.
class Window final : public QObject {
public:
    // A character message carries the character in the low byte of wParam. A negative lParam marks
    // the echo of a transmitted character rather than a received one. For echoes, the number of
    // samples played so far is noted, so the test can check the echo came only after the
    // character's audio.
    bool event(QEvent* e) override {
        if (e->type() == static_cast<QEvent::Type>(kSoundCharMessage)) {
            const auto* message = static_cast<WindowMessageEvent*>(e);
            std::string& text = message->lParam() < 0 ? echoed : received;
            text.push_back(static_cast<char>(message->wParam() & 0xFF));
            if (message->lParam() < 0) {
                echoPulled.push_back(sinkLog ? sinkLog->pulled : 0);
            }
            return true;
        }
        if (e->type() == static_cast<QEvent::Type>(kFftDataMessage)) {
            const auto* message = static_cast<WindowMessageEvent*>(e);
            // Spectrum messages are only a notice carrying no data. The values themselves are
            // fetched with fnGetFFTData.
            EXPECT_EQ(message->wParam(), 0);
            EXPECT_EQ(message->lParam(), 0);
            ++spectra;
            return true;
        }
        return QObject::event(e);
    }
    int spectra = 0;
    std::string received;
    std::string echoed;
    std::vector<std::size_t> echoPulled; // samples played when each echo arrived
    std::shared_ptr<SinkLog> sinkLog;
};

// The sample rate is fixed at 8000 Hz. `start` lets consecutive blocks continue the same phase.
// For example, Sine(f, a, 1024, 4096) picks up exactly where a 4096-sample block ended.
std::vector<float> Sine(double frequencyHz, double amplitude, std::size_t count,
                        std::size_t start = 0) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequencyHz *
                                                             double(start + i) / 8000.0));
    }
    return samples;
}

// Checks the condition before each round, so a condition already true returns at once. Otherwise
// it runs the Qt event loop, which delivers the engine's posted messages to the window, and gives
// up with false once the limit passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The condition is never true, so this always spends the whole period delivering events. Tests use
// it to show that a message did not arrive.
void PumpFor(std::chrono::milliseconds period) {
    WaitFor([] { return false; }, period);
}

// Returns the first index holding the largest value, so on a tie the lowest bin wins.
int PeakBin(const std::vector<std::int32_t>& values) {
    return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

class PskCoreTest : public ::testing::Test {
protected:
    // One QCoreApplication serves every test. argc and argv are static because QCoreApplication
    // keeps references to them for as long as it lives.
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "pskcore_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv); // lives for the whole test program
        }
    }

    // Each factory captures a shared pointer to this test's log, so the fakes the engine owns
    // write into the fixture's logs. The engine's settings are then reset to known values, because
    // they otherwise carry over from test to test: spectra off, AFC off, squelch 0, receive and
    // transmit at 1000 Hz.
    void SetUp() override {
        SetAudioSourceFactory([log = log_](int device) -> std::unique_ptr<AudioSource> {
            std::lock_guard lock(log->mutex);
            log->device = device;
            ++log->factoryCalls;
            return std::make_unique<FakeSource>(log);
        });
        SetAudioSinkFactory([log = sinkLog_](int) -> std::unique_ptr<AudioSink> {
            return std::make_unique<FakeSink>(log);
        });
        window_.sinkLog = sinkLog_;
        fnSetFFTMode(0, 255, 1);
        fnSetAFCLimit(0, 0);
        fnSetSquelchThreshold(0, 0, 0);
        fnSetRXFrequency(1000, 10, 0);
        fnSetTXFrequency(1000);
    }

    // The sound card is stopped first, while the fakes still exist. Then the factories are
    // cleared.
    void TearDown() override {
        fnStopSoundCard();
        SetAudioSourceFactory({});
        SetAudioSinkFactory({});
    }

    // Messages posted to this handle arrive at `window_` through Qt's event loop.
    std::intptr_t Handle() { return WindowHandle(&window_); }

    // Device -1 with channel 1 is the ordinary start. StartArgumentsAndFailures shows that device
    // -2 and channels 0 and 2 are refused.
    std::int32_t Open() { return fnStartSoundCard(Handle(), -1, 1); }

    // The first spectrum of freshly started engine, made from exactly `samples`.
    std::vector<std::int32_t> FirstSpectrum(const std::vector<float>& samples, int maxValue = 255,
                                            int logarithmic = 1) {
        std::vector<std::int32_t> values(kBins, -1);
        EXPECT_EQ(Open(), kSoundCardOpen);
        EXPECT_EQ(fnSetFFTMode(1, maxValue, logarithmic), 0);
        const int before = window_.spectra;
        log_->Feed(samples);
        EXPECT_TRUE(WaitFor([&] { return window_.spectra > before; }));
        EXPECT_EQ(fnGetFFTData(values.data(), 0, kBins - 1), kBins);
        fnStopSoundCard();
        return values;
    }

    // Feeds audio no faster than the engine takes it: a spectrum for every 1024 samples tells
    // that the worker has had them, so its queue never overflows however slow the machine.
    void FeedInStep(const std::vector<float>& samples) {
        ASSERT_EQ(fnSetFFTMode(1, 255, 1), 0);
        std::vector<std::int32_t> values(kBins);
        for (std::size_t i = 0; i < samples.size(); i += 1024) {
            const int before = window_.spectra;
            const auto end =
                samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), i + 1024));
            log_->Feed(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(i), end));
            // The first spectrum needs 2048 samples; a short last piece makes none.
            if (i >= 1024 && i + 1024 <= samples.size()) {
                ASSERT_TRUE(WaitFor([&] { return window_.spectra > before; }));
            }
            fnGetFFTData(values.data(), 0, kBins - 1);
        }
    }

    // Each test gets fresh logs, because gtest builds a new fixture per test.
    std::shared_ptr<SourceLog> log_ = std::make_shared<SourceLog>();
    std::shared_ptr<SinkLog> sinkLog_ = std::make_shared<SinkLog>();
    Window window_;
};

TEST_F(PskCoreTest, ThousandHertzSinePeaksAtBin256) {
    const auto values = FirstSpectrum(Sine(1000.0, 1.0, 2048));
    EXPECT_EQ(PeakBin(values), 256);
    // Full amplitude maps to the top of the 0 to 255 range.
    EXPECT_EQ(values[256], 255);
    // Far from the tone the Hann window leaves nothing above the 80 dB floor.
    EXPECT_EQ(values[77], 0);
    EXPECT_EQ(values[512], 0);
    // Bin 77 is 300.78125 Hz.
    const auto low = FirstSpectrum(Sine(300.78125, 1.0, 2048));
    EXPECT_EQ(PeakBin(low), 77);
}

TEST_F(PskCoreTest, ValuesFollowTheChosenScale) {
    struct Case {
        double amplitude;
        int maxValue;
        int logarithmic;
        int expected; // at bin 256, within one step of rounding
    };
    const Case cases[] = {
        {1.0, 255, 1, 255},  // full scale
        {0.1, 255, 1, 191},  // -20 dB: 60 of 80 dB
        {0.01, 255, 1, 128}, // -40 dB: half way
        {0.0001, 255, 1, 0}, // -80 dB: the floor
        {10.0, 255, 1, 255}, // beyond full scale is held at the top
        {0.01, 100, 1, 50},  // a smaller range
        {0.5, 100, 0, 50},   // linear
        {10.0, 100, 0, 100}, // linear, beyond full scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude << " max " << c.maxValue
                                        << " log " << c.logarithmic);
        const auto values =
            FirstSpectrum(Sine(1000.0, c.amplitude, 2048), c.maxValue, c.logarithmic);
        EXPECT_NEAR(values[256], c.expected, 1);
        // Every bin is checked, not only the peak, so clamping at both ends is exercised.
        for (int v : values) {
            ASSERT_GE(v, 0);
            ASSERT_LE(v, c.maxValue);
        }
    }
}

TEST_F(PskCoreTest, SilenceNoiseAndBrokenSamplesStayInRange) {
    // Silence must give zero in every bin, the floor, rather than some negative or undefined
    // logarithm.
    const auto silence = FirstSpectrum(std::vector<float>(2048, 0.0f));
    EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](int v) { return v == 0; }));

    std::mt19937 random(470);
    std::uniform_real_distribution<float> full(-1.0f, 1.0f);
    std::vector<float> noise(2048);
    for (float& s : noise) {
        // Uniform noise eight times full scale spreads over every bin. So every bin must sit above
        // the floor and still be held at the chosen maximum of 200.
        s = 8.0f * full(random); // heavily over-driven
    }
    const auto loud = FirstSpectrum(noise, 200);
    EXPECT_TRUE(std::all_of(loud.begin(), loud.end(), [](int v) { return v > 0 && v <= 200; }));

    // Samples that are not numbers count as silence instead of poisoning the spectrum.
    auto broken = Sine(1000.0, 1.0, 2048);
    // Every seventh sample is replaced, alternating NaN at even indices and infinity at odd ones:
    // 0 is NaN, 7 is infinity, 14 is NaN. The 1000 Hz peak must survive.
    for (std::size_t i = 0; i < broken.size(); i += 7) {
        broken[i] = (i % 2 == 0) ? std::numeric_limits<float>::quiet_NaN()
                                 : std::numeric_limits<float>::infinity();
    }
    const auto mended = FirstSpectrum(broken);
    EXPECT_EQ(PeakBin(mended), 256);
    EXPECT_TRUE(
        std::all_of(mended.begin(), mended.end(), [](int v) { return v >= 0 && v <= 255; }));
}

TEST_F(PskCoreTest, NoSpectraUntilAskedAndOneMessageUntilFetched) {
    ASSERT_EQ(Open(), kSoundCardOpen);
    // The engine captures at 8000 Hz, which the bin arithmetic in these tests depends on.
    EXPECT_EQ(log_->sampleRate, 8000);
    log_->Feed(Sine(1000.0, 1.0, 4096));
    PumpFor(200ms);
    EXPECT_EQ(window_.spectra, 0) << "spectra posted before fnSetFFTMode(1, ...)";

    ASSERT_EQ(fnSetFFTMode(1, 255, 1), 0);
    // Only 1024 more samples are needed for the first message. The engine kept the earlier audio
    // while spectra were off, so 1024 new ones complete a 2048-sample window.
    log_->Feed(Sine(1000.0, 1.0, 1024, 4096));
    ASSERT_TRUE(WaitFor([&] { return window_.spectra == 1; }));
    // Four more spectra are made, but the first has not been fetched: no new message.
    log_->Feed(Sine(2000.0, 1.0, 4096));
    PumpFor(300ms);
    EXPECT_EQ(window_.spectra, 1);

    std::vector<std::int32_t> values(1023);
    ASSERT_EQ(fnGetFFTData(values.data(), 0, 1022), 1023);
    log_->Feed(Sine(2000.0, 1.0, 1024, 4096));
    // Fetching the data re-armed the notice, so the next spectrum produces the second message.
    ASSERT_TRUE(WaitFor([&] { return window_.spectra == 2; }));
    // The data fetched is the latest spectrum: the 2000 Hz tone at bin 512.
    EXPECT_TRUE(WaitFor([&] {
        fnGetFFTData(values.data(), 0, 1022);
        return PeakBin(values) == 512;
    }));

    ASSERT_EQ(fnSetFFTMode(0, 255, 1), 0);
    // This fetch re-arms the notice. So the silence that follows is due to spectra being off, not
    // to an unfetched spectrum.
    fnGetFFTData(values.data(), 0, 1022);
    const int seen = window_.spectra;
    log_->Feed(Sine(1000.0, 1.0, 4096));
    PumpFor(200ms);
    EXPECT_EQ(window_.spectra, seen) << "spectra posted after fnSetFFTMode(0, ...)";
}

TEST_F(PskCoreTest, GetFftDataWritesOnlyTheRangeAskedFor) {
    // One sentinel past the last bin shows whether anything is written beyond the requested range.
    std::vector<std::int32_t> all(kBins + 1, -7);
    {
        // Before the sound card is open nothing is written.
        EXPECT_EQ(fnGetFFTData(all.data(), 0, 1022), 0);
        EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](int v) { return v == -7; }));
    }
    ASSERT_EQ(Open(), kSoundCardOpen);
    ASSERT_EQ(fnSetFFTMode(1, 255, 1), 0);
    // 3900 Hz is about bin 998, so the top end of the range holds real values.
    log_->Feed(Sine(3900.0, 1.0, 2048)); // near the top bin
    ASSERT_TRUE(WaitFor([&] { return window_.spectra == 1; }));
    // The inclusive range 0 to 1024 returns all 1025 bins and leaves the sentinel alone.
    ASSERT_EQ(fnGetFFTData(all.data(), 0, 1024), kBins);
    EXPECT_EQ(all[kBins], -7);

    std::vector<std::int32_t> part(26, -7);
    ASSERT_EQ(fnGetFFTData(part.data(), 1000, 1024), 25);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + 25, all.begin() + 1000));
    EXPECT_EQ(part[25], -7);
    ASSERT_EQ(fnGetFFTData(part.data(), 998, 998), 1);
    EXPECT_EQ(part[0], all[998]);
    // A single-bin request writes only part[0]. part[1] still holds bin 1001 from the previous
    // call, which proves it was not touched.
    EXPECT_EQ(part[1], all[1001]);

    struct Range {
        int first;
        int last;
    };
    // A negative start, a reversed range, an end past 1024, a start past 1024 and INT_MIN are each
    // rejected with -1 before anything is written.
    for (const Range r : {Range{-1, 10}, Range{5, 4}, Range{0, 1025}, Range{1025, 1025},
                          Range{std::numeric_limits<int>::min(), 0}}) {
        std::vector<std::int32_t> untouched(kBins + 1, -7);
        EXPECT_EQ(fnGetFFTData(untouched.data(), r.first, r.last), -1) << r.first << ".." << r.last;
        EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](int v) { return v == -7; }));
    }
    EXPECT_EQ(fnGetFFTData(nullptr, 0, 1022), -1);
}

TEST_F(PskCoreTest, StartArgumentsAndFailures) {
    struct Case {
        std::intptr_t window;
        int device;
        int channel;
    };
    for (const Case c :
         {Case{0, -1, 1}, Case{Handle(), -2, 1}, Case{Handle(), -1, 0}, Case{Handle(), -1, 2}}) {
        EXPECT_EQ(fnStartSoundCard(c.window, c.device, c.channel), kSoundCardBadArgument);
    }
    // Argument checks come before the source factory is ever called.
    EXPECT_EQ(log_->factoryCalls, 0);

    log_->opens = false;
    // A device that cannot be opened leaves the engine closed. Fetching, keying and stopping then
    // behave as they do before any start.
    EXPECT_EQ(Open(), kSoundCardNoDevice);
    std::int32_t value = -7;
    EXPECT_EQ(fnGetFFTData(&value, 0, 0), 0);
    EXPECT_EQ(value, -7);
    EXPECT_EQ(fnStartTX(0), -1);
    EXPECT_EQ(fnStopSoundCard(), 0);

    // Opening may be tried again, on a given device.
    log_->opens = true;
    EXPECT_EQ(fnStartSoundCard(Handle(), 3, 1), kSoundCardOpen);
    // The device index is passed through to the factory unchanged.
    EXPECT_EQ(log_->device, 3);
    // A second start reports the card already open and leaves the first opening in place.
    EXPECT_EQ(fnStartSoundCard(Handle(), -1, 1), kSoundCardAlreadyOpen);
    // The first opening still works.
    ASSERT_EQ(fnSetFFTMode(1, 255, 1), 0);
    log_->Feed(Sine(1000.0, 1.0, 2048));
    EXPECT_TRUE(WaitFor([&] { return window_.spectra == 1; }));
    EXPECT_EQ(fnStopSoundCard(), 0);
    // Stopping twice is allowed. Both calls return 0.
    EXPECT_EQ(fnStopSoundCard(), 0);
    EXPECT_EQ(fnGetFFTData(&value, 0, 0), 0);
}

TEST_F(PskCoreTest, SettingsAcceptOnlyTheirRanges) {
    struct Case {
        const char* call;
        std::function<std::int32_t()> run;
        std::int32_t expected;
    };
    // The accepted ranges, as the cases pin them down. AFC accepts 0 to 500. Squelch accepts 0 to
    // 99, with speed 3 and channel 1 refused. Receive frequency accepts 0 to 3999, with a range
    // above 500 refused. Transmit frequency must be below 4000 and not negative. FFT mode accepts
    // enable 0 or 1, maximum 1 to 255, and scale 0 or 1. Every second argument must be 0.
    const Case cases[] = {
        {"AFC on", [] { return fnSetAFCLimit(50, 0); }, 0},
        {"AFC off", [] { return fnSetAFCLimit(0, 0); }, 0},
        {"AFC negative", [] { return fnSetAFCLimit(-1, 0); }, -1},
        {"AFC too wide", [] { return fnSetAFCLimit(501, 0); }, -1},
        {"AFC reserved", [] { return fnSetAFCLimit(50, 1); }, -1},
        {"squelch 1", [] { return fnSetSquelchThreshold(1, 0, 0); }, 0},
        {"squelch 99", [] { return fnSetSquelchThreshold(99, 0, 0); }, 0},
        {"squelch 100", [] { return fnSetSquelchThreshold(100, 0, 0); }, -1},
        {"squelch -1", [] { return fnSetSquelchThreshold(-1, 0, 0); }, -1},
        {"squelch speed", [] { return fnSetSquelchThreshold(50, 3, 0); }, -1},
        {"squelch channel", [] { return fnSetSquelchThreshold(50, 0, 1); }, -1},
        {"RX 1500", [] { return fnSetRXFrequency(1500, 10, 0); }, 0},
        {"RX 0 (click at x = 0)", [] { return fnSetRXFrequency(0, 10, 0); }, 0},
        {"RX 3999", [] { return fnSetRXFrequency(3999, 10, 0); }, 0},
        {"RX Nyquist", [] { return fnSetRXFrequency(4000, 10, 0); }, -1},
        {"RX negative", [] { return fnSetRXFrequency(-1, 10, 0); }, -1},
        {"RX range", [] { return fnSetRXFrequency(1500, 501, 0); }, -1},
        {"RX channel", [] { return fnSetRXFrequency(1500, 10, 1); }, -1},
        {"TX 2656", [] { return fnSetTXFrequency(2656); }, 0},
        {"TX Nyquist", [] { return fnSetTXFrequency(4000); }, -1},
        {"TX negative", [] { return fnSetTXFrequency(-5); }, -1},
        {"FFT on", [] { return fnSetFFTMode(1, 255, 1); }, 0},
        {"FFT enable 2", [] { return fnSetFFTMode(2, 255, 1); }, -1},
        {"FFT max 0", [] { return fnSetFFTMode(1, 0, 1); }, -1},
        {"FFT max 256", [] { return fnSetFFTMode(1, 256, 1); }, -1},
        {"FFT scale 2", [] { return fnSetFFTMode(1, 255, 2); }, -1},
    };
    // The same before the sound card is open and while it is.
    for (int open = 0; open < 2; ++open) {
        // The same table runs twice, so validation must not depend on whether the card is open.
        if (open == 1) {
            ASSERT_EQ(Open(), kSoundCardOpen);
        }
        for (const Case& c : cases) {
            EXPECT_EQ(c.run(), c.expected) << c.call << (open ? " (open)" : " (closed)");
        }
    }
}

// An independent demodulator at the engine's 8000 Hz, with the squelch the receive test uses. It
// checks that the played audio really carries the text.
std::string Decode(const std::vector<float>& audio, double frequency) {
    tarvis::pskcore::Psk31Demodulator rx(8000);
    rx.SetFrequency(frequency);
    rx.SetSquelch(69);
    std::string text;
    rx.Process(audio.data(), audio.size(), [&](std::uint8_t c) { text.push_back(char(c)); });
    return text;
}

TEST_F(PskCoreTest, TransmitCallsAndTheirLimits) {
    // Closed: nothing is accepted.
    EXPECT_EQ(fnStartTX(0), -1);
    EXPECT_EQ(fnSendTXCharacter('a', 0), -1);
    EXPECT_EQ(fnGetTXCharsRemaining(), 0);
    EXPECT_EQ(fnStopTX(), 0);

    ASSERT_EQ(Open(), kSoundCardOpen);
    // Only 0 is accepted as the argument of fnStartTX.
    EXPECT_EQ(fnStartTX(1), -1);
    struct Char {
        int character;
        int reserved;
        int expected;
    };
    // Characters from -128 to 255 are accepted, covering both signed and unsigned bytes. -129, 256
    // and a nonzero second argument are refused. The four accepted characters are 'a', -128, 255
    // and -1.
    for (const Char c : {Char{'a', 0, 0}, Char{-128, 0, 0}, Char{255, 0, 0}, Char{-1, 0, 0},
                         Char{-129, 0, -1}, Char{256, 0, -1}, Char{'b', 1, -1}}) {
        EXPECT_EQ(fnSendTXCharacter(c.character, c.reserved), c.expected) << c.character;
    }
    // Not keyed: the characters wait.
    ASSERT_EQ(fnGetTXCharsRemaining(), 4);
    // One second of playback while not keyed must leave all four characters queued.
    ASSERT_TRUE(sinkLog_->Pull(8000));
    EXPECT_EQ(fnGetTXCharsRemaining(), 4);

    // The queue is bounded.
    int accepted = 0;
    // The 100000 cap stops the loop if the queue were unbounded. The queue actually holds 4096, so
    // 4092 more are accepted.
    while (fnSendTXCharacter('z', 0) == 0 && accepted < 100000) {
        ++accepted;
    }
    EXPECT_EQ(accepted, 4096 - 4);
    EXPECT_EQ(fnGetTXCharsRemaining(), 4096);

    // Closing drops everything.
    EXPECT_EQ(fnStopSoundCard(), 0);
    EXPECT_EQ(fnGetTXCharsRemaining(), 0);
    EXPECT_EQ(fnSendTXCharacter('a', 0), -1);
}

TEST_F(PskCoreTest, EachCharacterIsEchoedWhenItHasBeenPlayed) {
    ASSERT_EQ(Open(), kSoundCardOpen);
    EXPECT_EQ(fnSetTXFrequency(1200), 0);
    const std::string text = "cq de tarvis\r";
    EXPECT_EQ(fnStartTX(0), 0);
    EXPECT_EQ(fnStartTX(0), 0); // harmless
    for (const char c : text) {
        EXPECT_EQ(fnSendTXCharacter(c, 0), 0);
    }
    // The echoes arrive through the worker, which runs on captured audio.
    std::size_t characterEnd = 32 * 256; // after the preamble
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character being sent still counts as remaining until it is echoed.
        EXPECT_EQ(fnGetTXCharsRemaining(), static_cast<int>(text.size() - i));
        characterEnd +=
            (tarvis::pskcore::VaricodeOf(static_cast<std::uint8_t>(text[i])).size() + 2) * 256;
        // Just short of the character's last bit: no echo yet.
        while (sinkLog_->pulled + 256 < characterEnd) {
            sinkLog_->Pull(256);
        }
        // Capture audio drives the worker, so a block is fed to let it run and report any echo
        // that is due.
        log_->Feed(std::vector<float>(256, 0.0f));
        PumpFor(20ms);
        EXPECT_EQ(window_.echoed.size(), i) << "early echo of " << text[i];
        // Pulling one sample at a time finds the exact point. The echo must come after
        // characterEnd + 1 samples have been played, and not before.
        while (sinkLog_->pulled < characterEnd + 1) {
            sinkLog_->Pull(1);
        }
        log_->Feed(std::vector<float>(256, 0.0f));
        ASSERT_TRUE(WaitFor([&] { return window_.echoed.size() == i + 1; })) << text[i];
        EXPECT_EQ(window_.echoPulled[i], characterEnd + 1);
    }
    EXPECT_EQ(window_.echoed, text);
    EXPECT_EQ(fnGetTXCharsRemaining(), 0);

    // Stopping lets the tail go out, then the engine falls silent; the audio is the text.
    EXPECT_EQ(fnStopTX(), 0);
    sinkLog_->Pull(3 * 8000);
    // The final second of playback must be exact zeros, meaning transmission really ended after
    // the tail.
    EXPECT_EQ(std::count(sinkLog_->played.end() - 8000, sinkLog_->played.end(), 0.0f), 8000);
    EXPECT_EQ(Decode(sinkLog_->played, 1200.0), text);
    EXPECT_EQ(window_.received, ""); // a station does not hear itself
}

TEST_F(PskCoreTest, WithoutPlaybackTransmittingFollowsTheCaptureClock) {
    // Playback fails to open, but the sound card still opens because capture works.
    sinkLog_->opens = false;
    ASSERT_EQ(Open(), kSoundCardOpen);
    EXPECT_EQ(fnStartTX(0), 0);
    EXPECT_EQ(fnSendTXCharacter('e', 0), 0);
    EXPECT_EQ(fnStopTX(), 0); // the character still goes
    // Preamble of 32 symbols, then 'e' and its gap: 4 symbols.
    log_->Feed(std::vector<float>(35 * 256, 0.0f));
    PumpFor(50ms);
    EXPECT_EQ(fnGetTXCharsRemaining(), 1);
    log_->Feed(std::vector<float>(2 * 256, 0.0f));
    EXPECT_TRUE(WaitFor([&] { return window_.echoed == "e"; }));
    EXPECT_EQ(fnGetTXCharsRemaining(), 0);
}

TEST_F(PskCoreTest, ReceivedCharactersAreReportedAboveTheSquelch) {
    ASSERT_EQ(Open(), kSoundCardOpen);
    EXPECT_EQ(fnSetRXFrequency(1500, 10, 0), 0);
    EXPECT_EQ(fnSetSquelchThreshold(69, 0, 0), 0);
    // A separate modulator plays the other station, at the receive frequency of 1500 Hz.
    tarvis::pskcore::Psk31Modulator tx(8000);
    tx.SetFrequency(1500);
    tx.Start();
    tx.Queue("hello from the other station\r");
    tx.Finish();
    // One second of silence comes before the signal.
    std::vector<float> audio(8000, 0.0f);
    while (tx.Transmitting()) {
        float block[256];
        tx.Produce(block, 256);
        audio.insert(audio.end(), std::begin(block), std::end(block));
    }
    // The length is rounded down to a multiple of 1024, then 2048 samples of silence are added.
    // Every piece FeedInStep sends is then full, and the silence follows the last character. For
    // example, 30000 samples become 29696 + 2048 = 31744.
    audio.resize(audio.size() / 1024 * 1024 + 2048, 0.0f);
    FeedInStep(audio);
    EXPECT_TRUE(WaitFor([&] { return window_.received == "hello from the other station\r"; }))
        << window_.received;

    // Noise with the squelch closed: nothing.
    std::mt19937 random(5);
    std::normal_distribution<float> gauss(0.0f, 0.3f);
    std::vector<float> noise(20 * 8000);
    for (float& v : noise) {
        v = gauss(random);
    }
    window_.received.clear();
    FeedInStep(noise);
    PumpFor(100ms);
    EXPECT_EQ(window_.received, "");
}

TEST_F(PskCoreTest, TransmitThreadMainThreadAndAudioTogether) {
    ASSERT_EQ(Open(), kSoundCardOpen);
    ASSERT_EQ(fnSetFFTMode(1, 255, 1), 0);
    std::atomic<bool> done{false};
    // 40 phase-continuous blocks of capture audio run on their own thread, while another thread
    // keys and queues characters.
    std::thread audio([&] {
        for (std::size_t block = 0; block < 40; ++block) {
            log_->Feed(Sine(1000.0, 0.5, 1024, block * 1024));
            std::this_thread::sleep_for(1ms);
        }
        done = true;
    });
    std::thread transmit([&] {
        for (int i = 0; !done; ++i) {
            fnStartTX(0);
            fnSendTXCharacter('A' + i % 26, 0);
        }
    });
    std::vector<std::int32_t> values(1023);
    while (!done) {
        const int remaining = fnGetTXCharsRemaining();
        EXPECT_GE(remaining, 0);
        EXPECT_LE(remaining, 4096);
        fnGetFFTData(values.data(), 0, 1022);
        // Stopping whenever the backlog passes 100 mixes stop calls with the other thread's start
        // and send calls.
        if (remaining > 100) {
            fnStopTX();
        }
        QCoreApplication::processEvents();
    }
    audio.join();
    transmit.join();
    // The spectra of the audio fed meanwhile reach the window as it processes its messages.
    EXPECT_TRUE(WaitFor([&] { return window_.spectra > 0; }));
    EXPECT_EQ(fnStopSoundCard(), 0);
}

// ALSA names capture PCM nodes pcmC…c under /dev/snd. The error_code overload makes a missing
// directory yield no entries, and so false, instead of throwing.
bool MachineHasCaptureDevice() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("pcmC") && name.ends_with("c")) {
            return true;
        }
    }
    return false;
}

TEST_F(PskCoreTest, SoundCardThatCannotBeOpenedIsReportedPromptly) {
    // With no fake factory installed, opening goes through the engine's own device path.
    SetAudioSourceFactory({});
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(fnStartSoundCard(Handle(), 9999, 1), kSoundCardNoDevice);
    const std::int32_t result = Open();
    // A machine with a capture device may open the default device, so the result is only checked
    // where none exists.
    if (!MachineHasCaptureDevice()) {
        EXPECT_EQ(result, kSoundCardNoDevice);
    }
    EXPECT_EQ(fnStopSoundCard(), 0);
    // Both failed or real openings must return well within five seconds rather than hang.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    EXPECT_EQ(fnGetTXCharsRemaining(), 0);
}

} // namespace
