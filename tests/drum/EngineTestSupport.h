#pragma once

#include "drum/Bank.h"
#include "drum/Engine.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kiv::drum::test
{
// A bank slot of frames frames holding the same value on every frame.
inline void setConstant(Bank& bank, int slot, std::size_t frames, double rate, float left, float right)
{
    Sample& s = bank.samples[std::size_t(slot - 1)];
    s.left.assign(frames, left);
    s.right.assign(frames, right);
    s.sampleRate = rate;
}

// A bank slot whose frame i holds i * step on both channels.
inline void setRamp(Bank& bank, int slot, std::size_t frames, double rate, float step)
{
    Sample& s = bank.samples[std::size_t(slot - 1)];
    s.left.resize(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s.left[i] = float(i) * step;
    s.right = s.left;
    s.sampleRate = rate;
}

inline Parameters hit(int sample, int egTime = 127)
{
    Parameters p;
    p.sample = sample;
    p.egTime = egTime;
    return p;
}

inline Engine::Frames renderOne(Engine& engine, const Bank* bank)
{
    Engine::Frames frames;
    engine.renderParts(bank, frames);
    return frames;
}

// Renders up to limit samples; returns the left output of part for each sample.
inline std::vector<float> renderPartLeft(Engine& engine, const Bank* bank, int part, int limit)
{
    std::vector<float> out;
    for (int k = 0; k < limit; ++k)
        out.push_back(renderOne(engine, bank)[std::size_t(part)].left);
    return out;
}

// Number of samples a single voice sounds before the engine frees it.
inline int voiceLength(Engine& engine, const Bank* bank, int limit = 1 << 22)
{
    int samples = 0;
    while (engine.activeVoices() > 0 && samples < limit)
    {
        Engine::Frames frames;
        engine.renderParts(bank, frames);
        if (engine.activeVoices() > 0)
            ++samples;
    }
    return samples;
}

inline const float centreGain = 0.70710678f;
} // namespace kiv::drum::test
