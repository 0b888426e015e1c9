#pragma once

#include "dsp/EffectSettings.h"
#include "dsp/Stereo.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace kiv::dsp
{

// One effect unit. It runs one sample at a time on the audio thread; only prepare
// allocates (the delay line). Until prepare it passes its input through. Once its
// input is silent and its tail has faded below -120 dBFS it lets the tail go to
// exact silence, so it idles from then on (see idle).
class EffectProcessor
{
public:
    // Sample rate r = max(rate, 8000) Hz (44100 when not finite) and a zeroed delay
    // line of ceil(4 r) + 8 frames; all state cleared. The only call that allocates.
    void prepare(double rate);

    // Zeroes the delay line and every state without giving up the allocation.
    void reset();

    // One frame through the effect. A non-finite input sample counts as silence;
    // an output or state that overflows (from an absurd input) becomes silence.
    // An idle unit (see idle) is handled here without the call.
    Stereo process(Stereo in, const EffectSettings& settings, double tempo)
    {
        if (delayLine.empty())
            return in;
        if (! idle(in, settings.type))
        {
            Stereo out;
            computeSpan(&in, &out, 1, settings, tempo);
            return out;
        }
        passSilence(settings);
        return {};
    }

    // count frames through the effect with the settings and tempo held: exactly
    // what count calls of process do, the type chosen once. out may be in.
    // True when the unit idled through the whole span, so out is all +0.
    bool processSpan(const Stereo* in, Stereo* out, int count, const EffectSettings& settings, double tempo);

    // The frames of an idle unit (idle for silent input) one after another:
    // what that many calls of process with silence and these settings would do.
    bool idleWithoutInput(std::uint8_t type) const { return ! delayLine.empty() && idle({}, type); }
    void passSilence(const EffectSettings& settings, std::uint64_t frames)
    {
        passSilence(settings);
        if (frames <= 1)
            return;
        quietFrames += frames - 1;
        faintFrames += frames - 1;
        if (movesInSilence(settings.type))
            advanceIdle(settings, frames - 1);
        writeIndex = (writeIndex + (frames - 1) % delayLine.size()) % delayLine.size();
    }

    // Frames of the delay line; 0 before prepare.
    std::uint64_t delayFrames() const { return delayLine.size(); }

    double sampleRate = 44100.0;
    std::vector<Stereo> delayLine;
    std::uint64_t writeIndex = 0;
    std::uint64_t holdIndex = 0;
    std::uint64_t counter = 0;
    float lfoPhase = 0.0f;
    float envelope = 0.0f;
    int crushCounter = 0;
    Stereo crushHeld;
    Stereo filterLow;
    Stereo filterBand;
    Stereo filterHigh;
    Stereo phaserState;
    std::uint8_t lastType = 0;
    // Consecutive samples after which the frame at the write position was
    // silent; from the line's length on, the whole line is silent.
    std::uint64_t quietFrames = 0;
    // Consecutive frames of silent input after which the frame at the write
    // position was below -120 dBFS; the line's length of them means the tail
    // has ended, and the line is cleared to exact silence.
    std::uint64_t faintFrames = 0;
    // Keeps faint tails (line and states) instead of letting them go to zero:
    // the unit as it sounded before, to compare against.
    bool keepFaintTails = false;

private:
    // True when the effect would compute exactly silence and change nothing
    // but its bookkeeping: no input, a silent line, and a type whose other
    // state is settled at +0 or never heard while silent. The delays, chorus
    // and pitch shifter read and write only the line; the ring modulator keeps
    // nothing; the vowel filter, phaser, compressor, distortion, decimator,
    // equaliser and resonant filters keep filter states, an envelope or a held
    // sample, which stay at +0 on +0 input. Sweeps and the decimator's count
    // move on in passSilence exactly as computed frames move them. Slice repeat
    // is left out: its capture count needs the tempo, which the block skip
    // does not have.
    bool idle(Stereo in, std::uint8_t type) const
    {
        if (! isPositiveZero(in) || quietFrames < delayLine.size())
            return false;
        switch (type)
        {
            case 0:
            case 1:
            case 2:
            case 3:
            case 5:
            case 7:
            case 9:
            case 11: return true;
            case 6: return isPositiveZero(phaserState);
            case 8:
            case 14:
            case 15: return isPositiveZero(filterLow) && isPositiveZero(filterBand);
            case 10: return isPositiveZero(envelope);
            case 12: return isPositiveZero(crushHeld);
            case 13: return isPositiveZero(filterLow) && isPositiveZero(filterHigh);
            default: return false;
        }
    }
    // Exactly +0.0f: a -0 input or state can turn up as -0 in an output, which
    // the skip would not reproduce.
    static bool isPositiveZero(float x) { return std::bit_cast<std::uint32_t>(x) == 0; }
    static bool isPositiveZero(Stereo s) { return isPositiveZero(s.left) && isPositiveZero(s.right); }
    // What a frame of an idle unit changes: a new type's start, a sweep or
    // count that runs on, and the write position over a frame that stays silent.
    void passSilence(const EffectSettings& settings)
    {
        if (settings.type != lastType)
        {
            lfoPhase = 0.0f;
            counter = 0;
            lastType = settings.type;
        }
        if (movesInSilence(settings.type))
            advanceIdle(settings, 1);
        ++quietFrames;
        ++faintFrames;
        if (++writeIndex == delayLine.size())
            writeIndex = 0;
    }
    // The idle types with a sweep or count that runs on in silence.
    static bool movesInSilence(std::uint8_t type)
    {
        return type == 3 || type == 5 || type == 6 || type == 7 || type == 9 || type == 12;
    }
    // That sweep or count over frames silent frames: each frame's step and
    // wrap in turn, as computed frames do them, so what is heard afterwards is
    // the same.
    void advanceIdle(const EffectSettings& settings, std::uint64_t frames);

    void clearState();
    // The frames through the kernel of the type, with the unit prepared.
    void computeSpan(const Stereo* in, Stereo* out, int count, const EffectSettings& settings, double tempo);
};

} // namespace kiv::dsp
