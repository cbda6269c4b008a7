// tarvis-psk31: the program's PSK31 modem on recordings.
//   tarvis-psk31 decode [--freq HZ] [--afc] [--squelch N] FILE.wav   prints the decoded text
//   tarvis-psk31 encode [--freq HZ] FILE.wav TEXT                    writes TEXT as PSK31
#include "pskcore/Psk31Demodulator.h"
#include "pskcore/Psk31Modulator.h"
#include "pskcore/WavFile.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tarvis::pskcore;

// Both engines run at this rate, the WAV written by encode gets it, and it bounds --freq to 100
// through kSampleRate / 2 - 100, which is 3900 Hz.
constexpr int kSampleRate = 8000;
// As the program asks of the engine: AFC pulls up to 50 Hz, without it the receiver follows a
// signal within 10 Hz of the frequency.
constexpr double kAfcLimitHz = 50.0;
// Passed to SetFrequency as its capture range, which is how far the receiver follows a signal when
// AFC is off.
constexpr double kCaptureHz = 10.0;

// Prints both command forms to standard error and returns 2, the exit status of every command-line
// mistake, so callers can write `return Usage();`.
int Usage() {
    std::cerr << "usage: tarvis-psk31 decode [--freq HZ] [--afc] [--squelch N] FILE.wav\n"
                 "       tarvis-psk31 encode [--freq HZ] FILE.wav TEXT\n";
    return 2;
}

// Accepts only a whole integer in [low, high]: "50" with 0..99 gives 50, while "100", "5x"
// (trailing text) and an empty, non-numeric or int-overflowing string (std::stoi throws) all give
// nullopt.
std::optional<int> Number(const std::string& text, int low, int high) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= low && value <= high) {
            return value;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The defaults are 1000 Hz with AFC off and squelch 0, which lets every character through. `rest`
// keeps the positional arguments in order: the file, then the text for encode.
struct Options {
    int frequency = 1000;
    bool afc = false;
    int squelch = 0;
    std::vector<std::string> rest;
};

// Starts at argv[2] because argv[1] is the command, and options may come between the positional
// arguments. --afc and --squelch count only when decoding, so encode reports them as unknown. An
// option that needs a value but comes last also falls through to "unknown option". "--" and
// single-dash words are kept as positional.
bool Parse(int argc, char** argv, bool decoding, Options& o) {
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--freq" && i + 1 < argc) {
            // The ++i consumes the value, so the loop does not also take it as a positional
            // argument.
            const auto f = Number(argv[++i], 100, kSampleRate / 2 - 100);
            if (!f) {
                std::cerr << "tarvis-psk31: --freq takes a frequency from 100 to 3900 Hz\n";
                return false;
            }
            o.frequency = *f;
        } else if (decoding && arg == "--afc") {
            o.afc = true;
        } else if (decoding && arg == "--squelch" && i + 1 < argc) {
            const auto s = Number(argv[++i], 0, 99);
            if (!s) {
                std::cerr << "tarvis-psk31: --squelch takes a threshold from 0 to 99\n";
                return false;
            }
            o.squelch = *s;
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::cerr << "tarvis-psk31: unknown option " << arg << "\n";
            return false;
        } else {
            o.rest.push_back(arg);
        }
    }
    return true;
}

// Needs exactly one positional argument. Exits 0 on success, 1 when the file cannot be read or
// standard output fails, and 2 on a usage error.
int Decode(const Options& o) {
    if (o.rest.size() != 1) {
        return Usage();
    }
    WavAudio audio;
    std::string error;
    if (!ReadWav(o.rest[0], audio, error)) {
        std::cerr << "tarvis-psk31: " << error << "\n";
        return 1;
    }
    Psk31Demodulator receiver(kSampleRate);
    // The frequency is set first, since SetFrequency starts tracking afresh.
    receiver.SetFrequency(o.frequency, kCaptureHz);
    receiver.SetAfcLimit(o.afc ? kAfcLimitHz : 0.0);
    receiver.SetSquelch(o.squelch);
    std::string text;
    receiver.Process(audio.samples.data(), audio.samples.size(),
                     [&text](std::uint8_t c) { text.push_back(static_cast<char>(c)); });
    // The sequence detector releases a character only kDelay symbols after it ends, so the last
    // characters of the recording come out only through Finish.
    receiver.Finish([&text](std::uint8_t c) { text.push_back(static_cast<char>(c)); });
    std::cout << text;
    // Adds a closing newline only to non-empty text that lacks one; empty output prints nothing.
    if (!text.empty() && text.back() != '\n') {
        std::cout << '\n';
    }
    return std::cout.good() ? 0 : 1;
}

// Needs the file, then the text. Each 256-sample block is appended whole until Transmitting turns
// false, so the recording's length is a multiple of 256 samples.
int Encode(const Options& o) {
    if (o.rest.size() != 2) {
        return Usage();
    }
    Psk31Modulator transmitter(kSampleRate);
    transmitter.SetFrequency(o.frequency);
    transmitter.Start();
    transmitter.Queue(o.rest[1]);
    transmitter.Finish();
    WavAudio audio;
    audio.sampleRate = kSampleRate;
    float block[256];
    while (transmitter.Transmitting()) {
        transmitter.Produce(block, std::size(block));
        audio.samples.insert(audio.samples.end(), std::begin(block), std::end(block));
    }
    std::string error;
    if (!WriteWav(o.rest[0], audio, error)) {
        std::cerr << "tarvis-psk31: " << error << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    const bool decoding = command == "decode";
    if (!decoding && command != "encode") {
        return Usage();
    }
    Options options;
    // Parse has already printed the reason; the status matches Usage.
    if (!Parse(argc, argv, decoding, options)) {
        return 2;
    }
    return decoding ? Decode(options) : Encode(options);
}
