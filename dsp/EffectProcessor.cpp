#include "dsp/EffectProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp
{

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Tempo for the synced effects: at least 20 beats per minute; a missing tempo counts as 120.
double usableTempo(double tempo) { return std::isfinite(tempo) ? std::max(tempo, 20.0) : 120.0; }

float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

bool isFinite(Stereo s) { return std::isfinite(s.left) && std::isfinite(s.right); }

// A state that overflowed starts again from silence.
void keepFinite(Stereo& s)
{
    if (! isFinite(s))
        s = {};
}

} // namespace

void EffectProcessor::prepare(double rate)
{
    // Same floor as the output stage, so a unit prepared on its own never sizes its
    // line from a broken rate.
    sampleRate = std::isfinite(rate) ? std::max(rate, 8000.0) : 44100.0;
    delayLine.assign(static_cast<std::size_t>(std::ceil(4.0 * sampleRate)) + 8, Stereo {});
    clearState();
    quietFrames = delayLine.size();
}

void EffectProcessor::reset()
{
    std::fill(delayLine.begin(), delayLine.end(), Stereo {});
    clearState();
    quietFrames = delayLine.size();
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

Stereo EffectProcessor::readDelay(double delay) const
{
    const std::uint64_t n = delayLine.size();
    const double longest = static_cast<double>(n - 3);
    if (! (delay >= 1.0))
        delay = 1.0;
    else if (delay > longest)
        delay = longest;
    const auto k = static_cast<std::uint64_t>(delay);
    const float t = static_cast<float>(delay - static_cast<double>(k));
    // k lies in 1..n-3, so one wrap at most each; no division per read.
    std::uint64_t i1 = writeIndex + n - k;
    if (i1 >= n)
        i1 -= n;
    const std::uint64_t i2 = i1 == 0 ? n - 1 : i1 - 1;
    const Stereo a = delayLine[i1];
    const Stereo b = delayLine[i2];
    return { (1.0f - t) * a.left + t * b.left, (1.0f - t) * a.right + t * b.right };
}

void EffectProcessor::keepStateFinite(std::uint8_t type)
{
    // Only what this type wrote can be new; the rest was checked when written.
    switch (type)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 9: keepFinite(delayLine[writeIndex]); break;
        case 6: keepFinite(phaserState); break;
        case 8:
        case 13:
        case 14:
        case 15:
            keepFinite(filterLow);
            keepFinite(filterBand);
            keepFinite(filterHigh);
            break;
        case 10:
            if (! std::isfinite(envelope))
                envelope = 0.0f;
            break;
        case 12: keepFinite(crushHeld); break;
        default: break;
    }
}

void EffectProcessor::advanceSweep(std::uint64_t frames)
{
    const float step = delaySweepStep();
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        lfoPhase += step;
        if (lfoPhase >= kTwoPi)
            lfoPhase = std::fmod(lfoPhase, kTwoPi);
    }
}

Stereo EffectProcessor::processFrame(Stereo input, const EffectSettings& settings, double tempo)
{
    if (delayLine.empty())
        return input;

    // A broken sample is silence here, and whatever an absurd but finite one
    // makes overflow is dropped below, so no unit keeps or passes on NaN or Inf.
    const Stereo in { finiteOrZero(input.left), finiteOrZero(input.right) };

    const std::uint8_t type = settings.type;
    if (type != lastType)
    {
        lfoPhase = 0.0f;
        counter = 0;
        lastType = type;
    }

    if (idle(in, type))
    {
        passSilence(type);
        return {};
    }

    const std::uint8_t b1 = std::min(settings.edit1, kEditMax);
    const std::uint8_t b2 = std::min(settings.edit2, kEditMax);
    const float e1 = editFraction(b1);
    const float e2 = editFraction(b2);
    const double bpm = usableTempo(tempo);

    Stereo out = in;
    switch (type)
    {
        case 0: out = processRoom(in, e1, e2); break;
        case 1:
        case 2:
        case 3: out = processDelay(in, type, e1, e2, bpm); break;
        case 4: out = processSliceRepeat(in, b1, e2, bpm); break;
        case 5: out = processChorus(in, b1, e1, e2); break;
        case 6: out = processPhaser(in, b1, e1, e2); break;
        case 7: out = processRingModulator(in, e1, e2); break;
        case 8: out = processVowel(in, e1, b2); break;
        case 9: out = processPitchShifter(in, b1, e2); break;
        case 10: out = processCompressor(in, e1, e2); break;
        case 11: out = processDistortion(in, e1, e2); break;
        case 12: out = processDecimator(in, e1, e2); break;
        case 13: out = processEqualiser(in, b1, b2); break;
        case 14: out = processResonantFilter(in, false, e1, e2); break;
        case 15: out = processResonantFilter(in, true, e1, e2); break;
        default: break;
    }

    keepStateFinite(type);
    if (! isFinite(out))
        out = {};

    if (lfoPhase >= kTwoPi)
        lfoPhase = std::fmod(lfoPhase, kTwoPi);
    const Stereo written = delayLine[writeIndex];
    quietFrames = written.left == 0.0f && written.right == 0.0f ? quietFrames + 1 : 0;
    if (++writeIndex == delayLine.size())
        writeIndex = 0;
    return out;
}

} // namespace kiv::dsp
