#pragma once
// A mono stream of float samples on a sound-card device through PortAudio, capturing or
// playing, and the devices PortAudio offers for each direction by name.
#include <portaudio.h>

#include <string>
#include <vector>

namespace tarvis::pskcore {

enum class StreamDirection { kCapture, kPlayback };

class PortAudioStream {
public:
    PortAudioStream() = default;
    PortAudioStream(const PortAudioStream&) = delete;
    PortAudioStream& operator=(const PortAudioStream&) = delete;
    ~PortAudioStream() { Close(); }

    // Opens device `device` (-1: the system's default for the direction) at `sampleRate`,
    // 256 frames a buffer, and starts it; `callback` gets `user`. False, with nothing left
    // open, when the device is missing, cannot do the direction or refuses the stream.
    bool Open(StreamDirection direction, int device, int sampleRate, PaStreamCallback* callback,
              void* user);
    // Stops and closes the stream; once it returns the callback has finished for good.
    void Close();

private:
    bool initialized_ = false;
    PaStream* stream_ = nullptr;
};

// The names of the devices that can capture (or play), in PortAudio's order.
std::vector<std::string> DeviceNames(StreamDirection direction);
// The number of the device of that name that can go the direction; -1 when there is none.
int FindDevice(StreamDirection direction, const std::string& name);

} // namespace tarvis::pskcore
