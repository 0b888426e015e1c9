#include "dsp/EffectProcessor.h"

#include "dsp/EffectSpan.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kiv::dsp
{

namespace
{

// True when every sample of count frames is +0.
bool allPositiveZero(const Stereo* in, int count)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= std::bit_cast<std::uint32_t>(in[i].left) | std::bit_cast<std::uint32_t>(in[i].right);
    return bits == 0;
}

// Tempo for the synced effects: at least 20 beats per minute; a missing tempo counts as 120.
double usableTempo(double tempo) { return std::isfinite(tempo) ? std::max(tempo, 20.0) : 120.0; }

} // namespace

void EffectProcessor::prepare(double rate)
{
    // Same floor as the output stage, so a unit prepared on its own never sizes its
    // line from a broken rate.
    sampleRate = std::isfinite(rate) ? std::max(rate, 8000.0) : 44100.0;
    delayLine.assign(static_cast<std::size_t>(std::ceil(4.0 * sampleRate)) + 8, Stereo {});
    clearState();
    quietFrames = delayLine.size();
    faintFrames = delayLine.size();
}

void EffectProcessor::reset()
{
    std::fill(delayLine.begin(), delayLine.end(), Stereo {});
    clearState();
    quietFrames = delayLine.size();
    faintFrames = delayLine.size();
}

void EffectProcessor::clearState()
{
    writeIndex = 0;
    holdIndex = 0;
    counter = 0;
    lfoPhase = 0.0f;
    envelope = 0.0f;
    crushCounter = 0;
    crushHeld = {};
    filterLow = {};
    filterBand = {};
    filterHigh = {};
    phaserState = {};
    lastType = 0;
}

void EffectProcessor::advanceIdle(const EffectSettings& settings, std::uint64_t frames)
{
    const auto sweep = [&](float step)
    {
        for (std::uint64_t i = 0; i < frames; ++i)
            span::sweepFrame(lfoPhase, step);
    };
    const float e1 = editFraction(settings.edit1);
    switch (settings.type)
    {
        case 3: sweep(span::delaySweepStep(sampleRate)); break;
        // The chorus and phaser sweeps stand still at edit 1 zero.
        case 5:
            if (settings.edit1 != 0)
                sweep(span::chorusSweepStep(e1, sampleRate));
            break;
        case 6:
            if (settings.edit1 != 0)
                sweep(span::phaserSweepStep(e1, sampleRate));
            break;
        case 7: sweep(span::ringCarrierStep(e1, sampleRate)); break;
        case 9:
        {
            const float step = span::pitchTapStep(std::min(settings.edit1, kEditMax), sampleRate);
            for (std::uint64_t i = 0; i < frames; ++i)
                span::pitchTapFrame(lfoPhase, step);
            break;
        }
        case 12:
        {
            // The count runs 0..hold and starts again; one above hold (left by
            // a shorter hold) starts again at once.
            const auto period = static_cast<std::uint64_t>(span::decimatorHold(e1)) + 1;
            std::uint64_t remaining = frames;
            if (crushCounter >= span::decimatorHold(e1))
            {
                crushCounter = 0;
                --remaining;
            }
            crushCounter = static_cast<int>((static_cast<std::uint64_t>(crushCounter) + remaining % period) % period);
            break;
        }
        default: break;
    }
}

bool EffectProcessor::processSpan(const Stereo* in, Stereo* out, int count, const EffectSettings& settings,
                                  double tempo)
{
    if (count <= 0)
        return true;
    // Until prepare the unit passes its input through untouched.
    if (delayLine.empty())
    {
        if (in != out)
            std::copy(in, in + count, out);
        return false;
    }

    // An idle unit passes a leading run of silence in one step, as the whole
    // block does it (a broken sample counts as silence here as everywhere).
    const std::uint8_t type = settings.type;
    if (idleWithoutInput(type))
    {
        int silent = 0;
        // Most often the whole span is +0 (no part feeds the unit): one pass
        // that ORs every sample's bits, which the compiler runs several
        // samples at a time, tells that without a test per sample.
        const bool allZero = allPositiveZero(in, count);
        if (allZero)
            silent = count;
        while (silent < count && span::isPositiveZero(span::finiteOrZero(in[silent].left))
               && span::isPositiveZero(span::finiteOrZero(in[silent].right)))
            ++silent;
        if (silent > 0)
        {
            passSilence(settings, static_cast<std::uint64_t>(silent));
            // In place the frames already hold the +0 they put out, but only
            // when every one was +0: a broken sample also counts as silence.
            if (out != in || ! allZero)
                std::fill(out, out + silent, Stereo {});
            in += silent;
            out += silent;
            count -= silent;
            if (count == 0)
                return true;
        }
    }
    computeSpan(in, out, count, settings, tempo);
    return false;
}

void EffectProcessor::computeSpan(const Stereo* in, Stereo* out, int count, const EffectSettings& settings,
                                  double tempo)
{
    const std::uint8_t type = settings.type;
    if (type != lastType)
    {
        lfoPhase = 0.0f;
        counter = 0;
        lastType = type;
    }

    span::Params p;
    p.b1 = std::min(settings.edit1, kEditMax);
    p.b2 = std::min(settings.edit2, kEditMax);
    p.e1 = editFraction(p.b1);
    p.e2 = editFraction(p.b2);
    p.bpm = usableTempo(tempo);
    p.rate = sampleRate;

    switch (type)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: span::runDelayEffect(*this, type, p, in, out, count); break;
        case 6:
        case 7:
        case 9: span::runModulationEffect(*this, type, p, in, out, count); break;
        case 8:
        case 13:
        case 14:
        case 15: span::runFilterEffect(*this, type, p, in, out, count); break;
        default: span::runDynamicsEffect(*this, type, p, in, out, count); break;
    }
}

} // namespace kiv::dsp
