#include "pskcore/Psk31Demodulator.h"

#include "pskcore/Psk31Modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvis::pskcore {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kSamplesPerSymbol = 16; // after decimation
// The decimating low-pass: flat over any signal the loops may pull in, and down by more than
// 70 dB where noise would fold back onto the signal at the lower rate.
constexpr int kDecimationTaps = 144;
constexpr double kDecimationCutoffHz = 240.0;
constexpr int kMatchedTaps = 2 * kSamplesPerSymbol - 1;
// A quarter of the matched filter's length: wide enough to see a signal far off the receive
// frequency for the frequency discriminator.
constexpr int kWideTaps = kSamplesPerSymbol / 2;
constexpr std::size_t kHistory = 64; // matched-filter samples kept for interpolation
// The swell of the matched filter's power at the symbol rate is averaged over eight symbols.
constexpr float kTimingLineWeight = 1.0f / (8 * kSamplesPerSymbol);
// How far a symbol's timing error moves the next instant, in samples, once the carrier is held.
constexpr double kTimingGain = 0.3;
// The phase loop holds the carrier from this measure of lock up, and has lost it below that.
constexpr float kLockOn = 0.35f;
constexpr float kLockOff = 0.2f;
constexpr int kSettlingSymbols = 24;
// How far a symbol moves toward where the power swells while settling, as a share.
constexpr double kSettlingTimingGain = 0.3;
// Symbols after lock during which nothing goes out yet: the loop may have caught noise.
constexpr int kQuietAfterLock = 3;
// The most the discriminator moves the frequency at a time once the loop holds the carrier.
constexpr double kTrimHz = 1.0;
constexpr int kDiscriminatorSymbols = 8;
// The carrier is searched for in the last second of decimated audio: its square holds a line
// at twice the carrier's offset, found to a fraction of a hertz in a 512-point spectrum.
constexpr std::size_t kSearchLength = 512;
// How far the line must stand above the average of the band searched to be taken.
constexpr float kSearchSignificance = 8.0f;
// A carrier found nearer than this to where the loop is is left to the loop.
constexpr double kSearchMoveHz = 0.3;
// Farther than this from where the loop is, a carrier is one the loop cannot pull in itself.
constexpr double kSearchJumpHz = 3.0;
constexpr int kSearchSymbols = 4; // how often it is searched for
// The search looks at the band the carrier may be in (with the signal's own width), through a
// low-pass flat over it: a skewed band would tilt the lines of the squared signal, and a
// wider one would let more noise into it.
constexpr int kSearchTaps = 48;
constexpr double kSearchMarginHz = 45.0;
// Decimated samples kept for the matched filter and the search filter.
constexpr std::size_t kDecimatedKept = kSearchTaps;
// The input's power is averaged over about a second.
constexpr float kInputPowerWeight = 1.0f / 8000.0f;
// Below this share of the input's power nothing on the frequency is a signal, however clean
// its phases look (the far skirt of a strong signal elsewhere, or digital silence). A PSK31
// signal far below the noise still has several per cent.
constexpr float kLeastSignalShare = 1e-4f;
// The signal's amplitude and the noise are averaged over about fifty symbols.
constexpr float kLevelWeight = 1.0f / 50.0f;
// A symbol is never trusted beyond this signal-to-noise ratio (a clean signal).
constexpr float kMostWeight = 1000.0f;

std::vector<float> LowPass(int taps, double cutoff) {
    std::vector<float> h(taps);
    double sum = 0.0;
    const double middle = (taps - 1) / 2.0;
    for (int k = 0; k < taps; ++k) {
        const double t = k - middle;
        const double sinc = t == 0.0 ? 2.0 * cutoff : std::sin(2.0 * kPi * cutoff * t) / (kPi * t);
        const double x = 2.0 * kPi * k / (taps - 1);
        const double blackman = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
        h[k] = static_cast<float>(sinc * blackman);
        sum += h[k];
    }
    for (float& v : h) {
        v = static_cast<float>(v / sum);
    }
    return h;
}

// A raised-cosine pulse of `taps` samples (zero just outside both ends), summing to one.
std::vector<float> RaisedCosine(int taps) {
    std::vector<float> h(taps);
    double sum = 0.0;
    for (int k = 0; k < taps; ++k) {
        h[k] = static_cast<float>(0.5 * (1.0 - std::cos(2.0 * kPi * (k + 1) / (taps + 1))));
        sum += h[k];
    }
    for (float& v : h) {
        v = static_cast<float>(v / sum);
    }
    return h;
}

Psk31Demodulator::Complex Dot(const Psk31Demodulator::Complex* x, const std::vector<float>& h) {
    float re = 0.0f;
    float im = 0.0f;
    for (std::size_t k = 0; k < h.size(); ++k) {
        re += x[k].real() * h[k];
        im += x[k].imag() * h[k];
    }
    return {re, im};
}

double Wrap(double phase) {
    return std::remainder(phase, 2.0 * kPi);
}

// In-place radix-2 transform; the length is a power of two.
void Transform(std::vector<Psk31Demodulator::Complex>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(x[i], x[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const auto turn = std::polar(1.0f, static_cast<float>(-2.0 * kPi / length));
        for (std::size_t start = 0; start < n; start += length) {
            Psk31Demodulator::Complex w(1.0f, 0.0f);
            for (std::size_t k = 0; k < length / 2; ++k) {
                const auto a = x[start + k];
                const auto b = x[start + k + length / 2] * w;
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
                w *= turn;
            }
        }
    }
}

} // namespace

Psk31Demodulator::Psk31Demodulator(int sampleRate)
    : sampleRate_(sampleRate),
      decimation_(static_cast<int>(std::lround(sampleRate / kPsk31SymbolRate)) / kSamplesPerSymbol),
      decimationTaps_(LowPass(kDecimationTaps, kDecimationCutoffHz / sampleRate)),
      mixed_(2 * kDecimationTaps), matchedTaps_(RaisedCosine(kMatchedTaps)),
      decimated_(2 * kDecimatedKept), wideTaps_(RaisedCosine(kWideTaps)), matched_(kHistory),
      recent_(kSearchLength), spectrum_(kSearchLength) {
    for (int n = 0; n < kSamplesPerSymbol; ++n) {
        symbolTurn_[static_cast<std::size_t>(n)] =
            std::polar(1.0f, static_cast<float>(-2.0 * kPi * n / kSamplesPerSymbol));
    }
    SetFrequency(frequency_, captureHz_);
}

void Psk31Demodulator::SetFrequency(double hertz, double captureHz) {
    frequency_ = hertz;
    captureHz_ = captureHz;
    SearchFilter();
    offsetHz_ = 0.0;
    carrierStep_ = 0.0;
    quality_ = 0.0f;
    phaseLock_ = 0.0f;
    locked_ = false;
    discriminator_ = {};
    discriminatorSymbol_ = {};
    discriminatorSymbols_ = 0;
    searchPhase_ = 0.0;
    recentCount_ = 0;
    detector_.Reset();
}

void Psk31Demodulator::SetAfcLimit(double hertz) {
    afcLimitHz_ = hertz;
    SearchFilter();
    offsetHz_ = std::clamp(offsetHz_, -PullLimit(), PullLimit());
}

void Psk31Demodulator::SearchFilter() {
    const double rate = static_cast<double>(sampleRate_) / decimation_;
    searchTaps_ = LowPass(kSearchTaps, std::min((PullLimit() + kSearchMarginHz) / rate, 0.45));
}

double Psk31Demodulator::PullLimit() const {
    return afcLimitHz_ > 0.0 ? std::max(afcLimitHz_, captureHz_) : captureHz_;
}

int Psk31Demodulator::Quality() const {
    return static_cast<int>(std::lround(std::clamp(quality_, 0.0f, 1.0f) * 100.0f));
}

double Psk31Demodulator::TrackedFrequency() const {
    return frequency_ + offsetHz_ + carrierStep_ * kPsk31SymbolRate / (2.0 * kPi);
}

void Psk31Demodulator::Process(const float* samples, std::size_t count,
                               const std::function<void(std::uint8_t)>& onCharacter) {
    const std::size_t taps = decimationTaps_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const float x = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        inputPower_ += (x * x - inputPower_) * kInputPowerWeight;
        const Complex mixed(static_cast<float>(x * std::cos(ncoPhase_)),
                            static_cast<float>(-x * std::sin(ncoPhase_)));
        ncoPhase_ = Wrap(ncoPhase_ + 2.0 * kPi * (frequency_ + offsetHz_) / sampleRate_);
        mixed_[mixedPos_] = mixed;
        mixed_[mixedPos_ + taps] = mixed;
        mixedPos_ = (mixedPos_ + 1) % taps;
        if (++decimationCount_ >= decimation_) {
            decimationCount_ = 0;
            Decimated(Dot(&mixed_[mixedPos_], decimationTaps_), onCharacter);
        }
    }
}

void Psk31Demodulator::Finish(const std::function<void(std::uint8_t)>& onCharacter) {
    // Two symbols of silence bring the last symbols through the filters.
    const std::vector<float> silence(static_cast<std::size_t>(2.0 * sampleRate_ / kPsk31SymbolRate),
                                     0.0f);
    Process(silence.data(), silence.size(), onCharacter);
    detector_.Flush(onCharacter);
}

void Psk31Demodulator::Decimated(Complex u, const std::function<void(std::uint8_t)>& onCharacter) {
    const std::size_t taps = kDecimatedKept;
    decimated_[decimatedPos_] = u;
    decimated_[decimatedPos_ + taps] = u;
    decimatedPos_ = (decimatedPos_ + 1) % taps;
    const Complex* recent = &decimated_[decimatedPos_]; // oldest first, `taps` values

    // Frequency discriminator: squaring removes the BPSK modulation and leaves a tone at twice
    // the carrier offset, whose phase step from sample to sample is measured.
    const Complex wide = Dot(recent + taps - wideTaps_.size(), wideTaps_);
    const Complex square = wide * wide;
    discriminatorSymbol_ += square * std::conj(previousSquare_);
    previousSquare_ = square;

    // The signal is kept as heard at the receive frequency itself (the offset
    // found so far put back), for the search for the carrier.
    recent_[recentCount_ % kSearchLength] = Dot(recent + taps - searchTaps_.size(), searchTaps_) *
                                            std::polar(1.0f, static_cast<float>(searchPhase_));
    ++recentCount_;
    searchPhase_ =
        Wrap(searchPhase_ + 2.0 * kPi * offsetHz_ * decimation_ / static_cast<double>(sampleRate_));

    const Complex matched = Dot(recent + taps - matchedTaps_.size(), matchedTaps_);
    matched_[static_cast<std::size_t>(matchedCount_) % kHistory] = matched;
    // The matched filter's power swells at every symbol instant and sinks between: its
    // component at the symbol rate points at the instants, whatever the carrier does.
    timingLine_ = timingLine_ * (1.0f - kTimingLineWeight) +
                  std::norm(matched) *
                      symbolTurn_[static_cast<std::size_t>(matchedCount_) % kSamplesPerSymbol];
    ++matchedCount_;
    while (nextSymbol_ + 1.0 < static_cast<double>(matchedCount_)) {
        const Complex y = MatchedAt(nextSymbol_);
        const Complex mid = MatchedAt(nextSymbol_ - kSamplesPerSymbol / 2.0);
        Symbol(y, mid, onCharacter);
    }
}

Psk31Demodulator::Complex Psk31Demodulator::MatchedAt(double position) const {
    const double floor = std::floor(position);
    const auto index = static_cast<std::int64_t>(floor);
    if (index < 0 || index + 1 >= matchedCount_ ||
        matchedCount_ - index > static_cast<std::int64_t>(kHistory)) {
        return {};
    }
    const auto frac = static_cast<float>(position - floor);
    const Complex a = matched_[static_cast<std::size_t>(index) % kHistory];
    const Complex b = matched_[static_cast<std::size_t>(index + 1) % kHistory];
    return a + (b - a) * frac;
}

void Psk31Demodulator::Symbol(Complex y, Complex mid,
                              const std::function<void(std::uint8_t)>& onCharacter) {
    // The loop is taken to hold the carrier once the phases keep well to the two of BPSK,
    // and to have lost it when they no longer do: the gap between keeps noise, which the loop
    // follows a little, from passing for a carrier.
    if (phaseLock_ > kLockOn) {
        locked_ = true;
    } else if (phaseLock_ < kLockOff) {
        locked_ = false;
    }
    const bool locked = locked_;
    lockedSymbols_ = locked ? lockedSymbols_ + 1 : 0;
    if (!locked) {
        searchSignificance_ = 0.0f; // any carrier found is taken
    }
    // Just after lock the loops keep their quick acquiring gains a while, to settle what is
    // left of the timing and frequency found before.
    const bool tracking = locked && lockedSymbols_ > kSettlingSymbols;
    power_ += (std::norm(y) - power_) * 0.05f;
    // Normalised by the power at the three instants, which on reversals is the same wherever
    // they fall: the loop then moves as fast from far off as from near.
    const float power =
        std::max(0.5f * (std::norm(y) + std::norm(previousSymbol_)) + std::norm(mid), 1e-20f);

    // Symbol timing (Gardner): the sample halfway between two symbols of opposite sign is
    // zero when the timing is right, and leans toward the later symbol when it is late.
    const float timingError =
        std::clamp((std::conj(mid) * (previousSymbol_ - y)).real() / power, -1.0f, 1.0f);
    if (tracking || std::norm(timingLine_) <= 0.0f) {
        nextSymbol_ += kSamplesPerSymbol + kTimingGain * timingError;
    } else {
        // Until the carrier is held, straight to where the power swells; then toward it.
        const double instant = -std::arg(timingLine_) * kSamplesPerSymbol / (2.0 * kPi);
        nextSymbol_ +=
            kSamplesPerSymbol +
            (locked ? kSettlingTimingGain : 1.0) *
                std::remainder(instant - nextSymbol_, static_cast<double>(kSamplesPerSymbol));
    }
    const Complex previous = previousSymbol_;
    previousSymbol_ = y;

    // Carrier phase: decide which of the two phases the symbol holds and turn the carrier
    // estimate toward it.
    const Complex z = y * std::polar(1.0f, static_cast<float>(-carrierPhase_));
    const int decision = z.real() >= 0.0f ? 1 : -1;
    const float phaseError =
        std::norm(z) > 0.0f ? std::atan2(z.imag() * decision, z.real() * decision) : 0.0f;
    const double gain = tracking ? 0.12 : 0.25;
    // A second-order loop: it learns the frequency left over from the search and the
    // discriminator below.
    carrierStep_ = std::clamp(carrierStep_ + gain * gain * 0.5 * phaseError, -kPi / 4, kPi / 4);
    carrierPhase_ = Wrap(carrierPhase_ + carrierStep_ + gain * phaseError);

    // How well the phase loop holds the carrier: cos(2 x phase error) is 1 on a clean BPSK
    // symbol and averages 0 on noise.
    const float coherent =
        std::norm(z) > 0.0f ? (z.real() * z.real() - z.imag() * z.imag()) / std::norm(z) : 0.0f;
    phaseLock_ += (coherent - phaseLock_) / 10.0f;
    // The signal quality needs no carrier: the phase step from one symbol to the next is 0 or
    // 180 degrees on a clean signal, anything on noise.
    const Complex step = y * std::conj(previous);
    const float differential =
        std::norm(step) > 0.0f
            ? (step.real() * step.real() - step.imag() * step.imag()) / std::norm(step)
            : 0.0f;
    const bool present = power_ > kLeastSignalShare * inputPower_ && power_ > 0.0f;
    quality_ += ((present ? differential : 0.0f) - quality_) / 10.0f;

    // Frequency pull from the discriminator, summed a few symbols at a time into an average
    // in which each block weighs by its power, so a signal outweighs the noise heard before
    // it. It only trims, once the phase loop has settled on the carrier (the loop then keeps
    // its own share, so the carrier phase is not lost).
    if (++discriminatorSymbols_ >= kDiscriminatorSymbols) {
        discriminator_ = discriminator_ * 0.5f + discriminatorSymbol_;
        discriminatorSymbol_ = {};
        discriminatorSymbols_ = 0;
        if (tracking && std::norm(discriminator_) > 0.0f) {
            const double rate = static_cast<double>(sampleRate_) / decimation_;
            // Only trims: a carrier far off is the search's to find.
            const double errorHz =
                std::clamp(std::arg(discriminator_) * rate / (4.0 * kPi), -kTrimHz, kTrimHz);
            const double before = offsetHz_;
            offsetHz_ = std::clamp(offsetHz_ + 0.3 * errorHz, -PullLimit(), PullLimit());
            const double moved = offsetHz_ - before;
            // What the average has measured is now that much nearer, and the phase loop keeps
            // its own share of the frequency.
            discriminator_ *= std::polar(1.0f, static_cast<float>(-4.0 * kPi * moved / rate));
            carrierStep_ -= 2.0 * kPi * moved / kPsk31SymbolRate;
        }
    }
    // Until the phase loop holds a carrier and has settled on it, look for one in the last
    // second.
    if (!tracking && discriminatorSymbols_ % kSearchSymbols == 0) {
        Search();
    }

    // The symbol's strength and the noise on it, for weighing it in the sequence detector:
    // against the carrier the quadrature part is noise alone, and the in-phase part is the
    // decided phase plus a sixth of each neighbour's (regressed one symbol late, once the
    // next neighbour is known).
    const float decided = static_cast<float>(decision);
    const float shape = previousDecided_ + (beforeDecided_ + decided) / 6.0f;
    amplitudeSum_ += (previousInPhase_ * shape - amplitudeSum_) * kLevelWeight;
    shapeSum_ += (shape * shape - shapeSum_) * kLevelWeight;
    noise_ += (z.imag() * z.imag() - noise_) * kLevelWeight;
    beforeDecided_ = previousDecided_;
    previousDecided_ = decided;
    previousInPhase_ = z.real();
    const float amplitude = shapeSum_ > 0.0f ? std::max(amplitudeSum_ / shapeSum_, 0.0f) : 0.0f;
    const float value = amplitude > 0.0f ? z.real() / amplitude : 0.0f;
    // Until the phase loop holds the carrier the in-phase part tells nothing, and the change
    // of phase from the last symbol is all there is to go by.
    const float weight =
        locked && noise_ > 0.0f ? std::min(amplitude * amplitude / noise_, kMostWeight) : 0.0f;
    const float kept = !locked && noise_ > 0.0f
                           ? std::clamp(step.real() / noise_, -kMostWeight, kMostWeight)
                           : 0.0f;
    // Characters are given out only while a carrier is held: before, what the changes of phase
    // spell is as likely noise, or a signal off the frequency.
    const bool open =
        locked && lockedSymbols_ > kQuietAfterLock && (squelch_ <= 0 || Quality() > squelch_);
    detector_.Push(value, weight, kept, open, onCharacter);
}

void Psk31Demodulator::Search() {
    // From a quarter of a second on; what has not been heard yet counts as silence.
    if (recentCount_ < kSearchLength / 4) {
        return;
    }
    const std::size_t heard = std::min(recentCount_, kSearchLength);
    const std::size_t first = recentCount_ - heard;
    std::fill(spectrum_.begin(), spectrum_.end(), Complex{});
    for (std::size_t n = 0; n < heard; ++n) {
        const Complex u = recent_[(first + n) % kSearchLength];
        spectrum_[n] = u * u;
    }
    Transform(spectrum_);
    const double rate = static_cast<double>(sampleRate_) / decimation_;
    const double binHz = rate / kSearchLength;
    // The squared signal's line lies at twice the offset.
    const auto reach = static_cast<int>(std::floor(2.0 * PullLimit() / binHz));
    auto powerAt = [this](int bin) {
        const auto n = static_cast<std::size_t>((bin + static_cast<int>(kSearchLength)) %
                                                static_cast<int>(kSearchLength));
        return std::norm(spectrum_[n]);
    };
    int peak = 0;
    float peakPower = -1.0f;
    double total = 0.0;
    for (int bin = -reach; bin <= reach; ++bin) {
        const float p = powerAt(bin);
        total += p;
        if (p > peakPower) {
            peakPower = p;
            peak = bin;
        }
    }
    const double average = total / (2 * reach + 1);
    if (peakPower <= 0.0f || peakPower < kSearchSignificance * average) {
        return;
    }
    // Between the bins either side, by the parabola through the three magnitudes.
    const double left = std::sqrt(powerAt(peak - 1));
    const double middle = std::sqrt(peakPower);
    const double right = std::sqrt(powerAt(peak + 1));
    const double curve = left - 2.0 * middle + right;
    const double shift = curve < 0.0 ? std::clamp(0.5 * (left - right) / curve, -0.5, 0.5) : 0.0;
    const double found = std::clamp((peak + shift) * binHz / 2.0, -PullLimit(), PullLimit());
    // A line that stands out more than the one the receiver was moved to is the better
    // measure (more of the signal is in the second searched); a far one is a new signal.
    const double away = std::abs(found - (TrackedFrequency() - frequency_));
    const float significance = peakPower / static_cast<float>(average);
    if (away <= kSearchMoveHz || (significance <= searchSignificance_ && away <= kSearchJumpHz)) {
        return;
    }
    searchSignificance_ = significance;
    offsetHz_ = found;
    carrierStep_ = 0.0;
    discriminator_ = {};
    if (away > kSearchJumpHz) {
        // What the loops have made of the signal so far was made off the frequency: lock is
        // judged afresh, and the symbol instants are found again from the signal as it now is.
        phaseLock_ = 0.0f;
        locked_ = false;
        timingLine_ = {};
    }
}

} // namespace tarvis::pskcore
