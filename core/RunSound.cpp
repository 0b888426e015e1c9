// The sound of a run between events, piece by piece: every engine renders the
// piece in one call (the drum engine over its voices, each synth voice over
// its samples), then the parts are mixed through the routes, effects and
// output stage in one pass. The arithmetic is that of the sample-by-sample
// path, in the same order, so the output is the same to the bit.
#include "core/Block.h"

#include "dsp/AudioInput.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

namespace kiv::core
{

void Instrument::renderRunSound(Block& block, int n, int count)
{
    auto& s = *runScratch;
    float* const* channel = block.audio.channels;
    const int channels = block.audio.count;

    // The input, bounded as every sample is; the synth voices hear it with
    // the input level.
    // Without an input neither array is read (both go on as null).
    const bool input = block.inputChannels > 0 && channels > 0;
    const float inputGain = std::clamp(settings.audioInputLevel.load(), 0.0f, 2.0f);
    if (input)
        for (int i = 0; i < count; ++i)
        {
            const float x = dsp::boundedInput(channel[0][n + i]);
            s.input[static_cast<std::size_t>(i)] = x;
            s.synthInput[static_cast<std::size_t>(i)] = inputGain * x;
        }

    // The metronome, while it runs (its clicks are mixed in directly).
    const double tempo = sampleTempo(block);
    if (metronome.silentAhead())
        metronome.passSilentSamples(count, tempo);
    const bool clicks = metronome.running && ! metronome.silentAhead();
    if (clicks)
        for (int i = 0; i < count; ++i)
        {
            const auto click = metronome.processSample(tempo);
            s.metronomeMain[static_cast<std::size_t>(i)] = click.main;
            s.metronomeIndividual[static_cast<std::size_t>(i)] = click.individual;
        }
    block.metronomeMain = clicks ? s.metronomeMain[static_cast<std::size_t>(count - 1)] : dsp::Stereo {};
    block.metronomeIndividual = clicks ? s.metronomeIndividual[static_cast<std::size_t>(count - 1)] : dsp::Stereo {};

    // Drum parts, then the stand-in tones added onto their parts' frames.
    std::uint32_t sounding = 0;
    if (block.drumBank != nullptr)
    {
        drumEngine.renderPartsSpan(block.drumBank, count, s.drums);
        sounding = s.drums.sounding;
    }
    if (fallbackTones.sounding)
        for (int i = 0; i < count; ++i)
        {
            std::array<dsp::Stereo, kParts> tones {};
            const std::uint32_t toned = renderFallbackTones(tones);
            for (std::uint32_t live = toned; live != 0; live &= live - 1)
            {
                const auto p = static_cast<std::size_t>(std::countr_zero(live));
                auto& frames = s.drums.parts[p];
                // A part's frames are cleared the first time it sounds in the piece.
                if ((sounding & (1u << p)) == 0)
                    std::fill(frames.begin(), frames.begin() + count, dsp::Stereo {});
                sounding |= 1u << p;
                frames[static_cast<std::size_t>(i)].left += tones[p].left;
                frames[static_cast<std::size_t>(i)].right += tones[p].right;
            }
        }

    // Synth voices; one that ends inside the piece leaves silence after it.
    for (int v = 0; v < kSynthParts; ++v)
    {
        auto& voice = synthVoices[static_cast<std::size_t>(v)];
        if (! voice.isActive())
            continue;
        voice.renderSpan(input ? s.synthInput.data() : nullptr, s.synths[static_cast<std::size_t>(v)].data(), count);
        sounding |= 1u << (kFirstSynthPart + v);
    }

    // Stem export hears one part only.
    if (renderPart >= 0 && renderPart < kParts)
        sounding &= 1u << renderPart;

    std::array<const dsp::Stereo*, kParts> parts {};
    for (int p = 0; p < kParts; ++p)
        parts[static_cast<std::size_t>(p)] = p < kDrumParts
                                                 ? s.drums.parts[static_cast<std::size_t>(p)].data()
                                                 : s.synths[static_cast<std::size_t>(p - kFirstSynthPart)].data();

    auto& fx = output.output;
    fx.tubeGain = settings.tube.load();
    fx.masterVolume = settings.master.load() * 0.35f;
    drumEngine.setTempo(tempo > 0.0 ? tempo : 120.0);
    output.renderSpan(count, clicks ? s.metronomeMain.data() : nullptr, clicks ? s.metronomeIndividual.data() : nullptr,
                      sounding, parts.data(), input ? s.input.data() : nullptr, tempo, s.out.data());

    // The guard's check, for the whole piece at once; it acts frame by frame
    // only from the first non-finite sample on (or once the block went silent).
    // A sample's exponent bits plus one in their lowest place reach the top
    // bit only when all are set (an infinity or NaN); an OR over the piece
    // has no chain of additions, so it runs several samples at a time.
    const auto notFinite = [](float x) { return (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) + 0x00800000u; };
    std::uint32_t nonFinite = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& o = s.out[static_cast<std::size_t>(i)];
        nonFinite |= notFinite(o.main.left) | notFinite(o.main.right) | notFinite(o.individual.left)
                     | notFinite(o.individual.right);
    }
    // Parts on their own outputs skipped the mix; their frames go out as they are.
    const std::uint32_t own = output.ownBusParts() & sounding;
    for (std::uint32_t live = own; live != 0; live &= live - 1)
    {
        const dsp::Stereo* frames = parts[static_cast<std::size_t>(std::countr_zero(live))];
        for (int i = 0; i < count; ++i)
            nonFinite |= notFinite(frames[i].left) | notFinite(frames[i].right);
    }
    const bool finite = ! block.outputSilenced && (nonFinite & 0x80000000u) == 0;
    // From the frame the guard silences the block on, the own outputs fall silent too.
    int ownHeard = count;
    if (! finite)
        for (int i = 0; i < count; ++i)
        {
            bool ownFinite = true;
            for (std::uint32_t live = own; live != 0; live &= live - 1)
            {
                const auto& f = parts[static_cast<std::size_t>(std::countr_zero(live))][i];
                ownFinite = ownFinite && std::isfinite(f.left) && std::isfinite(f.right);
            }
            guardOutput(block, s.out[static_cast<std::size_t>(i)], n + i, ownFinite);
            if (block.outputSilenced && ownHeard == count)
                ownHeard = i;
        }
    // One channel at a time, so each copy is a plain loop.
    const auto copy = [&](int c, auto pick)
    {
        if (channels > c)
            for (int i = 0; i < count; ++i)
                channel[c][n + i] = pick(s.out[static_cast<std::size_t>(i)]);
    };
    copy(0, [](const auto& o) { return o.main.left; });
    copy(1, [](const auto& o) { return o.main.right; });
    if (block.individualPair >= 0)
    {
        copy(block.individualPair, [](const auto& o) { return o.individual.left; });
        copy(block.individualPair + 1, [](const auto& o) { return o.individual.right; });
    }
    for (std::uint32_t open = block.ownOpen; open != 0; open &= open - 1)
    {
        const int p = std::countr_zero(open);
        float* left = channel[block.ownPair[static_cast<std::size_t>(p)]] + n;
        float* right = channel[block.ownPair[static_cast<std::size_t>(p)] + 1] + n;
        const int heard = (own & (1u << p)) != 0 ? ownHeard : 0;
        const dsp::Stereo* frames = parts[static_cast<std::size_t>(p)];
        for (int i = 0; i < heard; ++i)
        {
            left[i] = frames[i].left;
            right[i] = frames[i].right;
        }
        std::fill(left + heard, left + count, 0.0f);
        std::fill(right + heard, right + count, 0.0f);
    }
    block.sample = n + count - 1;
}
} // namespace kiv::core
