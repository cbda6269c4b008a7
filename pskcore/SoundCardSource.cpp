// Capture from and playback on the sound card through PortAudio.
#include "pskcore/AudioSource.h"
#include "pskcore/PortAudioStream.h"

namespace tarvis::pskcore {

namespace {

class SoundCardSource final : public AudioSource {
public:
    explicit SoundCardSource(int device) : device_(device) {}
    ~SoundCardSource() override { Stop(); }

    // Stop first closes any stream left from an earlier Start. sink_ is set before Open because
    // the callback reads it through `this`; it is cleared again if Open fails.
    bool Start(int sampleRate, SampleSink sink) override {
        Stop();
        sink_ = std::move(sink);
        if (!stream_.Open(StreamDirection::kCapture, device_, sampleRate, &Callback, this)) {
            sink_ = nullptr;
            return false;
        }
        return true;
    }

    void Stop() override {
        stream_.Close();
        sink_ = nullptr;
    }

private:
    // PortAudio calls this on its own thread. Blocks without input are skipped, and paContinue
    // keeps the stream running.
    static int Callback(const void* input, void* /*output*/, unsigned long frames,
                        const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/,
                        void* self) {
        if (input != nullptr) {
            static_cast<SoundCardSource*>(self)->sink_(static_cast<const float*>(input), frames);
        }
        return paContinue;
    }

    int device_;
    SampleSink sink_;
    PortAudioStream stream_;
};

class SoundCardSink final : public AudioSink {
public:
    explicit SoundCardSink(int device) : device_(device) {}
    ~SoundCardSink() override { Stop(); }

    // This mirrors the source's Start, with the provider filling the output buffer instead of
    // taking input.
    bool Start(int sampleRate, SampleProvider provider) override {
        Stop();
        provider_ = std::move(provider);
        if (!stream_.Open(StreamDirection::kPlayback, device_, sampleRate, &Callback, this)) {
            provider_ = nullptr;
            return false;
        }
        return true;
    }

    void Stop() override {
        stream_.Close();
        provider_ = nullptr;
    }

private:
    static int Callback(const void* /*input*/, void* output, unsigned long frames,
                        const PaStreamCallbackTimeInfo* /*time*/, PaStreamCallbackFlags /*flags*/,
                        void* self) {
        static_cast<SoundCardSink*>(self)->provider_(static_cast<float*>(output), frames);
        return paContinue;
    }

    int device_;
    SampleProvider provider_;
    PortAudioStream stream_;
};

} // namespace

// Each call makes an unopened device wrapper; nothing touches the sound card until Start.
std::unique_ptr<AudioSource> MakeSoundCardSource(int device) {
    return std::make_unique<SoundCardSource>(device);
}

std::unique_ptr<AudioSink> MakeSoundCardSink(int device) {
    return std::make_unique<SoundCardSink>(device);
}

} // namespace tarvis::pskcore
