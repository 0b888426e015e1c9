#include "dsp/EffectsOutput.h"

#include "dsp/AudioInput.h"

#include <algorithm>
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
    for (int i = 0; i < count; ++i)
        out[i] = { dry[i], individual[i] };

    // Unit by unit over the span, each output going where finishFrame sends it;
    // the sums per frame keep the order dry, unit 1, unit 2, unit 3.
    const bool chained[3] = { chain12, chain23, false };
    for (std::size_t u = 0; u < units.size(); ++u)
    {
        Stereo* bus = fx[u];
        fxBus[u] = bus[count - 1];
        units[u].processSpan(bus, bus, count, settings[u], tempo);
        if (chained[u])
        {
            Stereo* next = fx[u + 1];
            for (int i = 0; i < count; ++i)
                next[i] += bus[i];
        }
        else
        {
            for (int i = 0; i < count; ++i)
                out[i].main += bus[i];
        }
    }
    dryBus = dry[count - 1];
    individualBus = individual[count - 1];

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

    const float master = std::clamp(masterVolume, 0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        out[i].main = { out[i].main.left * master, out[i].main.right * master };
}

} // namespace kiv::dsp
