#pragma once

#include "drum/DrumVoice.h"
#include "drum/Modulation.h"
#include "drum/PlainVoice.h"
#include "dsp/Stereo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>

// One modulated voice over a run of output frames, for the span render (plain
// voices play through drum/PlainVoice.h). The arithmetic is
// Engine::renderVoice's, step for step in the same order, so a run gives
// the bits that as many per-sample calls give; the span tests compare the two
// on every frame, so a change to one must be made to the other. Within a run
// the tempo and the rate hold, so the voice's state and the sample's data sit
// in locals for its length.
namespace kiv::drum::playback
{
// What a run of one voice reads and never changes.
struct RunSource
{
    explicit RunSource(const DrumVoice& voice) noexcept
        : left(voice.sample->left.data()),
          right(voice.sample->right.data()),
          frames(voice.sample->left.size()),
          end(double(frames)),
          increment(voice.increment),
          egTime(voice.egTime),
          level(voice.level),
          panLeft(voice.panLeft),
          panRight(voice.panRight)
    {
    }

    // The envelope time ends every hit, whatever ampEg says.
    bool ended(double position, double elapsed) const noexcept { return position >= end || elapsed >= egTime; }

    // The sample at a fractional position, linear between neighbouring frames
    // (the last frame is read as it is).
    void read(double position, double& l, double& r) const noexcept
    {
        // A sounding voice's position lies in 0..frames, so the signed
        // conversions give the same values as unsigned ones, without the test
        // for the top bit that those cost.
        const auto whole = static_cast<std::int64_t>(position);
        const auto i = static_cast<std::size_t>(whole);
        l = left[i];
        r = right[i];
        if (i + 1 < frames)
        {
            const double f = position - double(whole);
            l += (left[i + 1] - l) * f;
            r += (right[i + 1] - r) * f;
        }
    }

    // Full level for the whole time, or a linear fall to zero.
    double gain(bool holdLevel, double elapsed) const noexcept
    {
        double g = holdLevel ? 1.0 : std::max(0.0, 1.0 - elapsed / egTime);
        g *= level;
        return g;
    }

    const float* left;
    const float* right;
    std::size_t frames;
    double end;
    double increment;
    double egTime;
    double level;
    double panLeft; // the pan law's gains without modulation
    double panRight;
};

// The voice has ended and would write nothing on its next sample.
inline bool ended(const DrumVoice& voice) noexcept
{
    return voice.modDepth == 0 ? plain::ended(voice) : RunSource(voice).ended(voice.position, voice.elapsed);
}

// The modulation shape at the voice's phase, -1..1 before depth; 0 for a shape
// the engine doesn't know.
inline double modulationShape(int type, double phase, double hold, double elapsed, double egTime) noexcept
{
    switch (type)
    {
        case modtype::saw: return 2.0 * phase - 1.0;
        case modtype::square: return phase < 0.5 ? 1.0 : -1.0;
        case modtype::triangle: return 1.0 - 4.0 * std::abs(phase - 0.5);
        case modtype::sampleAndHold: return hold;
        case modtype::envelope: return std::exp(-5.0 * elapsed / egTime);
        default: return 0.0;
    }
}

// A voice with modulation depth over frames begin..end-1, adding its output
// and stopping early where it ends; returns the frame it stopped at. It
// modulates what dest names
// (moddest::pitch, level or pan; any other value moves nothing). The square and
// sample-and-hold shapes hold one value for many samples, so the pitch factor
// and pan gains of the last value are kept and reused while it repeats.
template <int dest>
int playModulated(DrumVoice& voice, int begin, int end, double secondsPerSample, double tempo,
                  dsp::Stereo* out) noexcept
{
    const RunSource source(voice);
    const int type = voice.modType;
    const bool holdLevel = voice.ampEg;
    const double depth = voice.modDepth / 63.0;
    const double pan = voice.pan;
    const double hz = voice.modBpmSync ? tempo * voice.rateFactor : voice.rateFactor;
    const double phaseStep = hz * secondsPerSample;
    double position = voice.position;
    double elapsed = voice.elapsed;
    double phase = voice.modPhase;
    double hold = voice.modHold;

    // The value these were worked out for; NaN never matches.
    double cachedFor = std::numeric_limits<double>::quiet_NaN();
    double pitchFactor = 1.0;
    double panLeft = source.panLeft;
    double panRight = source.panRight;

    int k = begin;
    for (; k < end && ! source.ended(position, elapsed); ++k)
    {
        const double m = depth * modulationShape(type, phase, hold, elapsed, source.egTime);

        double gain = source.gain(holdLevel, elapsed);
        if constexpr (dest == moddest::level)
            gain *= std::max(0.0, 1.0 + m);

        if constexpr (dest == moddest::pitch || dest == moddest::pan)
        {
            if (std::bit_cast<std::uint64_t>(m) != std::bit_cast<std::uint64_t>(cachedFor))
            {
                cachedFor = m;
                if constexpr (dest == moddest::pitch)
                {
                    // Pitch modulation spans at most one semitone either way.
                    pitchFactor = m != 0.0 ? std::exp2(m / 12.0) : 1.0;
                }
                else if (m != 0.0)
                {
                    const double p = pan + m;
                    const double angle = p < -1.0 ? 0.0 : (std::min(p, 1.0) + 1.0) * std::numbers::pi / 4.0;
                    panLeft = std::cos(angle);
                    // The angle lies in 0..pi/2, so the sine follows from the cosine at the cost of a root.
                    panRight = std::sqrt(std::max(0.0, 1.0 - panLeft * panLeft));
                }
                else
                {
                    panLeft = source.panLeft;
                    panRight = source.panRight;
                }
            }
        }

        double left = 0.0;
        double right = 0.0;
        source.read(position, left, right);
        out[k].left += float(panLeft * left * gain);
        out[k].right += float(panRight * right * gain);

        position += source.increment * pitchFactor;
        elapsed += secondsPerSample;
        phase += phaseStep;
        if (phase >= 1.0)
        {
            phase -= std::floor(phase);
            hold = std::sin(position * 17.93);
        }
    }
    voice.position = position;
    voice.elapsed = elapsed;
    voice.modPhase = phase;
    voice.modHold = hold;
    voice.age += k - begin;
    return k;
}

// Plays the voice over frames begin..end-1 of out, adding its output, and
// returns the frame it stopped at: end, or the frame on which it ended (and
// wrote nothing). The caller frees a voice that ended.
inline int play(DrumVoice& voice, int begin, int end, double secondsPerSample, double tempo, dsp::Stereo* out) noexcept
{
    if (voice.modDepth == 0)
        return plain::play(voice, begin, end, out);
    switch (voice.modDest)
    {
        case moddest::pitch: return playModulated<moddest::pitch>(voice, begin, end, secondsPerSample, tempo, out);
        case moddest::level: return playModulated<moddest::level>(voice, begin, end, secondsPerSample, tempo, out);
        case moddest::pan: return playModulated<moddest::pan>(voice, begin, end, secondsPerSample, tempo, out);
        default: return playModulated<-1>(voice, begin, end, secondsPerSample, tempo, out);
    }
}
} // namespace kiv::drum::playback
