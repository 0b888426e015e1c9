// The span render: the same samples as renderParts, with the loops turned
// round so each voice plays a whole stretch between roll hits at a time.
#include "drum/Engine.h"

#include "drum/VoicePlayback.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace kiv::drum
{
int Engine::samplesBeforeNextRollHit() const noexcept
{
    // A slot hits on the sample its countdown reaches zero.
    int quiet = INT_MAX;
    for (const PendingRoll& roll : rolls)
        if (roll.active)
            quiet = std::min(quiet, std::max(roll.countdown, 0));
    return quiet;
}

void Engine::countDownRolls(int samples) noexcept
{
    for (PendingRoll& roll : rolls)
        if (roll.active)
            roll.countdown -= samples;
}

void Engine::renderVoicesOver(int begin, int end, int count, PartSpan& out, std::uint16_t& last) noexcept
{
    // Pool order, as renderParts sums them: within a stretch no voice starts,
    // so each frame adds the same voices in the same order.
    for (std::uint64_t live = liveVoices; live != 0; live &= live - 1)
    {
        const auto v = static_cast<std::size_t>(std::countr_zero(live));
        DrumVoice& voice = voices[v];
        const std::uint64_t voiceBit = std::uint64_t { 1 } << v;
        if (playback::ended(voice))
        {
            voice.sample = nullptr;
            liveVoices &= ~voiceBit;
            continue;
        }
        // A part's frames start at silence the first time it sounds in the span,
        // so the samples it misses read as zero, as in renderParts.
        const auto partBit = static_cast<std::uint16_t>(1u << voice.part);
        dsp::Stereo* frames = out.parts[std::size_t(voice.part)].data();
        if ((out.sounding & partBit) == 0)
        {
            std::fill_n(frames, count, dsp::Stereo {});
            out.sounding = static_cast<std::uint16_t>(out.sounding | partBit);
        }
        const int stop = playback::play(voice, begin, end, secondsPerSample, currentTempo, frames);
        if (stop < end)
        {
            voice.sample = nullptr;
            liveVoices &= ~voiceBit;
        }
        else if (end == count)
        {
            last = static_cast<std::uint16_t>(last | partBit);
        }
    }
}

int Engine::renderPartsSpan(const Bank* bank, int count, PartSpan& out) noexcept
{
    out.sounding = 0;
    count = std::min(count, PartSpan::maxFrames);
    if (count <= 0)
        return 0;
    std::uint16_t last = 0;
    for (int begin = 0; begin < count;)
    {
        // This sample's roll hits run before the voices, as in renderParts;
        // the stretch then goes on up to the sample before the next hit.
        int end = count;
        if (liveRolls != 0)
        {
            advanceRolls(bank);
            if (liveRolls != 0)
            {
                const int quiet = samplesBeforeNextRollHit();
                if (quiet < count - begin - 1)
                    end = begin + 1 + quiet;
                countDownRolls(end - begin - 1);
            }
        }
        renderVoicesOver(begin, end, count, out, last);
        begin = end;
    }
    sounding = last;
    return count;
}
} // namespace kiv::drum
