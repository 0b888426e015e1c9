/*
 * Checks the life of a voice in the drum engine: how it is allocated, choked, stolen, shaped and
 * freed. Tests trigger hits on a part and render one sample at a time, reading levels per part or
 * counting samples until no voice is active. Expected levels start from the constant sample value
 * times the centre pan gain of about 0.707, with level, accent and envelope as further factors.
 * Rendering is what advances time, so the order of trigger and render calls decides each voice's
 * age and position. The bank is passed with every call and has to stay the same while voices play
 * from it.
 */
#include "drum/Engine.h"

#include "drum/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace kiv::drum
{
namespace
{
using namespace test;

class EngineVoices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank = std::make_unique<Bank>();
        // One second of a constant value, so a change in the output comes from the engine's gains
        // or envelope and not from the sample.
        setConstant(*bank, 1, 44100, 44100.0, 0.5f, 0.5f);
        engine.prepare(44100.0);
    }

    std::unique_ptr<Bank> bank;
    Engine engine;
};

TEST_F(EngineVoices, FullPoolTakesFreedVoicesFirstThenStealsTheOldestEarliestInPool)
{
    engine.trigger(bank.get(), 6, hit(1), false, 0); // voice 0, part 6B
    for (int i = 0; i < 63; ++i)
        engine.trigger(bank.get(), 1, hit(1), false, 0); // voices 1..63, all the same age
    // Ages all 64 voices by 100 samples, so that a voice started next is clearly younger than the
    // rest.
    for (int k = 0; k < 100; ++k)
        renderOne(engine, bank.get());
    ASSERT_EQ(engine.activeVoices(), 64);

    // 6A chokes 6B; its new voice takes the freed voice 0 and is the youngest.
    engine.trigger(bank.get(), 5, hit(1), false, 0);
    EXPECT_EQ(engine.activeVoices(), 64);
    // The 65th hit steals one of the 63 oldest (voice 1), never the young 6A voice.
    engine.trigger(bank.get(), 2, hit(1), false, 0);
    EXPECT_EQ(engine.activeVoices(), 64);

    // Part 1 lost exactly one of its 63 voices to the steal, which leaves 62. The voice on part 5
    // survives because it was the youngest, and part 6 stays choked.
    const auto frames = renderOne(engine, bank.get());
    EXPECT_NEAR(frames[1].left, 62 * 0.5f * centreGain, 1e-4);
    EXPECT_NEAR(frames[2].left, 0.5f * centreGain, 1e-6);
    EXPECT_NEAR(frames[5].left, 0.5f * centreGain, 1e-6);
    EXPECT_EQ(frames[6].left, 0.0f);
}

TEST_F(EngineVoices, ChokePairsSilenceEachOtherInTheSameSampleAndCancelRolls)
{
    // Each pair is listed in both directions, since choking has to work from either side.
    const int pairs[][2] = { { 5, 6 }, { 6, 5 }, { 7, 8 }, { 8, 7 } };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair[0]);
        engine.reset();
        Parameters rolling = hit(1);
        rolling.roll = true;
        engine.triggerStep(bank.get(), pair[1], rolling, false, 0, 4, 1000);
        renderOne(engine, bank.get());
        // One roll counts as one pending entry, although three of its four hits are still to come.
        ASSERT_EQ(engine.pendingRolls(), 1);

        engine.trigger(bank.get(), pair[0], hit(1), false, 0);
        // The count must drop at once. If the roll survived, its next hit at sample 250 would
        // bring the choked part back and in turn choke the new hit.
        EXPECT_EQ(engine.pendingRolls(), 0);
        EXPECT_EQ(engine.activeVoices(), 1);
        const auto frames = renderOne(engine, bank.get());
        EXPECT_EQ(frames[std::size_t(pair[1])].left, 0.0f);
        EXPECT_GT(frames[std::size_t(pair[0])].left, 0.0f);
    }
}

TEST_F(EngineVoices, OtherPartsChokeNothingAndNoPartChokesItself)
{
    // Holds only one part of each choke pair, 5 and 7, so nothing here may be cut. Seven parts hit
    // twice give 14 voices, and each part sounds at double level.
    const int parts[] = { 0, 1, 2, 3, 4, 5, 7 };
    for (int round = 0; round < 2; ++round)
        for (int part : parts)
            engine.trigger(bank.get(), part, hit(1), false, 0);
    EXPECT_EQ(engine.activeVoices(), 14);
    const auto frames = renderOne(engine, bank.get());
    for (int part : parts)
        EXPECT_NEAR(frames[std::size_t(part)].left, 2 * 0.5f * centreGain, 1e-6) << part;
}

TEST_F(EngineVoices, UnplayableHitsStartNothingAndChokeNothing)
{
    engine.trigger(bank.get(), 6, hit(1), false, 0);
    struct Case
    {
        const Bank* bank;
        int part;
        int sample;
    };
    // Part 5 would choke the voice on part 6, so the cases with a bad sample or no bank show that
    // a hit is validated before the choke happens. Slot 208 is one past the last slot, and parts
    // -1 and 9 lie outside the part range.
    const Case cases[] = {
        { bank.get(), 5, 0 }, { bank.get(), 5, 208 }, { bank.get(), 5, 2 } /* empty slot */,
        { nullptr, 5, 1 },    { bank.get(), -1, 1 },  { bank.get(), 9, 1 },
    };
    for (const Case& c : cases)
        engine.trigger(c.bank, c.part, hit(c.sample), false, 0);
    EXPECT_EQ(engine.activeVoices(), 1);
    EXPECT_GT(renderOne(engine, bank.get())[6].left, 0.0f);
}

TEST_F(EngineVoices, ShortestEnvelopeEndsALongerSampleAfterThreeMilliseconds)
{
    // An envelope time of 0 means 3 ms, or 132.3 samples at 44.1 kHz. Samples 0 to 132 sound, 133
    // in all. With the amp EG switch on, the level holds at full until the cut.
    Parameters p = hit(1, 0);
    p.ampEg = true;
    engine.trigger(bank.get(), 0, p, false, 0);
    const auto out = renderPartLeft(engine, bank.get(), 0, 200);
    // 3 ms at 44.1 kHz: sample 132 is the last whose elapsed time is under 0.003 s.
    EXPECT_NEAR(out[0], 0.5f * centreGain, 1e-6);
    EXPECT_NEAR(out[132], 0.5f * centreGain, 1e-6);
    EXPECT_EQ(out[133], 0.0f);
    EXPECT_EQ(engine.activeVoices(), 0);

    // Without the amp EG switch the level falls linearly over the same time.
    p.ampEg = false;
    engine.trigger(bank.get(), 0, p, false, 0);
    const auto fall = renderPartLeft(engine, bank.get(), 0, 200);
    const double seconds = 0.003;
    // The level falls along 1 - t / 0.003: at sample 44 about 0.667 of it is left, at sample 132
    // only about 0.002.
    for (int k : { 0, 44, 88, 132 })
        EXPECT_NEAR(fall[std::size_t(k)], 0.5 * centreGain * (1.0 - k / 44100.0 / seconds), 1e-6) << k;
    EXPECT_EQ(fall[133], 0.0f);
}

TEST_F(EngineVoices, LongestEnvelopeLastsEightSeconds)
{
    // Ten seconds of sample outlast the eight-second envelope, so the envelope and not the end of
    // the sample frees the voice.
    setConstant(*bank, 3, 10 * 44100, 44100.0, 0.5f, 0.5f);
    engine.trigger(bank.get(), 0, hit(3, 127), false, 0);
    EXPECT_NEAR(voiceLength(engine, bank.get()), 8 * 44100, 1);
}

TEST_F(EngineVoices, SampleAtHalfTheOutputRateLastsTwiceAsLongAndIsInterpolated)
{
    setRamp(*bank, 2, 100, 22050.0, 0.01f);
    // The read position moves half a frame per output sample, so 100 frames last 200 samples.
    // Output 199 reads position 99.5, which has no following frame to blend with, and so gives
    // frame 99 unchanged.
    engine.trigger(bank.get(), 0, hit(2), false, 0);
    const auto out = renderPartLeft(engine, bank.get(), 0, 201);
    EXPECT_NEAR(out[1], 0.005f * centreGain, 1e-6); // halfway between frames 0 and 1
    EXPECT_NEAR(out[2], 0.01f * centreGain, 1e-6);
    EXPECT_NEAR(out[199], 0.99f * centreGain, 1e-6); // last frame on its own
    EXPECT_EQ(out[200], 0.0f);

    // With the output rate equal to the sample's own rate the step becomes one frame, and the same
    // slot lasts 100 samples.
    engine.prepare(22050.0);
    engine.trigger(bank.get(), 0, hit(2), false, 0);
    EXPECT_EQ(voiceLength(engine, bank.get()), 100);
}

TEST_F(EngineVoices, InvalidOutputRateFallsBackTo44100)
{
    setConstant(*bank, 2, 441, 44100.0, 0.5f, 0.5f);
    for (double rate :
         { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        engine.prepare(rate);
        EXPECT_EQ(engine.sampleRate(), 44100.0);
        // Checks that the fallback rate really drives playback: 441 frames recorded at 44.1 kHz
        // last 441 samples only if the engine also runs at 44.1 kHz.
        engine.trigger(bank.get(), 0, hit(2), false, 0);
        EXPECT_EQ(voiceLength(engine, bank.get()), 441);
    }
}

TEST_F(EngineVoices, PitchControlResamplesByItsSemitoneCurve)
{
    const int frames = 4800;
    setConstant(*bank, 2, frames, 44100.0, 0.5f, 0.5f);
    // The points fit three slopes: a sixth of a semitone per step up to 6, a third up to 39 and a
    // half up to 63. So 12 gives 1 + 6 / 3 = 3 semitones and 40 gives 12 + 0.5 = 12.5. Values
    // beyond 63 stop at 24 semitones, and negative ones mirror the curve.
    const struct
    {
        int pitch;
        double semitones;
    } cases[] = { { 0, 0.0 },   { 3, 0.5 },     { 6, 1.0 },     { 12, 3.0 },   { 39, 12.0 },   { 40, 12.5 },
                  { 63, 24.0 }, { -39, -12.0 }, { -63, -24.0 }, { 100, 24.0 }, { -100, -24.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pitch);
        Parameters p = hit(2);
        p.pitch = c.pitch;
        engine.trigger(bank.get(), 0, p, false, 0);
        // An octave doubles the read speed. At +24 semitones the ratio is 4 and 4800 frames last
        // 1200 samples; at -24 they last 19200, still far below the eight-second envelope. A
        // fractional length rounds up, because the voice sounds as long as its position lies
        // inside the sample.
        const double ratio = std::exp2(c.semitones / 12.0);
        EXPECT_EQ(voiceLength(engine, bank.get()), int(std::ceil(frames / ratio)));
    }
}

TEST_F(EngineVoices, AccentRaisesLevelOnlyOnPartsThatTakeIt)
{
    // The factor is 1 + amount / 127, with the amount limited to 0..127: 64 gives about 1.504, 500
    // counts as 127 and -5 as 0. Both the hit's accent and the part's switch must be on.
    const struct
    {
        bool accent;
        bool enabled;
        int amount;
        double factor;
    } cases[] = {
        { true, true, 127, 2.0 },  { true, false, 127, 1.0 },
        { false, true, 127, 1.0 }, { true, true, 64, 1.0 + 64.0 / 127.0 },
        { true, true, 500, 2.0 },  { true, true, -5, 1.0 },
    };
    for (const auto& c : cases)
    {
        Parameters p = hit(1);
        p.level = 100;
        p.accentEnabled = c.enabled;
        engine.reset();
        engine.trigger(bank.get(), 0, p, c.accent, c.amount);
        EXPECT_NEAR(renderOne(engine, bank.get())[0].left, 0.5 * centreGain * 100.0 / 127.0 * c.factor, 1e-6)
            << c.amount << " " << c.enabled;
    }
}

TEST_F(EngineVoices, PanIsConstantPower)
{
    // Different channel values show that pan scales each channel by itself and never moves one
    // into the other: hard right leaves the right channel's 0.25 and drops the left's 0.5.
    setConstant(*bank, 2, 100, 44100.0, 0.5f, 0.25f);
    const struct
    {
        int pan;
        double left;
        // The pan angle is (pan / 63 + 1) * 45 degrees, with cosine for left and sine for right.
        // Pan 32 gives about 67.9 degrees, so left is 0.5 * 0.377 and right 0.25 * 0.926. Pan -100
        // stops at -63.
        double right;
    } cases[] = { { -63, 0.5, 0.0 },
                  { -100, 0.5, 0.0 },
                  { 0, 0.5 * centreGain, 0.25 * centreGain },
                  { 63, 0.0, 0.25 },
                  { 32, 0.5 * std::cos((32 / 63.0 + 1) * std::numbers::pi / 4),
                    0.25 * std::sin((32 / 63.0 + 1) * std::numbers::pi / 4) } };
    for (const auto& c : cases)
    {
        Parameters p = hit(2);
        p.pan = c.pan;
        engine.reset();
        engine.trigger(bank.get(), 3, p, false, 0);
        const auto frame = renderOne(engine, bank.get())[3];
        EXPECT_NEAR(frame.left, c.left, 1e-6) << c.pan;
        EXPECT_NEAR(frame.right, c.right, 1e-6) << c.pan;
    }
}

TEST_F(EngineVoices, RenderAddsTheSumOfAllPartsIntoTheBuffers)
{
    engine.trigger(bank.get(), 0, hit(1), false, 0);
    engine.trigger(bank.get(), 4, hit(1), false, 0);
    float left[8], right[8];
    for (int i = 0; i < 8; ++i)
    {
        // The buffers start at non-zero values because render has to add to what is there;
        // overwriting would lose the 1.0 and -1.0.
        left[i] = 1.0f;
        right[i] = -1.0f;
    }
    engine.render(bank.get(), left, right, 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(left[i], 1.0f + 2 * 0.5f * centreGain, 1e-6);
        EXPECT_NEAR(right[i], -1.0f + 2 * 0.5f * centreGain, 1e-6);
    }

    // A missing buffer or an empty count renders nothing and leaves time standing.
    engine.reset();
    engine.trigger(bank.get(), 0, hit(1, 0), false, 0);
    engine.render(bank.get(), nullptr, right, 1000);
    engine.render(bank.get(), left, nullptr, 1000);
    engine.render(bank.get(), left, right, 0);
    engine.render(bank.get(), left, right, -3);
    // The envelope of 3 ms spans 133 samples. Had one of the calls with a count of 1000 moved
    // time, the voice would already be gone and the length would be 0.
    EXPECT_EQ(voiceLength(engine, bank.get()), 133);
}

TEST_F(EngineVoices, ResetSilencesVoicesAndRollsButKeepsRateAndTempo)
{
    // Rate and tempo are set away from the fallback values of 44100 and 120, so a reset that
    // restored those would be noticed.
    engine.prepare(48000.0);
    engine.setTempo(90.0);
    Parameters rolling = hit(1);
    rolling.roll = true;
    engine.triggerStep(bank.get(), 0, rolling, false, 0, 2, 100);
    engine.reset();
    EXPECT_EQ(engine.activeVoices(), 0);
    EXPECT_EQ(engine.pendingRolls(), 0);
    EXPECT_EQ(engine.sampleRate(), 48000.0);
    EXPECT_EQ(engine.tempo(), 90.0);
    for (double bad : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        // The first bad value arrives while the tempo is 90, which shows that bad input selects
        // 120 instead of keeping the previous tempo.
        engine.setTempo(bad);
        EXPECT_EQ(engine.tempo(), 120.0);
    }
}
} // namespace
} // namespace kiv::drum
