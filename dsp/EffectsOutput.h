#pragma once

#include "dsp/EffectProcessor.h"
#include "dsp/EffectSettings.h"
#include "dsp/Stereo.h"

#include <array>

namespace kiv::dsp
{

// The two pairs one output frame produces.
struct OutputFrame
{
    Stereo main;
    Stereo individual;
};

// The three effect units with their input buses, the dry and individual buses, and
// the output stage (audio input thru, tube saturation, master volume). The caller
// fills the buses for each sample and then calls finishFrame.
class EffectsOutput
{
public:
    // Rate r = max(rate, 8000) (44100 when not finite) for every unit, with fresh
    // delay lines; all unit state and buses cleared, settings kept. Allocates.
    void prepare(double rate);

    // Silences delay lines, unit states and buses; keeps allocations and settings.
    void reset();

    // Runs the units and the output stage on the current buses. The audio input
    // is taken as boundedInput gives it (AudioInput.h).
    OutputFrame finishFrame(float audioInput, double tempo);

    // finishFrame over count frames whose buses come as arrays: fx[u] feeds unit
    // u, dry and individual the other two buses, audioInput (null for silence)
    // the thru path; tempo and every setting are held. Exactly what setting the
    // buses and calling finishFrame frame by frame does, the buses left as the
    // last frame leaves them. Each unit works in place: fx[u] ends holding its
    // output, and a chain first adds it into the next unit's input.
    void renderSpan(int count, const std::array<Stereo*, 3>& fx, const Stereo* dry, const Stereo* individual,
                    const float* audioInput, double tempo, OutputFrame* out);

    // True when every unit would compute exactly silence from silent inputs
    // (see EffectProcessor::idle); then silentFrames(n) does what n frames of
    // silent buses through finishFrame do, and those frames are silence.
    bool idleWithoutInput() const;
    void silentFrames(int frames);

    std::array<EffectSettings, 3> settings {};
    bool chain12 = false;
    bool chain23 = false;
    float tubeGain = 0.0f;
    float masterVolume = 1.0f;
    bool audioInThru = false;
    float audioInputLevel = 1.0f;
    std::array<EffectProcessor, 3> units;
    std::array<Stereo, 3> fxBus {};
    Stereo dryBus;
    Stereo individualBus;

private:
    void clearBuses();
};

} // namespace kiv::dsp
