/*
 * Binds the SoundCardEngine interface to the linked engine library. Each method forwards to one
 * library function and fills in the fixed extra arguments, while device choice and the
 * missing-device report go through pskcore::LibraryEngine(). LibrarySoundCardEngine hands out a
 * single shared instance.
 */
#include "platform/WindowMessage.h"
#include "pskcore/Engine.h"
#include "pskcore/PSKCore.h"
#include "tuning/SoundCardEngine.h"

namespace tarvis {

namespace {

// The engine library's functions, with the constant arguments the program always passes.
class LibraryEngine final : public SoundCardEngine {
public:
    int StartSoundCard(QObject* window) override {
        // The window is turned into its native handle so that the library can post its messages to
        // it.
        return fnStartSoundCard(WindowHandle(window), -1, 1);
    }
    void SetFFTMode(int mode, int range, int flag) override { fnSetFFTMode(mode, range, flag); }
    void GetFFTData(std::int32_t* buffer, int first, int last) override {
        fnGetFFTData(buffer, first, last);
    }
    void SetAFCLimit(int limit) override { fnSetAFCLimit(limit, 0); }
    void SetSquelchThreshold(int threshold) override { fnSetSquelchThreshold(threshold, 0, 0); }
    void SetRXFrequency(int frequency) override { fnSetRXFrequency(frequency, 10, 0); }
    void SetTXFrequency(int frequency) override { fnSetTXFrequency(frequency); }
    void StartTX() override { fnStartTX(0); }
    void SendTXCharacter(int character) override { fnSendTXCharacter(character, 0); }
    int GetTXCharsRemaining() override { return fnGetTXCharsRemaining(); }
    void StopTX() override { fnStopTX(); }
    void StopSoundCard() override { fnStopSoundCard(); }

    void SetDevices(const QString& capture, const QString& playback) override {
        pskcore::LibraryEngine().SetDeviceNames(capture.toStdString(), playback.toStdString());
    }
    bool CaptureDeviceMissing() override {
        // DeviceFallbacks is a bit set with one flag per device, so either, both or neither device
        // can be reported missing.
        return (pskcore::LibraryEngine().DeviceFallbacks() & pskcore::kCaptureDeviceMissing) != 0;
    }
    bool PlaybackDeviceMissing() override {
        return (pskcore::LibraryEngine().DeviceFallbacks() & pskcore::kPlaybackDeviceMissing) !=
               0;
    }
    QStringList DeviceNames(bool capture) override {
        QStringList names;
        for (const std::string& name : pskcore::SoundCardDeviceNames(capture)) {
            names.append(QString::fromStdString(name));
        }
        return names;
    }
};

} // namespace

SoundCardEngine& LibrarySoundCardEngine() {
    // A function-local static: it is built on the first call, with initialisation that C++11 makes
    // thread-safe, and every later caller shares it.
    static LibraryEngine engine;
    return engine;
}

} // namespace tarvis
