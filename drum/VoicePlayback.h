#pragma once

#include "drum/DrumVoice.h"
#include "drum/Modulation.h"
#include "dsp/Stereo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

// One voice's sample, shared by the per-sample and the span renders of the
// engine so both do the same arithmetic in the same order, bit for bit.
namespace kiv::drum::playback
{
// The envelope time ends every hit, whatever ampEg says.
inline bool ended(const DrumVoice& voice) noexcept
{
    return voice.position >= double(voice.sample->left.size()) || voice.elapsed >= voice.egTime;
}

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

// A voice without modulation depth: the modulation value is zero, and the
// level, pan and pitch it would move stay as set (each would be multiplied by
// exactly one), so the hit plays straight from the sample. Adds this sample's
// output into frame and moves the voice on; the voice has not ended.
inline void playPlain(DrumVoice& voice, double secondsPerSample, dsp::Stereo& frame) noexcept
{
    double gain = voice.ampEg ? 1.0 : std::max(0.0, 1.0 - voice.elapsed / voice.egTime);
    gain *= voice.level;
    double left = 0.0;
    double right = 0.0;
    readBetweenFrames(*voice.sample, voice.position, left, right);
    frame.left += float(double(voice.panLeft) * left * gain);
    frame.right += float(double(voice.panRight) * right * gain);
    voice.position += voice.increment;
    voice.elapsed += secondsPerSample;
}

// As playPlain for a voice with modulation depth.
inline void playModulated(DrumVoice& voice, double secondsPerSample, double tempo, dsp::Stereo& frame) noexcept
{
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
    readBetweenFrames(*voice.sample, voice.position, left, right);
    frame.left += float(panLeft * left * gain);
    frame.right += float(panRight * right * gain);

    // Pitch modulation spans at most one semitone either way.
    const bool pitchMod = voice.modDest == moddest::pitch && m != 0.0;
    voice.position += voice.increment * (pitchMod ? std::exp2(m / 12.0) : 1.0);
    voice.elapsed += secondsPerSample;

    const double hz = voice.modBpmSync ? tempo * voice.rateFactor : voice.rateFactor;
    voice.modPhase += hz * secondsPerSample;
    if (voice.modPhase >= 1.0)
    {
        voice.modPhase -= std::floor(voice.modPhase);
        voice.modHold = std::sin(voice.position * 17.93);
    }
}
} // namespace kiv::drum::playback
