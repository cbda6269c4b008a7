#pragma once
// One sound-card engine: the spectra, the PSK31 receiver and transmitter on one audio source
// and sink. The twelve exported functions drive the process's own engine; tests and tools
// that need two stations in one process make a second one. Each function behaves as the
// exported function of the same purpose describes (see PSKCore.h).
#include "pskcore/AudioSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvis::pskcore {

// What DeviceFallbacks reports: a named device that was not there, replaced by the system
// default.
enum DeviceFallback : int {
    kCaptureDeviceMissing = 1,
    kPlaybackDeviceMissing = 2,
};

class EngineState;

class PSKCORE_EXPORT Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Where the audio comes from and goes at the next start; an empty factory is the sound
    // card.
    void SetSourceFactory(AudioSourceFactory factory);
    void SetSinkFactory(AudioSinkFactory factory);
    // The capture and playback devices by name for the next start with device -1; an empty
    // name is the system default, and so is a name no device has at that start.
    void SetDeviceNames(const std::string& capture, const std::string& playback);
    // After a start: the DeviceFallback flags of the named devices that were missing.
    int DeviceFallbacks() const;

    std::int32_t StartSoundCard(std::intptr_t window, std::int32_t device, std::int32_t channel);
    std::int32_t SetFFTMode(std::int32_t enable, std::int32_t maxValue, std::int32_t logarithmic);
    std::int32_t GetFFTData(std::int32_t* buffer, std::int32_t first, std::int32_t last);
    std::int32_t SetAFCLimit(std::int32_t limitHz, std::int32_t reserved);
    std::int32_t SetSquelchThreshold(std::int32_t threshold, std::int32_t speed,
                                     std::int32_t channel);
    std::int32_t SetRXFrequency(std::int32_t frequencyHz, std::int32_t captureRangeHz,
                                std::int32_t channel);
    std::int32_t SetTXFrequency(std::int32_t frequencyHz);
    std::int32_t StartTX(std::int32_t mode);
    std::int32_t SendTXCharacter(std::int32_t character, std::int32_t reserved);
    std::int32_t GetTXCharsRemaining();
    std::int32_t StopTX();
    std::int32_t StopSoundCard();

private:
    std::unique_ptr<EngineState> state_;
};

// The engine the exported functions drive.
PSKCORE_EXPORT Engine& LibraryEngine();

// The names of the sound-card devices that can capture (or play), as the device settings
// name them.
PSKCORE_EXPORT std::vector<std::string> SoundCardDeviceNames(bool capture);

} // namespace tarvis::pskcore
