#pragma once

#include "dsp/Stereo.h"
#include "synth/Voice.h"

#include <array>

// Internal to the synth library: the span form of Voice::render, which befriends it.
namespace kiv::synth
{
struct VoiceSpan
{
    // The voice's running state, in locals for the length of a span.
    struct State
    {
        double frequency;
        double time;
        double amp;
        double modPhase;
        double randomHold;
        double pcmPosition;
        double noiseSmooth;
        double holdCounter;
        std::array<double, 6> phases;
        StateVariableFilter filter;
        Random random;
    };

    static State load(const Voice& v)
    {
        return { v.frequency,   v.time,        v.amp,    v.modPhase,    v.randomHold, v.pcmPosition,
                 v.noiseSmooth, v.holdCounter, v.phases, v.filterState, v.random };
    }

    static void store(Voice& v, const State& s)
    {
        v.frequency = s.frequency;
        v.time = s.time;
        v.amp = s.amp;
        v.modPhase = s.modPhase;
        v.randomHold = s.randomHold;
        v.pcmPosition = s.pcmPosition;
        v.noiseSmooth = s.noiseSmooth;
        v.holdCounter = s.holdCounter;
        v.phases = s.phases;
        v.filterState = s.filter;
        v.random = s.random;
    }

    // Reads a phase, then moves it on by an increment worked out beforehand.
    static double advance(double& phase, double increment)
    {
        const double read = phase;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return read;
    }

    // The longest stretch a span loop works on in one piece (in buffers on the stack).
    static constexpr int stretch = 256;

    template <int M>
    struct Oscillator;

    // What may change from one sample to the next within a span: nothing that the
    // oscillator works out from its pitch and edits, the pitch alone, or the edits too.
    enum class Motion
    {
        None,
        Pitch,
        Edits
    };

    template <int M, Motion Moves>
    static int run(Voice& v, const float* input, dsp::Stereo* out, int count);

    static int perSample(Voice& v, const float* input, dsp::Stereo* out, int count);

    // How many of the next n samples sound, from the amplitude alone (which does not
    // depend on the oscillator), with the decaying envelope of each (and of the one that
    // falls silent) put in env.
    static int soundingSamples(const Voice& v, const State& s, int n, double* env);

    // The cutoff of each of n samples under a plain modulation shape (0 saw, 1 square,
    // 2 triangle) from the modulation phase of each; NaN where the modulation is 0.
    static void movedCutoffs(const double* phases, int shape, double depth, int cutoff, double* moved, int n);
};
} // namespace kiv::synth
