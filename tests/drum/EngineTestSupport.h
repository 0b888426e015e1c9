#pragma once

#include "drum/Bank.h"
#include "drum/Engine.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kiv::drum
{
// Reads the engine's voices and roll slots, so a test can hold two engines to
// the same state down to the last bit.
class EngineTestAccess
{
public:
    // Empty when a and b hold the same state, else the first field that differs.
    static std::string firstDifference(const Engine& a, const Engine& b)
    {
        auto same = [](double x, double y)
        { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
        if (a.liveVoices != b.liveVoices || a.liveRolls != b.liveRolls || a.sounding != b.sounding)
            return "live masks";
        if (! same(a.rate, b.rate) || ! same(a.secondsPerSample, b.secondsPerSample)
            || ! same(a.currentTempo, b.currentTempo))
            return "rate or tempo";
        for (std::size_t v = 0; v < a.voices.size(); ++v)
        {
            const DrumVoice& x = a.voices[v];
            const DrumVoice& y = b.voices[v];
            const std::string at = "voice " + std::to_string(v) + ": ";
            if (x.sample != y.sample)
                return at + "sample";
            if (x.sample == nullptr)
                continue;
            if (x.part != y.part || x.modType != y.modType || x.modDest != y.modDest || x.modDepth != y.modDepth
                || x.modSpeed != y.modSpeed || x.modBpmSync != y.modBpmSync || x.ampEg != y.ampEg)
                return at + "settings";
            if (x.age != y.age)
                return at + "age";
            if (! same(x.position, y.position))
                return at + "position";
            if (! same(x.elapsed, y.elapsed))
                return at + "elapsed";
            if (! same(x.modPhase, y.modPhase) || ! same(x.modHold, y.modHold))
                return at + "modulation";
            if (! same(x.increment, y.increment) || ! same(x.egTime, y.egTime) || ! same(x.level, y.level)
                || ! same(x.pan, y.pan) || ! same(x.panLeft, y.panLeft) || ! same(x.panRight, y.panRight)
                || ! same(x.rateFactor, y.rateFactor) || x.lastFrameAge != y.lastFrameAge || x.endAge != y.endAge
                || ! same(x.envelopeStep, y.envelopeStep) || ! same(x.gainLeft, y.gainLeft)
                || ! same(x.gainRight, y.gainRight))
                return at + "start values";
        }
        for (std::size_t r = 0; r < a.rolls.size(); ++r)
        {
            const PendingRoll& x = a.rolls[r];
            const PendingRoll& y = b.rolls[r];
            if (x.active != y.active)
                return "roll " + std::to_string(r) + ": active";
            if (x.active
                && (x.part != y.part || x.remaining != y.remaining || x.countdown != y.countdown
                    || x.interval != y.interval || x.accent != y.accent || x.accentAmount != y.accentAmount
                    || x.parameters.sample != y.parameters.sample))
                return "roll " + std::to_string(r);
        }
        return {};
    }
};
} // namespace kiv::drum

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
