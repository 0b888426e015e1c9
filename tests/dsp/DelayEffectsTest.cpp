/*
 * Sends impulses, ramps and steady levels through the effect unit and checks where echoes land,
 * how loud they are and on which side. Settings are written as type, edit 1, edit 2, and are
 * passed with the tempo on each call, so the unit itself keeps just running state such as the
 * delay line, write position, filter and LFO. A unit must be prepared before an effect is heard.
 * Several checks read that state directly to see what went into the line or what a reset left
 * behind.
 */
#include "EffectTestSignals.h"

#include "dsp/EffectProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::EffectSettings;
using kiv::dsp::Stereo;
using kiv::dsp::test::preparedUnit;

// Feeds a left impulse at frame 0 and returns `frames` outputs.
std::vector<Stereo> impulseResponse(EffectProcessor& unit, const EffectSettings& fx, double tempo, std::size_t frames)
{
    std::vector<Stereo> out;
    out.reserve(frames);
    // The unit is not reset first, so an impulse response is clean only on a freshly prepared or
    // reset unit.
    for (std::size_t i = 0; i < frames; ++i)
        out.push_back(unit.process({ i == 0 ? 1.0f : 0.0f, 0.0f }, fx, tempo));
    return out;
}

TEST(EffectProcessor, PassesInputThroughBeforePrepareAndForTypesAbove15)
{
    EffectProcessor unprepared;
    const Stereo in { 0.3f, -0.6f };
    const Stereo a = unprepared.process(in, { 11, 127, 127 }, 120.0);
    EXPECT_EQ(a.left, in.left);
    EXPECT_EQ(a.right, in.right);
    // Type 11 was asked for, yet lastType stays 0: an unprepared unit returns before it touches
    // its state.
    EXPECT_EQ(unprepared.writeIndex, 0u);
    EXPECT_EQ(unprepared.lastType, 0u);

    EffectProcessor unit = preparedUnit(44100.0);
    // Four seconds at 44.1 kHz are 176400 frames, and the line has 8 more.
    EXPECT_EQ(unit.delayFrames(), 176408u);
    for (std::uint8_t type : { 16, 17, 200, 255 })
    {
        const Stereo b = unit.process(in, { type, 127, 127 }, 120.0);
        EXPECT_EQ(b.left, in.left) << int(type);
        EXPECT_EQ(b.right, in.right) << int(type);
    }
}

TEST(EffectProcessor, SyncedDelayOfASixteenthBeatAt120IsFractionalAndPingPongs)
{
    EffectProcessor unit = preparedUnit(44100.0);
    // 1/16 beat at 120 bpm = 1378.125 frames; the left impulse comes back on the right.
    const auto out = impulseResponse(unit, { 1, 0, 127 }, 120.0, 1400);
    // The echo falls between two frames and is interpolated linearly: at frame 1378 the read point
    // lies 0.125 frames before the impulse, which leaves 0.875 of it, and frame 1379 gets the
    // other 0.125.
    EXPECT_FLOAT_EQ(out[1378].right, 0.875f);
    EXPECT_FLOAT_EQ(out[1379].right, 0.125f);
    EXPECT_EQ(out[1378].left, 0.0f);
    EXPECT_EQ(out[1377].right, 0.0f);
}

TEST(EffectProcessor, DelayLongerThanTheLineIsCappedAtItsEnd)
{
    EffectProcessor unit = preparedUnit(44100.0);
    // Four beats at 30 bpm ask for 8 s; the line holds N - 3 = 176405 frames.
    const auto out = impulseResponse(unit, { 1, 127, 127 }, 30.0, 176410);
    // The capped delay is a whole number of frames, so the echo arrives undivided at full level on
    // one frame.
    EXPECT_EQ(out[176404].right, 0.0f);
    EXPECT_FLOAT_EQ(out[176405].right, 1.0f);
}

TEST(EffectProcessor, ResetSilencesPendingEchoesAndKeepsTheLine)
{
    EffectProcessor unit = preparedUnit(44100.0);
    impulseResponse(unit, { 1, 0, 127 }, 120.0, 100);
    unit.reset();
    EXPECT_EQ(unit.delayFrames(), 176408u);
    EXPECT_EQ(unit.writeIndex, 0u);
    // 3000 frames reach past the time the cleared echo was due (frame 1378) and past its first
    // repeat (frame 2756).
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(unit.process({}, { 1, 0, 127 }, 120.0).right, 0.0f) << i;
}

TEST(EffectProcessor, FreeDelayWithoutWetLevelStaysDryButStillFeedsItsLine)
{
    EffectProcessor unit = preparedUnit(44100.0);
    const auto out = impulseResponse(unit, { 2, 0, 0 }, 120.0, 80);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_EQ(out[i].left, i == 0 ? 1.0f : 0.0f);
        ASSERT_EQ(out[i].right, 0.0f);
    }
    // The echo after 44.1 frames went back in with feedback 0.05, crossed to the right
    // (its own echo is not due before frame 88).
    float fedBack = 0.0f;
    // Summing the whole line avoids having to know the slots. The echo is split over two frames by
    // interpolation, 0.9 and 0.1 of it, and their sum is the feedback gain again.
    for (const Stereo& frame : unit.delayLine)
        fedBack += frame.right;
    EXPECT_NEAR(fedBack, 0.05f, 1e-6f);
}

TEST(EffectProcessor, SliceRepeatLoopsTheSliceBeforeTheCapturePoint)
{
    EffectProcessor unit = preparedUnit(44100.0);
    // Edit 1 = 54: period of one sixteenth (5512 frames at 120 bpm); 54 mod 4 = 2
    // gives a slice S of 1561.9 frames, looped every F = 1561 frames. Fully wet.
    const EffectSettings fx { 4, 54, 127 };
    // The ramp rises by 1e-5 per frame, so an output value tells which input frame is being
    // played.
    std::vector<float> ramp(12000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i) * 1e-5f;
    const auto out = kiv::dsp::test::runMono(unit, ramp, fx);

    const std::size_t capture = 5511;
    const double slice = (1.0 - 0.65 * 2.0 / 3.0) * (15.0 * 44100.0 / 120.0) / 2.0;
    // At the capture point the output is the input from one slice earlier, near frame 5511 -
    // 1561.9 = 3949, within one ramp step.
    EXPECT_NEAR(out[capture], (static_cast<double>(capture) - slice) * 1e-5, 1e-5);
    // Exact equality holds because each pass reads the same stored frames again. The bound keeps
    // both reads inside one period, before the next capture.
    for (std::size_t n = capture; n + 1561 < capture + 5512; ++n)
        ASSERT_EQ(out[n], out[n + 1561]) << n;
}

TEST(EffectProcessor, SyncedEffectsTakeABrokenTempoCalmly)
{
    // A missing tempo counts as 120, a tempo below 20 as 20; nothing reads outside the line.
    const double tempos[] = { NAN, INFINITY, -INFINITY, 0.0, -50.0, 1.0e9 };
    for (std::uint8_t type : { 1, 3, 4 })
    {
        for (double tempo : tempos)
        {
            EffectProcessor unit = preparedUnit(44100.0);
            for (int i = 0; i < 3000; ++i)
            {
                const Stereo y = unit.process({ i == 0 ? 1.0f : 0.0f, 0.2f }, { type, 60, 100 }, tempo);
                ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << int(type) << " " << tempo;
            }
        }
    }
    EffectProcessor missing = preparedUnit(44100.0);
    // The loop above asks only for finite output; this pins the value, which matches the echo at a
    // plain 120 bpm.
    const auto out = impulseResponse(missing, { 1, 0, 127 }, NAN, 1400);
    EXPECT_FLOAT_EQ(out[1378].right, 0.875f);
}

TEST(EffectProcessor, ChangingTypeResetsOnlyTheLfoAndCounter)
{
    EffectProcessor unit = preparedUnit(44100.0);
    for (int i = 0; i < 100; ++i)
        unit.process({ 0.5f, 0.5f }, { 2, 40, 40 }, 120.0);
    for (int i = 0; i < 100; ++i)
        unit.process({ 0.5f, 0.5f }, { 14, 40, 40 }, 120.0);
    // Slot 3 was written by the type 2 run, since writing starts at slot 0. That it is still
    // filled after the type 14 run shows the first change of type did not clear the line.
    ASSERT_NE(unit.delayLine[3].left, 0.0f);
    ASSERT_NE(unit.filterLow.left, 0.0f);
    const Stereo low = unit.filterLow;
    const Stereo echo = unit.delayLine[3];
    // Set by hand to values other than zero, so that clearing them can be seen.
    unit.lfoPhase = 1.0f;
    unit.counter = 7;

    // Type 16 passes input through, so any difference afterwards comes from the change of type and
    // not from an effect at work.
    unit.process({ 0.0f, 0.0f }, { 16, 0, 0 }, 120.0);
    EXPECT_EQ(unit.lfoPhase, 0.0f);
    EXPECT_EQ(unit.counter, 0u);
    EXPECT_EQ(unit.lastType, 16u);
    EXPECT_EQ(unit.filterLow.left, low.left);
    EXPECT_EQ(unit.delayLine[3].left, echo.left);
}

} // namespace
