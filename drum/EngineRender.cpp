#include "drum/Engine.h"

#include "drum/VoicePlayback.h"

#include <bit>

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

bool Engine::renderVoice(DrumVoice& voice, dsp::Stereo& frame) noexcept
{
    if (playback::play(voice, 0, 1, secondsPerSample, currentTempo, &frame) == 1)
        return true;
    voice.sample = nullptr;
    return false;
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
