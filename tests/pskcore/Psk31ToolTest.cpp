// tarvis-psk31 as an operator runs it: encoding text to a recording, decoding recordings,
// and refusing files it cannot read with a message that says why.
#include "pskcore/WavFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace tarvis::pskcore;

// The status stays -1 when the command cannot be started or does not exit normally, so such a run
// fails every status check.
struct ToolRun {
    int status = -1;
    std::string out; // standard output and error together
};

// Runs the tool through the shell with standard error merged into standard output, reads until end
// of stream, then takes the exit code. The arguments are passed to the shell unquoted, so callers
// wrap text with spaces in single quotes to keep it as one argument.
ToolRun Tool(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string(TARVIS_PSK31_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    // fread returns 0 at end of stream or on error, which ends the loop either way.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    // A tool killed by a signal reports -1 here, the same as a pipe that never opened.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class Psk31ToolTest : public ::testing::Test {
protected:
    // The seed and test name in the directory keep concurrent runs and different tests from
    // sharing files; TearDown removes the whole directory.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("psk31tool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const std::string& name) { return (dir_ / name).string(); }
    // Binary mode writes the header bytes exactly, with no newline translation.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    fs::path dir_;
};

TEST_F(Psk31ToolTest, EncodeThenDecodeGivesTheText) {
    ASSERT_EQ(Tool("encode " + Path("a.wav") + " 'CQ CQ de K1ABC pse k'").status, 0);
    WavAudio audio;
    std::string error;
    ASSERT_TRUE(ReadWav(Path("a.wav"), audio, error)) << error;
    EXPECT_EQ(audio.sampleRate, 8000);
    const ToolRun decoded = Tool("decode " + Path("a.wav"));
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out, "CQ CQ de K1ABC pse k\n");
    // A recording that stops with the text (without the closing carrier, 33 symbols of 256
    // samples) still gives its last character.
    audio.samples.resize(audio.samples.size() - 33 * 256);
    ASSERT_TRUE(WriteWav(Path("cut.wav"), audio, error)) << error;
    EXPECT_EQ(Tool("decode " + Path("cut.wav")).out, "CQ CQ de K1ABC pse k\n");

    // Another frequency: found there, not at the default.
    ASSERT_EQ(Tool("encode --freq 1800 " + Path("b.wav") + " hello").status, 0);
    EXPECT_EQ(Tool("decode --freq 1800 --afc --squelch 50 " + Path("b.wav")).out, "hello\n");
    // At the default frequency the 1800 Hz signal gives no text that passes a squelch of 50.
    EXPECT_EQ(Tool("decode --squelch 50 " + Path("b.wav")).out, "");
}

TEST_F(Psk31ToolTest, UnreadableFilesAndBadArgumentsGetAClearMessage) {
    // Builds a 44-byte RIFF header with a 16-byte fmt chunk. Byte rate and block align come from
    // the other fields: 8000 Hz, mono, 16 bits gives 16000 bytes a second and 2 bytes a frame.
    auto header = [](int format, int channels, int rate, int bits, std::uint32_t dataBytes) {
        std::string h = "RIFF";
        // Appends the low n bytes of v, least significant byte first.
        auto le = [&h](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) {
                h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
            }
        };
        le(36 + dataBytes, 4);
        h += "WAVEfmt ";
        le(16, 4);
        le(format, 2);
        le(channels, 2);
        le(rate, 4);
        le(rate * channels * bits / 8, 4);
        le(channels * bits / 8, 2);
        le(bits, 2);
        h += "data";
        le(dataBytes, 4);
        return h;
    };
    Write("text.wav", "this is not audio at all");
    Write("rate.wav", header(1, 1, 44100, 16, 4) + std::string(4, '\0'));
    // The header claims 1000 data bytes but only 10 follow, so the reader must report truncation
    // rather than decode a short file.
    Write("cut.wav", header(1, 1, 8000, 16, 1000) + std::string(10, '\0'));
    // Format tag 2 with 4-bit samples is neither integer PCM nor float, the two encodings the
    // write helper in the last test builds.
    Write("adpcm.wav", header(2, 1, 8000, 4, 4) + std::string(4, '\0'));
    Write("empty.wav", "");
    struct Case {
        std::string arguments;
        std::string message;
        // In these cases, files that cannot be read or written exit with 1 and bad command lines
        // exit with 2.
        int status;
    } cases[] = {
        {"decode " + Path("text.wav"), "not a WAV file", 1},
        {"decode " + Path("empty.wav"), "not a WAV file", 1},
        {"decode " + Path("rate.wav"), "44100 samples a second; PSK31 audio must be 8000", 1},
        {"decode " + Path("cut.wav"), "truncated", 1},
        {"decode " + Path("adpcm.wav"), "unsupported WAV encoding", 1},
        {"decode " + Path("missing.wav"), "cannot be opened", 1},
        {"decode --freq 5000 " + Path("text.wav"), "--freq takes a frequency", 2},
        {"decode --squelch 150 " + Path("text.wav"), "--squelch takes a threshold", 2},
        {"decode --bogus " + Path("text.wav"), "unknown option --bogus", 2},
        {"encode " + Path("x.wav"), "usage:", 2},
        {"transmit", "usage:", 2},
        {"encode " + Path("no/such/dir/x.wav") + " hi", "cannot be written", 1},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << ": " << run.out;
    }
}

TEST_F(Psk31ToolTest, StereoEightBitAndFloatRecordingsAreConverted) {
    // The same transmission in three other encodings decodes the same.
    ASSERT_EQ(Tool("encode " + Path("a.wav") + " 'tnx fer call'").status, 0);
    WavAudio audio;
    std::string error;
    ASSERT_TRUE(ReadWav(Path("a.wav"), audio, error));
    // Re-encodes the decoded samples, writing each sample once per channel. Format 3 copies the
    // float's bits and emits them low byte first, so the file is little-endian on any host. Other
    // formats become unsigned 8-bit: 0.5 becomes 63 + 128 = 191.
    auto write = [&](const std::string& name, int format, int channels, int bits) {
        std::string data;
        for (const float s : audio.samples) {
            for (int c = 0; c < channels; ++c) {
                if (format == 3) {
                    std::uint32_t v;
                    std::memcpy(&v, &s, 4);
                    for (int i = 0; i < 4; ++i) {
                        data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
                    }
                } else {
                    // The result stays within 0..255 only while samples lie within -1..1.
                    data.push_back(static_cast<char>(static_cast<int>(s * 127.0f) + 128));
                }
            }
        }
        std::string h = "RIFF";
        auto le = [&h](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) {
                h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
            }
        };
        le(static_cast<std::uint32_t>(36 + data.size()), 4);
        h += "WAVEfmt ";
        le(16, 4);
        le(format, 2);
        le(channels, 2);
        le(8000, 4);
        le(8000 * channels * bits / 8, 4);
        le(channels * bits / 8, 2);
        le(bits, 2);
        h += "data";
        le(static_cast<std::uint32_t>(data.size()), 4);
        Write(name, h + data);
    };
    write("stereo-float.wav", 3, 2, 32);
    write("mono-8bit.wav", 1, 1, 8);
    // Both files must decode to the same text, so the tool has to mix stereo down and scale 8-bit
    // and float samples itself.
    for (const char* name : {"stereo-float.wav", "mono-8bit.wav"}) {
        EXPECT_EQ(Tool("decode " + Path(name)).out, "tnx fer call\n") << name;
    }
}

} // namespace
