#pragma once
// Two stations' sound cards joined by a simulated radio path, in real time: what one station
// plays the other captures, after the path has shifted it in frequency, run it through the
// receiving side's sample clock and added white noise. Each station's engine takes its
// source and sink from here in place of the sound card's; stations that are not playing
// still hear the path's noise. Used where two stations hold a contact without radios.
#include "pskcore/AudioChannel.h"
#include "pskcore/AudioSource.h"

#include <memory>
#include <thread>

namespace tarvis::pskcore {

class PSKCORE_EXPORT SimulatedAir {
public:
    // `zeroToOne` is the path station 1 hears station 0 through; `oneToZero` the other way.
    SimulatedAir(const ChannelConditions& zeroToOne, const ChannelConditions& oneToZero);
    ~SimulatedAir();
    SimulatedAir(const SimulatedAir&) = delete;
    SimulatedAir& operator=(const SimulatedAir&) = delete;

    // The audio source and sink of station 0 or 1 (the device number is not looked at).
    AudioSourceFactory Source(int station);
    AudioSinkFactory Sink(int station);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_; // moves the audio at the sample rate's pace
};

} // namespace tarvis::pskcore
