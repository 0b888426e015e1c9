#include "dsp/EffectsOutput.h"

#include "dsp/AudioInput.h"

#include <algorithm>
#include <type_traits>
#include <cmath>

namespace kiv::dsp
{

namespace
{

Stereo operator+(Stereo a, Stereo b) { return { a.left + b.left, a.right + b.right }; }

Stereo& operator+=(Stereo& a, Stereo b)
{
    a = a + b;
    return a;
}

// Symmetric soft clip normalised so that full scale stays at full scale.
float tube(float v, float drive) { return std::tanh(drive * v) / std::tanh(drive); }

} // namespace

void EffectsOutput::prepare(double rate)
{
    const double usable = std::isfinite(rate) ? std::max(rate, 8000.0) : 44100.0;
    for (EffectProcessor& unit : units)
        unit.prepare(usable);
    clearBuses();
}

void EffectsOutput::reset()
{
    for (EffectProcessor& unit : units)
        unit.reset();
    clearBuses();
}

void EffectsOutput::clearBuses()
{
    fxBus = {};
    dryBus = {};
    individualBus = {};
}

bool EffectsOutput::idleWithoutInput() const
{
    // The chain flags don't matter here: an idle unit puts out silence, so a unit chained behind
    // it gets silent input too.
    for (std::size_t u = 0; u < units.size(); ++u)
        if (! units[u].idleWithoutInput(settings[u].type))
            return false;
    return true;
}

void EffectsOutput::silentFrames(int frames)
{
    if (frames <= 0)
        return;
    for (std::size_t u = 0; u < units.size(); ++u)
        units[u].passSilence(settings[u], static_cast<std::uint64_t>(frames));
    clearBuses();
}

// Chained output is added into the next unit's bus and stays there, so the caller must set the
// buses afresh before each call.
OutputFrame EffectsOutput::finishFrame(float audioInput, double tempo)
{
    Stereo mix = dryBus;

    const Stereo o1 = units[0].process(fxBus[0], settings[0], tempo);
    if (chain12)
        fxBus[1] += o1;
    else
        mix += o1;

    const Stereo o2 = units[1].process(fxBus[1], settings[1], tempo);
    if (chain23)
        fxBus[2] += o2;
    else
        mix += o2;

    mix += units[2].process(fxBus[2], settings[2], tempo);

    if (audioInThru)
    {
        // A broken or absurd input sample must not reach the tube or the host.
        const float x = boundedInput(audioInput);
        const float level = std::clamp(audioInputLevel, 0.0f, 2.0f);
        mix += Stereo { level * x, level * x };
    }

    if (tubeGain > 0.0f)
    {
        // Drive stays between 1 and 11, which keeps the divisor in tube well away from zero. A
        // tubeGain of 0.1 gives drive 2 and lifts 0.5 to about 0.79.
        const float drive = 1.0f + 10.0f * std::min(tubeGain, 1.0f);
        mix = { tube(mix.left, drive), tube(mix.right, drive) };
    }

    const float master = std::clamp(masterVolume, 0.0f, 1.0f);
    return { { mix.left * master, mix.right * master }, individualBus };
}

void EffectsOutput::renderSpan(int count, const std::array<Stereo*, 3>& fx, const Stereo* dry, const Stereo* individual,
                               const float* audioInput, double tempo, OutputFrame* out)
{
    if (count <= 0)
        return;

    // Unit by unit over the span, each working in place; a chained unit's
    // output is added into the next unit's input before that unit runs.
    const bool chained[3] = { chain12, chain23, false };
    std::array<const Stereo*, 3> heard {};
    int heardCount = 0;
    // Adding a unit's output of all +0 only turns a -0 sum into +0, and one
    // +0 added at the end does that just as well: a sum is -0 only when
    // every term is. So an idle unit's output is left out of the mix and
    // the pad below stands in for it; -0 added changes nothing.
    float pad = -0.0f;
    for (std::size_t u = 0; u < units.size(); ++u)
    {
        Stereo* bus = fx[u];
        fxBus[u] = bus[count - 1];
        const bool silent = units[u].processSpan(bus, bus, count, settings[u], tempo);
        if (chained[u])
        {
            Stereo* next = fx[u + 1];
            for (int i = 0; i < count; ++i)
                next[i] += bus[i];
        }
        else if (silent)
            pad = 0.0f;
        else
            heard[static_cast<std::size_t>(heardCount++)] = bus;
    }
    dryBus = dry[count - 1];
    individualBus = individual[count - 1];

    // The mix in one pass: per frame the sums keep the order dry, unit 1,
    // unit 2, unit 3 as finishFrame does. Without thru or tube the master
    // volume is applied in the same pass.
    const float master = std::clamp(masterVolume, 0.0f, 1.0f);
    const bool plain = ! audioInThru && ! (tubeGain > 0.0f);
    const float gain = plain ? master : 1.0f;
    const auto mix = [&](auto heardUnits)
    {
        constexpr int kHeard = decltype(heardUnits)::value;
        for (int i = 0; i < count; ++i)
        {
            Stereo m = dry[i];
            for (int h = 0; h < kHeard; ++h)
                m += heard[static_cast<std::size_t>(h)][i];
            m += Stereo { pad, pad };
            out[i] = { { m.left * gain, m.right * gain }, individual[i] };
        }
    };
    switch (heardCount)
    {
        case 0: mix(std::integral_constant<int, 0> {}); break;
        case 1: mix(std::integral_constant<int, 1> {}); break;
        case 2: mix(std::integral_constant<int, 2> {}); break;
        default: mix(std::integral_constant<int, 3> {}); break;
    }
    if (plain)
        return;

    if (audioInThru)
    {
        const float level = std::clamp(audioInputLevel, 0.0f, 2.0f);
        for (int i = 0; i < count; ++i)
        {
            const float x = boundedInput(audioInput != nullptr ? audioInput[i] : 0.0f);
            out[i].main += Stereo { level * x, level * x };
        }
    }

    if (tubeGain > 0.0f)
    {
        const float drive = 1.0f + 10.0f * std::min(tubeGain, 1.0f);
        const float norm = std::tanh(drive);
        for (int i = 0; i < count; ++i)
            out[i].main = { std::tanh(drive * out[i].main.left) / norm, std::tanh(drive * out[i].main.right) / norm };
    }

    for (int i = 0; i < count; ++i)
        out[i].main = { out[i].main.left * master, out[i].main.right * master };
}

} // namespace kiv::dsp
