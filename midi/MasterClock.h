#pragma once

#include "midi/OutputSink.h"

namespace kiv::midi
{
// MIDI clock master: 24 clocks per quarter note at the given tempo, announced by Start or
// Continue and ended by Stop. Audio thread only.
struct MasterClock
{
    bool running = false;
    bool pendingStart = false;
    bool pendingContinue = false;
    bool pendingStop = false;
    double phase = 0.0; // samples until the next clock

    // Runs the clock; fromStart announces Start and sends the first clock at once,
    // otherwise Continue resumes the clock's phase.
    void start(bool fromStart);

    void stop();

    // Sends the pending Stop, Start and Continue (offset 0) and the clocks that fall within
    // `length` samples to the sink. Nothing happens without a sink or for a non-positive
    // length. Returns how many messages the sink refused.
    int render(int length, OutputWrite callback, void* context, double sampleRate, double tempo);

    // How many of the next samples (at most `limit`) render(1) would send
    // nothing on; then passQuietSamples moves the phase over them exactly as
    // that many render(1) calls do (each takes 1 off a phase of at least 1,
    // which is exact in double arithmetic).
    int quietSamples(int limit, double sampleRate, double tempo) const;
    void passQuietSamples(int samples, double sampleRate, double tempo);
};
} // namespace kiv::midi
