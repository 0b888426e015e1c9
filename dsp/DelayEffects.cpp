// Delay-line effects: room, the three cross-feedback delays, slice repeat and chorus.
#include "dsp/DelayNoteValue.h"
#include "dsp/EffectProcessor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp
{

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

float monoOf(Stereo in) { return (in.left + in.right) * 0.5f; }

// Repeat length of the slice effect in sixteenth notes, by edit 1.
double sliceMultiplier(int b1)
{
    struct Band
    {
        int last;
        double multiplier;
    };
    static constexpr Band kBands[] = { { 1, 128.0 },      { 5, 32.0 }, { 9, 16.0 },       { 13, 12.0 },
                                       { 21, 8.0 },       { 25, 6.0 }, { 33, 4.0 },       { 37, 3.0 },
                                       { 41, 8.0 / 3.0 }, { 49, 2.0 }, { 53, 4.0 / 3.0 }, { 83, 1.0 } };
    // The first band whose upper end reaches b1 wins, so the table must stay in rising order: 6
    // falls in the band ending at 9 and gives 16.
    for (const Band& band : kBands)
        if (b1 <= band.last)
            return band.multiplier;
    // Above 83 the length falls in steps from 0.9 to 0.1 of a sixteenth: 84 gives step 0, and 127
    // gives 903 / 44 = 20 in whole numbers.
    const int steps = std::min(20, (21 * b1 - 1764) / 44);
    return 0.9 - 0.8 * steps / 20.0;
}

} // namespace

Stereo EffectProcessor::processRoom(Stereo in, float e1, float e2)
{
    // Two taps of unequal length, 31 to 54 ms and 43 to 104 ms for e1 in 0..1, so their echoes
    // don't fall together.
    const double d1 = (0.031 + 0.023 * e1) * sampleRate;
    const double d2 = (0.043 + 0.061 * e1) * sampleRate;
    const Stereo r1 = readDelay(d1);
    const Stereo r2 = readDelay(d2);
    // Each side mixes one tap of its own with one from the other side, which spreads the mono feed
    // across the stereo field.
    const Stereo a { (r1.left + r2.right) * 0.5f, (r1.right + r2.left) * 0.5f };
    // At most 0.9 for e1 in 0..1, and a is an average of two reads, so the feedback dies away.
    const float g = 0.35f + 0.55f * e1;
    const float mono = monoOf(in);
    writeDelay({ mono + g * a.left, mono + g * a.right });
    return { in.left + e2 * a.left, in.right + e2 * a.right };
}

Stereo EffectProcessor::processDelay(Stereo in, std::uint8_t type, float e1, float e2, double tempo)
{
    double delay = 0.0;
    // Type 2 sets the time directly, 1 to 361 ms; the others follow the tempo, so one beat at 120
    // bpm and 48000 Hz is 24000 samples.
    if (type == 2)
        delay = (0.001 + 0.36 * e1) * sampleRate;
    else
        delay = delayNoteBeats(e1) * 60.0 * sampleRate / tempo;
    // Sways the read point by up to 3 ms either way.
    if (type == 3)
        delay += 0.003 * sampleRate * std::sin(lfoPhase);

    const float f = 0.05f + 0.85f * e2;
    const Stereo r = readDelay(delay);
    Stereo x = r;
    if (type == 3)
    {
        // Fed in mono, and each side feeds back into itself, unlike the crossed path below.
        const float mono = monoOf(in);
        writeDelay({ mono + f * r.left, mono + f * r.right });
    }
    else
    {
        // Ping-pong: each side feeds the other.
        x = { r.right, r.left };
        writeDelay({ in.left + f * x.left, in.right + f * x.right });
    }
    lfoPhase += delaySweepStep();
    return { in.left + e2 * x.left, in.right + e2 * x.right };
}

float EffectProcessor::delaySweepStep() const { return static_cast<float>(kTwoPi * 0.35 / sampleRate); }

Stereo EffectProcessor::processSliceRepeat(Stereo in, std::uint8_t b1, float e2, double tempo)
{
    const std::uint64_t n = delayLine.size();
    // A sixteenth is a quarter of a beat, hence 60 / 4 = 15: 6000 samples at 120 bpm and 48000 Hz.
    const double sixteenth = 15.0 * sampleRate / tempo;
    const double multiplier = sliceMultiplier(b1);
    // At least one sample, so a very short period still captures.
    const auto period = static_cast<std::uint64_t>(std::max(1.0, std::trunc(multiplier * sixteenth)));

    counter += 1;
    if (counter >= period)
    {
        counter = 0;
        // Marks the capture point; until the next period the loop is read relative to it.
        holdIndex = writeIndex;
    }
    // The loop is half a sixteenth at most, and b1 % 4 shortens it: 0 keeps 3000 of 6000 samples,
    // 3 leaves 1050. It also never exceeds half the period.
    const double slice = std::min((1.0 - 0.65 * (b1 % 4) / 3.0) * sixteenth / 2.0, static_cast<double>(period) / 2.0);
    const auto frames = static_cast<std::uint64_t>(std::max(1.0, std::trunc(slice)));
    // How far writing has moved on since the capture, around the ring. Adding n first keeps the
    // unsigned difference from dropping below zero.
    const std::uint64_t age = (writeIndex + n - holdIndex % n) % n;
    // Loops the frames that lay just before the capture point.
    const Stereo r = readDelay(slice + static_cast<double>(age) - static_cast<double>(counter % frames));

    const float mono = monoOf(in);
    // Only the input is stored, without the repeats, so a slice doesn't build up on itself.
    writeDelay({ mono, mono });
    return { (1.0f - e2) * in.left + e2 * r.left, (1.0f - e2) * in.right + e2 * r.right };
}

Stereo EffectProcessor::processChorus(Stereo in, std::uint8_t b1, float e1, float e2)
{
    // For e2 in 0..1 the centre falls from 12 to 2 ms and the swing from 6 to 1 ms. The swing
    // stays smaller than the centre, so the delay never reaches zero.
    const double delay =
        sampleRate * ((0.012 - 0.01 * e2) + (0.006 - 0.005 * e2) * std::sin(static_cast<double>(lfoPhase)));
    const Stereo r = readDelay(delay);
    const float feedback = 0.1f + 0.35f * e2;
    const float wet = 0.2f + 0.7f * e2;
    writeDelay({ in.left + feedback * r.left, in.right + feedback * r.right });
    // At b1 = 0 the sweep stands still and the delay stays at the current phase; otherwise it runs
    // at 0.04 Hz and up, rising with the square of e1 for finer control at the low end.
    if (b1 != 0)
        lfoPhase += static_cast<float>(kTwoPi * (0.04 + 8.0 * e1 * e1) / sampleRate);
    return { in.left + wet * r.left, in.right + wet * r.right };
}

} // namespace kiv::dsp
