#include "drum/Engine.h"

#include "drum/Modulation.h"
#include "drum/PlainVoice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace kiv::drum
{
void Engine::advanceRolls(const Bank* bank) noexcept
{
    // Slots in order; the mask is read afresh for each, since a choke from
    // one hit may clear slots further on.
    for (std::size_t r = 0; r < rolls.size() && (liveRolls >> r) != 0; ++r)
    {
        PendingRoll& roll = rolls[r];
        if (! roll.active)
            continue;
        if (roll.countdown-- > 0)
            continue;
        // A choke from this hit may clear other slots; this one stays as it is.
        addVoice(bank, roll.part, roll.parameters, roll.accent, roll.accentAmount);
        if (--roll.remaining <= 0)
        {
            roll.active = false;
            liveRolls &= ~(std::uint32_t { 1 } << r);
        }
        else
        {
            roll.countdown = roll.interval - 1;
        }
    }
}

namespace
{
// The sample at a fractional position, linear between neighbouring frames (the
// last frame is read as it is).
inline void readBetweenFrames(const Sample& sample, double position, double& left, double& right) noexcept
{
    const std::size_t frames = sample.left.size();
    const std::size_t i = std::size_t(position);
    left = sample.left[i];
    right = sample.right[i];
    if (i + 1 < frames)
    {
        const double f = position - double(i);
        left += (sample.left[i + 1] - left) * f;
        right += (sample.right[i + 1] - right) * f;
    }
}
} // namespace

// The span render plays voices with the same arithmetic, in drum/PlainVoice.h
// and drum/VoicePlayback.h: a change here must be made there too.
bool Engine::renderVoice(DrumVoice& voice, dsp::Stereo& frame) noexcept
{
    // Without modulation depth the modulation value is zero, and the level,
    // pan and pitch it would move stay as set (each would be multiplied by
    // exactly one): the hit plays straight from the sample, as its age says.
    if (voice.modDepth == 0)
    {
        if (plain::ended(voice))
        {
            voice.sample = nullptr;
            return false;
        }
        plain::frame(voice, voice.age, frame);
        ++voice.age;
        return true;
    }

    const Sample& sample = *voice.sample;
    const std::size_t frames = sample.left.size();
    // The envelope time ends every hit, whatever ampEg says.
    if (voice.position >= double(frames) || voice.elapsed >= voice.egTime)
    {
        voice.sample = nullptr;
        return false;
    }

    const double m = modulationValue(voice);

    double gain = voice.ampEg ? 1.0 : std::max(0.0, 1.0 - voice.elapsed / voice.egTime);
    gain *= voice.level;
    if (voice.modDest == moddest::level)
        gain *= std::max(0.0, 1.0 + m);

    double panLeft = voice.panLeft;
    double panRight = voice.panRight;
    if (voice.modDest == moddest::pan && m != 0.0)
    {
        const double p = voice.pan + m;
        const double angle = p < -1.0 ? 0.0 : (std::min(p, 1.0) + 1.0) * std::numbers::pi / 4.0;
        panLeft = std::cos(angle);
        // The angle lies in 0..pi/2, so the sine follows from the cosine at the cost of a root.
        panRight = std::sqrt(std::max(0.0, 1.0 - panLeft * panLeft));
    }

    double left = 0.0;
    double right = 0.0;
    readBetweenFrames(sample, voice.position, left, right);
    frame.left += float(panLeft * left * gain);
    frame.right += float(panRight * right * gain);

    // Pitch modulation spans at most one semitone either way.
    const bool pitchMod = voice.modDest == moddest::pitch && m != 0.0;
    voice.position += voice.increment * (pitchMod ? std::exp2(m / 12.0) : 1.0);
    voice.elapsed += secondsPerSample;
    ++voice.age;

    const double hz = voice.modBpmSync ? currentTempo * voice.rateFactor : voice.rateFactor;
    voice.modPhase += hz * secondsPerSample;
    if (voice.modPhase >= 1.0)
    {
        voice.modPhase -= std::floor(voice.modPhase);
        voice.modHold = std::sin(voice.position * 17.93);
    }
    return true;
}

void Engine::renderParts(const Bank* bank, Frames& frames) noexcept
{
    frames.fill(dsp::Stereo {});
    sounding = 0;
    if (liveRolls != 0)
        advanceRolls(bank);
    // Sounding voices in pool order, so each part's frame sums them as a full
    // walk over the pool would.
    for (std::uint64_t live = liveVoices; live != 0; live &= live - 1)
    {
        const auto v = static_cast<std::size_t>(std::countr_zero(live));
        DrumVoice& voice = voices[v];
        if (renderVoice(voice, frames[std::size_t(voice.part)]))
            sounding = std::uint16_t(sounding | (1u << voice.part));
        else
            liveVoices &= ~(std::uint64_t { 1 } << v);
    }
}

void Engine::renderSummed(const Bank* bank, float& left, float& right) noexcept
{
    Frames frames;
    renderParts(bank, frames);
    for (const dsp::Stereo& frame : frames)
    {
        left += frame.left;
        right += frame.right;
    }
}

void Engine::render(const Bank* bank, float* left, float* right, int count) noexcept
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;
    for (int k = 0; k < count; ++k)
        renderSummed(bank, left[k], right[k]);
}

void Engine::renderBlock(const Bank* bank, float* left, float* right, int count, const TriggerEvent* events,
                         int eventCount) noexcept
{
    if (left == nullptr || right == nullptr || count <= 0)
        return;
    if (events == nullptr)
        eventCount = 0;
    int next = 0;
    for (int k = 0; k < count; ++k)
    {
        // In list order: an event further ahead holds back the ones after it.
        while (next < eventCount && events[next].offset <= k)
        {
            const TriggerEvent& event = events[next++];
            if (event.step)
                triggerStep(bank, event.part, event.parameters, event.accent, event.accentAmount, event.rollCount,
                            event.stepSamples);
            else
                trigger(bank, event.part, event.parameters, event.accent, event.accentAmount);
        }
        renderSummed(bank, left[k], right[k]);
    }
}
} // namespace kiv::drum
