#pragma once
// A station's sound card made of its own engine, for tests that put two stations in one
// process: each gets an engine and the audio path the test gives it.
#include "platform/WindowMessage.h"
#include "pskcore/Engine.h"
#include "tuning/SoundCardEngine.h"

namespace tarvis::test {

class EngineSoundCard final : public SoundCardEngine {
public:
    EngineSoundCard(pskcore::AudioSourceFactory source, pskcore::AudioSinkFactory sink) {
        engine_.SetSourceFactory(std::move(source));
        engine_.SetSinkFactory(std::move(sink));
    }
    ~EngineSoundCard() override { engine_.StopSoundCard(); }

    int StartSoundCard(QObject* window) override {
        return engine_.StartSoundCard(WindowHandle(window), -1, 1);
    }
    void SetFFTMode(int mode, int range, int flag) override {
        engine_.SetFFTMode(mode, range, flag);
    }
    void GetFFTData(std::int32_t* buffer, int first, int last) override {
        engine_.GetFFTData(buffer, first, last);
    }
    void SetAFCLimit(int limit) override { engine_.SetAFCLimit(limit, 0); }
    void SetSquelchThreshold(int threshold) override {
        engine_.SetSquelchThreshold(threshold, 0, 0);
    }
    void SetRXFrequency(int frequency) override {
        engine_.SetRXFrequency(frequency, 10, 0);
        rxFrequency = frequency;
    }
    void SetTXFrequency(int frequency) override { engine_.SetTXFrequency(frequency); }
    void StartTX() override { engine_.StartTX(0); }
    void SendTXCharacter(int character) override { engine_.SendTXCharacter(character, 0); }
    int GetTXCharsRemaining() override { return engine_.GetTXCharsRemaining(); }
    void StopTX() override { engine_.StopTX(); }
    void StopSoundCard() override { engine_.StopSoundCard(); }
    void SetDevices(const QString&, const QString&) override {}
    bool CaptureDeviceMissing() override { return false; }
    bool PlaybackDeviceMissing() override { return false; }
    QStringList DeviceNames(bool) override { return {}; }

    // The receive frequency the program last set; 1500 until it sets one.
    int rxFrequency = 1500;

private:
    pskcore::Engine engine_;
};

} // namespace tarvis::test
