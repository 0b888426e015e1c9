#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

namespace kiv::test
{
// A play head that behaves like a real DAW's: its transport runs on an exact
// sample clock and a tempo map (a constant tempo or a linear ramp in time),
// while the musical position it reports is computed in floating point from
// that map and, like most hosts, rounded to a tick grid. It reports the tempo
// at the block's start, the sample position when asked to, and a last-bar
// start that is a bar ahead, as one DAW does, so nothing may rely on it.
struct DawPlayHead : juce::AudioPlayHead
{
    double sampleRate = 48000.0;
    double startBpm = 120.0;
    double endBpm = 120.0;          // reached after rampSamples; equal to startBpm for a constant tempo
    double rampSamples = 0.0;
    double ticksPerQuarter = 0.0;   // 0 reports the exact position
    bool reportsSamplePosition = true;
    bool playing = true;
    double loopStart = 0.0;         // a loop is reported when loopEnd > loopStart
    double loopEnd = 0.0;

    std::int64_t sample = 0;        // samples the transport has run since it started
    double originQuarters = 0.0;    // quarter at sample 0 (moved by relocate)
    std::int64_t sampleOrigin = 0;  // reported sample position at sample 0 (moved by relocate)

    double bpmAt(double s) const
    {
        if (rampSamples <= 0.0 || s >= rampSamples)
            return rampSamples > 0.0 ? endBpm : startBpm;
        return startBpm + (endBpm - startBpm) * s / rampSamples;
    }

    // The tempo map integrated exactly: quarters from sample 0 to s.
    double quartersAt(double s) const
    {
        const double perMinute = 60.0 * sampleRate;
        if (rampSamples <= 0.0)
            return originQuarters + s * startBpm / perMinute;
        const double inRamp = std::min(s, rampSamples);
        double q = (startBpm * inRamp + 0.5 * (endBpm - startBpm) * inRamp * inRamp / rampSamples) / perMinute;
        if (s > rampSamples)
            q += (s - rampSamples) * endBpm / perMinute;
        return originQuarters + q;
    }

    double exactQuarters() const { return quartersAt(static_cast<double>(sample)); }

    // First sample at or after which the transport has reached quarter q.
    double sampleOfQuarter(double q) const
    {
        double lo = 0.0, hi = 1.0;
        while (quartersAt(hi) < q)
            hi *= 2.0;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (quartersAt(mid) < q ? lo : hi) = mid;
        }
        return hi;
    }

    void advance(int samples) { sample += samples; }

    // A step in the tempo map at the current sample: the position runs on from
    // where it is at the new tempo (a ramp in progress ends).
    void jumpTempo(double bpm)
    {
        const double q = exactQuarters();
        rampSamples = 0.0;
        startBpm = endBpm = bpm;
        originQuarters = q - static_cast<double>(sample) * bpm / (60.0 * sampleRate);
    }

    // Moves the play head as a user does: both clocks jump.
    void relocate(double quarter)
    {
        const double delta = quarter - exactQuarters();
        originQuarters += delta;
        sampleOrigin += static_cast<std::int64_t>(std::llround(delta * 60.0 * sampleRate / bpmAt(static_cast<double>(sample))));
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        double q = exactQuarters();
        if (loopEnd > loopStart)
        {
            // The host plays the loop over and over from the start.
            if (q >= loopEnd)
                q = loopStart + std::fmod(q - loopStart, loopEnd - loopStart);
            info.setIsLooping(true);
            info.setLoopPoints(juce::AudioPlayHead::LoopPoints { loopStart, loopEnd });
        }
        if (ticksPerQuarter > 0.0)
            q = std::round(q * ticksPerQuarter) / ticksPerQuarter;
        info.setPpqPosition(q);
        info.setBpm(bpmAt(static_cast<double>(sample)));
        info.setIsPlaying(playing);
        info.setPpqPositionOfLastBarStart(std::floor(q / 4.0) * 4.0 + 4.0);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature {});
        if (reportsSamplePosition)
            info.setTimeInSamples(sampleOrigin + sample);
        return info;
    }
};
} // namespace kiv::test
