#pragma once

#include "dsp/Stereo.h"
#include "synth/CombDelay.h"
#include "synth/Patch.h"
#include "synth/Random.h"
#include "synth/StateVariableFilter.h"

#include <array>

namespace kiv::synth
{
struct PcmWave;

// One monophonic synth voice: glide, modulation, oscillator, state-variable filter with
// envelope, drive, amplitude envelope, level and constant-power pan. Everything it needs,
// the comb's delay line included, lives inside the object; nothing here allocates, locks
// or throws, and no output is ever NaN or infinite.
class Voice
{
public:
    static constexpr double defaultSampleRate = 44100.0;
    static constexpr double defaultTempo = 120.0;

    Voice();

    // Starts a note. With legato asked for, the voice sounding and glide above 0, only the
    // patch, the target pitch and the wave change; envelope, phases and filter go on.
    // The wave (modes 13 and 14) may be null; it must outlive its use by the voice.
    void noteOn(int note, const Patch& patch, double tempo, const PcmWave* wave, bool legato);

    // Takes over an edited patch and wave for the note in progress without restarting it
    // (called once per block so that panel edits reach a sounding note).
    void update(const Patch& patch, const PcmWave* wave);

    // One output sample; a non-finite input sample counts as silence.
    dsp::Stereo render(float input);

    // count frames into out, bit for bit what count calls of render would give, with the
    // voice left in the same state; per-sample and span calls may be mixed. input holds
    // count samples, already scaled (null for silence); note events go between spans.
    // Returns how many render calls a per-sample caller would have made (it calls render
    // only while the voice is active): count while the voice keeps sounding, else one past
    // the frame at which it fell silent (0 when it was idle already). That frame and all
    // after it are zeros, and the voice is idle afterwards.
    int renderSpan(const float* input, dsp::Stereo* out, int count);

    // Closes the gate (key released).
    void release() { gate = false; }

    // Stops the voice at once.
    void silence()
    {
        active = false;
        gate = false;
    }

    // Back to the state of a fresh voice; only the sample rate stays.
    void reset();

    // A rate that is not finite or not positive is taken as 44100 Hz.
    void setSampleRate(double rate);

    // Beats per minute, clamped to 20..300 (120 when not finite); used by glide and tempo sync.
    void setTempo(double bpm);

    // True when every part of the two voices' running state matches bit for bit, so that
    // both would render the same from here on; checks the span form against render.
    bool sameStateAs(const Voice& other) const;

    bool isActive() const { return active; }
    bool isGateOpen() const { return gate; }
    int currentNote() const { return note; }
    const Patch& currentPatch() const { return patch; }
    const PcmWave* currentWave() const { return pcmWave; }
    double getSampleRate() const { return sampleRate; }
    double getTempo() const { return tempo; }
    double currentFrequency() const { return frequency; }
    double currentTargetFrequency() const { return targetFrequency; }

private:
    friend struct VoiceSpan;

    // Below this amplitude the voice falls silent.
    static constexpr double silenceThreshold = 0.00003;

    // Values that follow from the patch, sample rate and tempo alone, worked out when one
    // of them changes rather than on every sample.
    struct Derived
    {
        double dt = 1.0 / defaultSampleRate; // seconds per sample
        double tau = 0.0;
        double releaseFactor = 0.0;
        double glideCoefficient = 0.0;
        double modRate = 0.0;
        StateVariableFilter::Coefficients staticFilter = StateVariableFilter::coefficients(0.0, 2.0);
        double damping = 2.0;
        double driveScale = 1.0;
        double driveNormal = 1.0;
        double levelGain = 0.0;
        double pan = 0.0;
        bool envelopeOnCutoff = false;
        bool modulated = false;
        // Ranges of edit 1 and edit 2 in the patch's mode.
        int edit1Min = 0;
        int edit1Max = 0;
        int edit2Min = 0;
        int edit2Max = 0;
    };

    // Frequency ratios of the oscillator's partners for the edit values last used; they
    // change only when an edit (or the mode or wave) changes.
    struct Ratios
    {
        int mode = -1;
        int wave = 0;
        int edit1 = 0;
        int edit2 = 0;
        double signedRatio = 1.0;
        double upwardRatio = 1.0;
        double wideRatio = 1.0;
        double secondOfThree = 1.0;
        std::array<double, 4> chord {};
        std::array<double, 6> unison {};
    };

    double modulation(double dt, double tau);
    double oscillator(double f, int e1, int e2, double input);
    double pcmSample(double f);
    double advance(int index, double f);
    const Ratios& ratiosFor(int e1, int e2);
    double filterGain(double cutoff) const;
    void refreshDerived();
    void takeWave(const PcmWave* wave);
    bool needsClearForPcm(const Patch& next, const PcmWave* wave) const;
    void updateTargetFrequency();

    Patch patch;
    const PcmWave* pcmWave = nullptr;
    int note = 69;
    double sampleRate = defaultSampleRate;
    double tempo = defaultTempo;
    double targetFrequency = 440.0;
    double frequency = 440.0;
    double time = 0.0;
    double amp = 0.0;
    double modPhase = 0.0;
    double pcmPosition = 0.0;
    StateVariableFilter filterState;
    double noiseSmooth = 0.0;
    double randomHold = 0.0;
    double holdCounter = 0.0;
    std::array<double, 6> phases {};
    CombDelay delay;
    Random random;
    bool active = false;
    bool gate = false;

    Derived derived;
    Ratios ratios;
};
} // namespace kiv::synth
