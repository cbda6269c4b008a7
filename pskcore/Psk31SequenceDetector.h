#pragma once
// Decides the most likely run of characters from soft symbol values (Viterbi), rather than one
// bit at a time. It knows three things a bit-by-bit detector ignores: a zero bit is a phase
// reversal, so the two phases rather than the bits are what is decided (the sign of the
// carrier drops out); the matched filter leaves a sixth of each symbol in its two neighbours;
// and the alphabet's rule, under which a character is one of the codes, never holds two zero
// bits in a row and ends with two zeros. A noise hit that would break that rule is then put
// right by the path that keeps it. Whatever breaks the rule all the same (a steady carrier,
// the tail of a transmission, a character begun before reception started) is allowed at a
// cost, up to the next two zeros.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarvis::pskcore {

class Psk31SequenceDetector {
public:
    // How many symbols a decision waits for the path to settle: about two characters.
    static constexpr int kDelay = 16;

    Psk31SequenceDetector();

    // Forgets the past: the next symbols start a fresh path.
    void Reset();

    // Takes the next symbol: `value` is its in-phase part against the carrier in units of the
    // signal's amplitude (near +1 or -1), `weight` the signal-to-noise power ratio of that
    // value (how far to trust it; 0 while there is no carrier to measure against). `kept` is
    // what the symbol tells without a carrier: half the log-likelihood ratio of a kept phase
    // against a reversal. `open` says whether a character ending on this symbol may be given
    // out: a character is given out only if it was open on every symbol of the character
    // (its bits and the gap after it).
    // `onCharacter` receives each character once it is decided, kDelay symbols on.
    void Push(float value, float weight, float kept, bool open,
              const std::function<void(std::uint8_t)>& onCharacter);

    // The symbols have ended (the end of a recording): decides the characters still waiting,
    // on the best path that ends between characters, and starts afresh.
    void Flush(const std::function<void(std::uint8_t)>& onCharacter);

private:
    struct Automaton;
    // Gives out the character, if any, that the step into `state` from `before` completes,
    // `age` symbols ago, when the squelch was open on all of it.
    void GiveOut(std::uint16_t before, std::uint16_t state, int age,
                 const std::function<void(std::uint8_t)>& onCharacter) const;
    static const Automaton& Rules();

    const Automaton& rules_;
    std::vector<float> metric_; // per state: automaton state * 2 + phase (0: +1, 1: -1)
    std::vector<float> next_;
    // Per symbol (a ring of kDelay + 1 columns): each state's predecessor.
    std::vector<std::uint16_t> from_;
    // Whether characters could go out on the last 64 symbols, the newest in the lowest bit.
    std::uint64_t open_ = 0;
    std::size_t column_ = 0; // the column the next symbol writes
    std::size_t filled_ = 0; // columns written since the reset, up to kDelay + 1
};

} // namespace tarvis::pskcore
