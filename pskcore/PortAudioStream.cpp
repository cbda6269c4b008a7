/*
 * Opens and runs a mono float32 PortAudio stream for capture or playback, and lists or looks up
 * devices by name. Open keeps PortAudio initialised for as long as its stream lives, and Close
 * ends both the stream and that initialisation, so Open starts with Close and every failure after
 * initialising goes back through Close. Device listing initialises PortAudio only for one walk
 * over the devices, through a scoped session.
 */
#include "pskcore/PortAudioStream.h"

namespace tarvis::pskcore {

namespace {

// A small buffer keeps the spectrum current: 256 frames are 32 ms at 8000 Hz.
constexpr unsigned long kFramesPerBuffer = 256;

// A device reporting zero channels for the direction cannot serve it, which both Open and the
// device walk check.
int Channels(const PaDeviceInfo& info, StreamDirection direction) {
    return direction == StreamDirection::kCapture ? info.maxInputChannels
                                                  : info.maxOutputChannels;
}

// PortAudio is initialised for as long as one of these lives (it counts its initialisations).
class PortAudioSession {
public:
    // ok_ remembers whether initialisation succeeded, so Pa_Terminate only balances a
    // Pa_Initialize that worked.
    PortAudioSession() : ok_(Pa_Initialize() == paNoError) {}
    ~PortAudioSession() {
        if (ok_) {
            Pa_Terminate();
        }
    }
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_;
};

// Calls `each(index, info)` for every device that can go the direction.
template <typename Each>
void ForEachDevice(StreamDirection direction, Each each) {
    // The session outlives the loop body, so every device info is read while PortAudio is
    // initialised.
    const PortAudioSession session;
    if (!session.Ok()) {
        return;
    }
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info != nullptr && info->name != nullptr && Channels(*info, direction) >= 1) {
            // Returning false from each stops the walk early; FindDevice uses this to keep the
            // first match.
            if (!each(i, *info)) {
                return;
            }
        }
    }
}

} // namespace

bool PortAudioStream::Open(StreamDirection direction, int device, int sampleRate,
                           PaStreamCallback* callback, void* user) {
    Close();
    if (Pa_Initialize() != paNoError) {
        return false;
    }
    // Set before any check can fail, so the Close calls below balance this Pa_Initialize.
    initialized_ = true;
    const bool capture = direction == StreamDirection::kCapture;
    const PaDeviceIndex count = Pa_GetDeviceCount();
    const PaDeviceIndex chosen =
        device >= 0 ? device : (capture ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice());
    // An explicit index out of range, or no default device (a negative index), leaves info null
    // and fails the open.
    const PaDeviceInfo* info = chosen >= 0 && chosen < count ? Pa_GetDeviceInfo(chosen) : nullptr;
    if (info == nullptr || Channels(*info, direction) < 1) {
        Close();
        return false;
    }
    PaStreamParameters parameters{};
    parameters.device = chosen;
    parameters.channelCount = 1;
    parameters.sampleFormat = paFloat32;
    parameters.suggestedLatency =
        capture ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    if (Pa_OpenStream(&stream_, capture ? &parameters : nullptr, capture ? nullptr : &parameters,
                      sampleRate, kFramesPerBuffer, paClipOff, callback, user) != paNoError) {
        // Cleared so Close does not abort or close a stream that never opened.
        stream_ = nullptr;
        Close();
        return false;
    }
    if (Pa_StartStream(stream_) != paNoError) {
        Close();
        return false;
    }
    return true;
}

void PortAudioStream::Close() {
    if (stream_ != nullptr) {
        // Aborting rather than draining: audio still in flight is of no use, and once this
        // returns the callback has finished for good.
        Pa_AbortStream(stream_);
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }
    if (initialized_) {
        Pa_Terminate();
        initialized_ = false;
    }
}

std::vector<std::string> DeviceNames(StreamDirection direction) {
    std::vector<std::string> names;
    ForEachDevice(direction, [&](PaDeviceIndex, const PaDeviceInfo& info) {
        names.emplace_back(info.name);
        return true;
    });
    return names;
}

// Stays -1 when no capable device has the name; with duplicate names the lowest index wins.
int FindDevice(StreamDirection direction, const std::string& name) {
    int found = -1;
    ForEachDevice(direction, [&](PaDeviceIndex index, const PaDeviceInfo& info) {
        if (name == info.name) {
            found = index;
            return false;
        }
        return true;
    });
    return found;
}

} // namespace tarvis::pskcore
