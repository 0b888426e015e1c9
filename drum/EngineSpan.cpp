// The span render: the same samples as renderParts, with the loops turned
// round so each voice runs over a stretch of samples with its state in locals.
#include "drum/Engine.h"

#include "drum/VoicePlayback.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>

namespace kiv::drum
{
namespace
{
// Plays a voice without modulation depth over frames begin..end-1, stopping
// early where it ends; returns the frame it stopped at. The arithmetic is
// playback::playPlain's, in the same order, with the voice's state and the
// sample's data held in locals for the length of the run.
template <bool holdLevel>
int playPlainRun(DrumVoice& voice, int begin, int end, double secondsPerSample, dsp::Stereo* frames) noexcept
{
    const float* const sampleLeft = voice.sample->left.data();
    const float* const sampleRight = voice.sample->right.data();
    const std::size_t length = voice.sample->left.size();
    const double lastPosition = double(length);
    const double increment = voice.increment;
    const double egTime = voice.egTime;
    const double level = voice.level;
    const double panLeft = voice.panLeft;
    const double panRight = voice.panRight;
    double position = voice.position;
    double elapsed = voice.elapsed;
    int k = begin;
    for (; k < end && ! (position >= lastPosition || elapsed >= egTime); ++k)
    {
        double gain = holdLevel ? 1.0 : std::max(0.0, 1.0 - elapsed / egTime);
        gain *= level;
        const std::size_t i = std::size_t(position);
        double left = sampleLeft[i];
        double right = sampleRight[i];
        if (i + 1 < length)
        {
            const double f = position - double(i);
            left += (sampleLeft[i + 1] - left) * f;
            right += (sampleRight[i + 1] - right) * f;
        }
        frames[k].left += float(panLeft * left * gain);
        frames[k].right += float(panRight * right * gain);
        position += increment;
        elapsed += secondsPerSample;
    }
    voice.position = position;
    voice.elapsed = elapsed;
    return k;
}

// As playPlainRun for a voice with modulation depth; a local copy keeps its
// state in registers.
int playModulatedRun(DrumVoice& voice, int begin, int end, double secondsPerSample, double tempo,
                     dsp::Stereo* frames) noexcept
{
    DrumVoice v = voice;
    int k = begin;
    for (; k < end && ! playback::ended(v); ++k)
        playback::playModulated(v, secondsPerSample, tempo, frames[k]);
    voice = v;
    return k;
}
} // namespace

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
        int stop = 0;
        if (voice.modDepth != 0)
            stop = playModulatedRun(voice, begin, end, secondsPerSample, currentTempo, frames);
        else if (voice.ampEg)
            stop = playPlainRun<true>(voice, begin, end, secondsPerSample, frames);
        else
            stop = playPlainRun<false>(voice, begin, end, secondsPerSample, frames);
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
