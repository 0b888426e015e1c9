/*
 * Runs complete voices at extreme settings and checks that their output stays finite and bounded.
 * The parameterised suite repeats its two tests for modes 0 to 15: one builds patches from the
 * corner table through patchFor, the other writes raw field values. In both, a voice gets a
 * noteOn, is fed input sample by sample through render, and gets a legato noteOn midway. A
 * separate test covers a mode number outside that range.
 */
#include "VoiceTestSupport.h"

#include "synth/Parameter.h"
#include "synth/PcmWave.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kiv::synth
{
namespace
{
using namespace test;

// Input that a broken host might send: noise with NaN, infinities and absurd values mixed in.
float hostileInput(int n, Random& random)
{
    // The divisors are primes, so the bad values fall at different spacings. Where two coincide
    // the earlier check wins: n = 9797 is 97 x 101 and gives NaN. Sample 0 divides by them all, so
    // the first input is NaN. The noise source advances just on ordinary samples.
    if (n % 97 == 0)
        return std::numeric_limits<float>::quiet_NaN();
    if (n % 101 == 0)
        return std::numeric_limits<float>::infinity();
    if (n % 103 == 0)
        return -std::numeric_limits<float>::infinity();
    if (n % 1009 == 0)
        return 1e30f;
    return static_cast<float>(random.next());
}

struct Corner
{
    const char* name;
    bool highWave;
    int edit1, edit2; // 0 minimum, 1 maximum of the mode's range
    int filter, cutoff, resonance, drive;
    int modType, modDest, modSpeed, modDepth;
    bool ampEgDecay;
    int egIntensity;
};

// A coarse grid: each row pushes several controls to an extreme at once.
const Corner corners[] = {
    {"all-low", false, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, false, 0},
    {"all-high", true, 1, 1, 3, 127, 127, 127, 0, 0, 127, 63, true, 63},
    {"resonant-pitch-mod", true, 0, 1, 0, 127, 127, 0, 1, 0, 127, -63, false, 0},
    {"band-edit-mod", false, 1, 0, 2, 64, 127, 127, 3, 4, 127, 63, true, -63},
    {"high-pass-cutoff-mod", true, 1, 0, 1, 0, 127, 64, 4, 5, 90, 63, true, 63},
    {"edit1-mod", false, 1, 1, 3, 127, 0, 127, 0, 3, 127, -63, false, 0},
    {"level-mod", true, 1, 1, 3, 127, 127, 0, 1, 1, 127, 63, false, 0},
    {"pan-mod", true, 0, 1, 0, 127, 0, 127, 3, 2, 127, -63, true, 63},
};

// Builds the patch for one row of the table through set(). The mode goes in first, and the ranges
// for wave and edits are looked up for that same mode. Tempo sync has no column: speeds above 100
// switch it on, so the rows with speeds 0 and 90 run free and those with 127 run synced.
Patch patchFor(int mode, const Corner& corner)
{
    Patch patch;
    set(patch, Parameter::Mode, mode);
    const auto pick = [mode](Parameter parameter, int which)
    {
        const ParameterSpec range = bounds(parameter, mode);
        return which != 0 ? range.max : range.min;
    };
    set(patch, Parameter::Wave, pick(Parameter::Wave, corner.highWave ? 1 : 0));
    set(patch, Parameter::Edit1, pick(Parameter::Edit1, corner.edit1));
    set(patch, Parameter::Edit2, pick(Parameter::Edit2, corner.edit2));
    set(patch, Parameter::Filter, corner.filter);
    set(patch, Parameter::Cutoff, corner.cutoff);
    set(patch, Parameter::Resonance, corner.resonance);
    set(patch, Parameter::Drive, corner.drive);
    set(patch, Parameter::ModType, corner.modType);
    set(patch, Parameter::ModDest, corner.modDest);
    set(patch, Parameter::ModSpeed, corner.modSpeed);
    set(patch, Parameter::ModDepth, corner.modDepth);
    set(patch, Parameter::ModBpmSync, corner.modSpeed > 100 ? 1 : 0);
    set(patch, Parameter::AmpEgDecay, corner.ampEgDecay ? 1 : 0);
    set(patch, Parameter::EgIntensity, corner.egIntensity);
    set(patch, Parameter::EgTime, 127);
    set(patch, Parameter::Glide, 40);
    set(patch, Parameter::TuneCents, 50);
    set(patch, Parameter::MasterTuneCents, 50);
    return patch;
}

// A looped wave with loud, clipped content for the PCM modes.
struct LoudWave
{
    std::vector<float> samples;
    PcmWave wave{};

    LoudWave()
        : samples(3000)
    {
        Random random;
        for (auto& sample : samples)
            sample = static_cast<float>(random.next() * 8.0);
        // The wave points into the vector's buffer, so this object has to outlive the voices that
        // play it, and a copy would still point at the original's samples.
        wave.data = samples.data();
        wave.frameCount = static_cast<std::uint32_t>(samples.size());
        wave.sampleRate = 192000.0;
        // With root key 0 and a 192 kHz source, note 127 at 44.1 kHz asks for 2^(127/12) x 4.35,
        // about 6700 frames per output sample. That is more than two passes of the 2980-frame loop
        // in a single step.
        wave.rootKey = 0;
        wave.loopStart = 10;
        wave.loopEnd = 2990;
    }
};

class SynthVoiceSweep : public ::testing::TestWithParam<int>
{
};

// One second per combination: start a note, slide legato half-way, release at three
// quarters. Every output sample must be finite and within the voice's headroom.
TEST_P(SynthVoiceSweep, OutputStaysFiniteAndBounded)
{
    const int mode = GetParam();
    static const LoudWave loud;
    const PcmWave* waves[] = {nullptr, &loud.wave};
    const bool pcm = isPcmMode(mode);

    // Two rates, eight corners, two notes and two kinds of input make 64 one-second runs per mode.
    for (double sampleRate : {44100.0, 96000.0})
        for (const Corner& corner : corners)
            for (int note : {0, 127})
                for (bool hostile : {false, true})
                {
                    // The wave is given to PCM modes in the hostile runs, so their ordinary runs
                    // cover a PCM mode with no wave at all.
                    const PcmWave* wave = waves[pcm && hostile ? 1 : 0];
                    const Patch patch = patchFor(mode, corner);
                    Voice voice;
                    voice.setSampleRate(sampleRate);
                    voice.noteOn(note, patch, 300.0, wave, false);
                    Random noise;
                    const int length = static_cast<int>(sampleRate);
                    float loudest = 0.0f;
                    for (int n = 0; n < length; ++n)
                    {
                        // The slide crosses the whole keyboard, from 0 to 127 or back, while the
                        // tempo drops from 300 to 20.
                        if (n == length / 2)
                            voice.noteOn(127 - note, patch, 20.0, wave, true);
                        if (n == length * 3 / 4)
                            voice.release();
                        const float input = hostile ? hostileInput(n, noise) : static_cast<float>(noise.next());
                        const dsp::Stereo out = voice.render(input);
                        // This has to come before the maximum: comparisons with NaN are false, so
                        // std::max could drop a NaN unnoticed. FAIL also leaves the test at the
                        // first bad sample.
                        if (!std::isfinite(out.left) || !std::isfinite(out.right))
                            FAIL() << corner.name << " note " << note << " rate " << sampleRate << " sample " << n;
                        loudest = std::max({loudest, std::abs(out.left), std::abs(out.right)});
                    }
                    EXPECT_LE(loudest, 1.1f) << corner.name << " note " << note << " rate " << sampleRate;
                }
}

// A patch filled in by hand, bypassing set(): every field at an extreme of its type.
TEST_P(SynthVoiceSweep, RawPatchWithExtremeFieldsStaysFinite)
{
    const int mode = GetParam();
    static const LoudWave loud;
    // Four patches per mode: the int fields at their minimum or maximum, combined with the byte
    // fields at 0 or 255.
    for (int extreme : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        for (std::uint8_t small : {std::uint8_t{0}, std::uint8_t{255}})
        {
            Patch patch;
            patch.mode = static_cast<std::uint8_t>(mode);
            patch.wave = patch.edit1 = patch.edit2 = extreme;
            patch.filter = small;
            patch.cutoff = patch.egIntensity = patch.resonance = patch.drive = patch.egTime = extreme;
            patch.ampEgDecay = small != 0;
            patch.glide = patch.pan = patch.level = patch.tuneCents = patch.masterTuneCents = extreme;
            patch.modType = small;
            patch.modDest = small == 0 ? std::uint8_t{0} : std::uint8_t{5};
            patch.modSpeed = patch.modDepth = extreme;
            patch.modBpmSync = small != 0;

            Voice voice;
            voice.noteOn(extreme, patch, std::numeric_limits<double>::infinity(), &loud.wave, false);
            Random noise;
            for (int n = 0; n < 8820; ++n)
            {
                // The second start jumps to the opposite extreme note with a NaN tempo, after the
                // infinite tempo of the first.
                if (n == 4410)
                    voice.noteOn(extreme < 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min(), patch, std::numeric_limits<double>::quiet_NaN(), &loud.wave, true);
                const dsp::Stereo out = voice.render(hostileInput(n, noise));
                ASSERT_TRUE(std::isfinite(out.left) && std::isfinite(out.right)) << extreme << " sample " << n;
                ASSERT_LE(std::max(std::abs(out.left), std::abs(out.right)), 1.1f);
            }
        }
}

TEST(SynthVoice, UnknownModeIsSilent)
{
    Patch patch;
    patch.mode = 200;
    Voice voice;
    voice.noteOn(60, patch, 120.0, nullptr, false);
    Random noise;
    for (int n = 0; n < 4410; ++n)
    {
        const dsp::Stereo out = voice.render(hostileInput(n, noise));
        ASSERT_EQ(out.left, 0.0f);
        ASSERT_EQ(out.right, 0.0f);
    }
    // Silence from an unknown mode does not end the note: the voice stays active while it is held.
    EXPECT_TRUE(voice.isActive());
}

// Range leaves out its upper end, so this makes Mode0 to Mode15.
INSTANTIATE_TEST_SUITE_P(EveryMode, SynthVoiceSweep, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int>& p) { return "Mode" + std::to_string(p.param); });
} // namespace
} // namespace kiv::synth
