#include "pskcore/Psk31SequenceDetector.h"

#include "pskcore/Varicode.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace tarvis::pskcore {

namespace {

// What breaking the alphabet's rule costs, as the log of its likelihood: rare enough that a
// few symbols of noise are better explained otherwise, common enough that a steady carrier
// or a character cut off at the start is still taken for what it is.
constexpr float kRuleBreakCost = 12.0f;
// Each character costs a trifle, so that where nothing tells paths apart (silence) the one
// without characters wins.
constexpr float kCharacterCost = 0.01f;
// The matched filter passes this share of a symbol into each neighbour.
constexpr float kNeighbourShare = 1.0f / 6.0f;

// The longest character with the gap after it fits in the record of open symbols.
static_assert(Psk31SequenceDetector::kDelay + 12 + 2 <= 64);

constexpr std::uint16_t kIdle = 0;       // between characters (after two zeros, or idling)
constexpr std::uint16_t kBroken = 1;     // outside the rule, last bit a one
constexpr std::uint16_t kBrokenZero = 2; // outside the rule, last bit a zero

} // namespace

// The alphabet's rule as a state machine over bits: a state is what has been heard of the
// current character (with its closing zeros) so far.
struct Psk31SequenceDetector::Automaton {
    std::vector<std::array<std::uint16_t, 2>> next;     // per state and bit
    std::vector<std::array<std::int16_t, 2>> character; // the character a step completes, or -1
    std::vector<std::array<float, 2>> cost;

    Automaton() {
        std::map<std::string, int> completes; // a code with its two zeros, to its character
        std::map<std::string, std::uint16_t> index;
        std::vector<std::string> names = {"", "", ""}; // idle, broken, broken-zero
        for (int c = 0; c < 256; ++c) {
            const std::string full = std::string(VaricodeOf(static_cast<std::uint8_t>(c))) + "00";
            completes[full] = c;
            for (std::size_t n = 1; n < full.size(); ++n) {
                const std::string prefix = full.substr(0, n);
                if (index.emplace(prefix, static_cast<std::uint16_t>(names.size())).second) {
                    names.push_back(prefix);
                }
            }
        }
        const std::size_t states = names.size();
        next.resize(states);
        character.assign(states, {-1, -1});
        cost.assign(states, {0.0f, 0.0f});
        next[kIdle] = {kIdle, index.at("1")};
        next[kBroken] = {kBrokenZero, kBroken};
        next[kBrokenZero] = {kIdle, kBroken};
        for (std::size_t s = 3; s < states; ++s) {
            for (int bit = 0; bit < 2; ++bit) {
                const std::string heard = names[s] + (bit == 1 ? '1' : '0');
                if (const auto done = completes.find(heard); done != completes.end()) {
                    next[s][bit] = kIdle;
                    character[s][bit] = static_cast<std::int16_t>(done->second);
                    cost[s][bit] = kCharacterCost;
                } else if (const auto on = index.find(heard); on != index.end()) {
                    next[s][bit] = on->second;
                } else {
                    next[s][bit] = heard.ends_with("00") ? kIdle : bit == 0 ? kBrokenZero : kBroken;
                    cost[s][bit] = kRuleBreakCost;
                }
            }
        }
    }
};

const Psk31SequenceDetector::Automaton& Psk31SequenceDetector::Rules() {
    static const Automaton rules;
    return rules;
}

Psk31SequenceDetector::Psk31SequenceDetector()
    : rules_(Rules()), metric_(2 * rules_.next.size()), next_(metric_.size()),
      from_((kDelay + 1) * metric_.size()) {
    Reset();
}

void Psk31SequenceDetector::Reset() {
    // Reception may begin anywhere; inside a character only at the cost of a broken rule.
    for (std::size_t i = 0; i < metric_.size(); ++i) {
        const std::size_t s = i / 2;
        metric_[i] = s == kIdle || s == kBroken || s == kBrokenZero ? 0.0f : -kRuleBreakCost;
    }
    filled_ = 0;
    column_ = 0;
    open_ = 0;
}

void Psk31SequenceDetector::Push(float value, float weight, float kept, bool open,
                                 const std::function<void(std::uint8_t)>& onCharacter) {
    const std::size_t states = metric_.size();
    std::fill(next_.begin(), next_.end(), -std::numeric_limits<float>::infinity());
    std::uint16_t* from = &from_[column_ * states];
    // The symbol's own part of the likelihood for each phase, and for a reversal (zero bit)
    // and a kept phase (one bit) its neighbour's part and what the change itself tells.
    const float phaseGain[2] = {weight * value, -weight * value};
    const float change[2] = {weight * kNeighbourShare - kept, -weight * kNeighbourShare + kept};
    for (std::size_t i = 0; i < states; ++i) {
        const float m = metric_[i];
        if (m == -std::numeric_limits<float>::infinity()) {
            continue;
        }
        const std::size_t s = i / 2;
        const std::size_t phase = i % 2;
        for (std::size_t to = 0; to < 2; ++to) {
            const int bit = to == phase ? 1 : 0;
            const std::size_t j = 2 * rules_.next[s][bit] + to;
            const float candidate = m + phaseGain[to] + change[bit] - rules_.cost[s][bit];
            if (candidate > next_[j]) {
                next_[j] = candidate;
                from[j] = static_cast<std::uint16_t>(i);
            }
        }
    }
    const auto best = std::max_element(next_.begin(), next_.end());
    const float top = *best;
    for (std::size_t i = 0; i < states; ++i) {
        metric_[i] = next_[i] - top;
    }
    open_ = (open_ << 1) | (open ? 1u : 0u);

    const std::size_t columns = kDelay + 1;
    if (filled_ < columns) {
        ++filled_;
    }
    if (filled_ == columns) {
        // Follow the best path back to the symbol kDelay ago and give out the character that
        // ended on it, if any.
        auto state = static_cast<std::uint16_t>(best - next_.begin());
        std::size_t column = column_;
        for (int k = 0; k < kDelay; ++k) {
            state = from_[column * states + state];
            column = (column + columns - 1) % columns;
        }
        GiveOut(from_[column * states + state], state, kDelay, onCharacter);
    }
    column_ = (column_ + 1) % columns;
}

void Psk31SequenceDetector::GiveOut(std::uint16_t before, std::uint16_t state, int age,
                                    const std::function<void(std::uint8_t)>& onCharacter) const {
    const int bit = before % 2 == state % 2 ? 1 : 0;
    const int character = rules_.character[before / 2][bit];
    if (character < 0) {
        return;
    }
    const std::size_t span = VaricodeOf(static_cast<std::uint8_t>(character)).size() + 2;
    const std::uint64_t needed = ((std::uint64_t{1} << span) - 1) << age;
    if ((open_ & needed) == needed) {
        onCharacter(static_cast<std::uint8_t>(character));
    }
}

void Psk31SequenceDetector::Flush(const std::function<void(std::uint8_t)>& onCharacter) {
    const std::size_t states = metric_.size();
    const std::size_t columns = kDelay + 1;
    if (filled_ > 0) {
        // A transmission ends after a whole character: the best state between characters.
        std::size_t best = 2 * kIdle;
        if (metric_[2 * kIdle + 1] > metric_[best]) {
            best = 2 * kIdle + 1;
        }
        if (metric_[best] == -std::numeric_limits<float>::infinity()) {
            best = static_cast<std::size_t>(std::max_element(metric_.begin(), metric_.end()) -
                                            metric_.begin());
        }
        // The steps not yet decided: the last kDelay, or all there are.
        const std::size_t waiting = filled_ == columns ? kDelay : filled_;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> steps; // (before, state), newest first
        auto state = static_cast<std::uint16_t>(best);
        std::size_t column = (column_ + columns - 1) % columns;
        for (std::size_t k = 0; k < waiting; ++k) {
            const std::uint16_t before = from_[column * states + state];
            steps.emplace_back(before, state);
            state = before;
            column = (column + columns - 1) % columns;
        }
        for (std::size_t k = steps.size(); k-- > 0;) {
            GiveOut(steps[k].first, steps[k].second, static_cast<int>(k), onCharacter);
        }
    }
    Reset();
}

} // namespace tarvis::pskcore
