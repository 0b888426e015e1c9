/*
 * Plays known signals through the part router and the output stage behind it, and compares the
 * main and individual pairs with sums worked out in the tests. A frame goes in a fixed order:
 * beginFrame takes the metronome pairs, addPart puts each part on the mix its route picks, and
 * finishFrame runs effects, tube and master and returns both pairs. Tests of the stage alone skip
 * the router and write dryBus before each finishFrame. Most effects are set to pass their input on
 * unchanged, so that a plain sum can serve as the reference.
 */
#include "dsp/AudioInput.h"
#include "dsp/EffectsOutput.h"
#include "dsp/PartOutputAdapter.h"
#include "support/HostileInput.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace
{

using kiv::dsp::EffectSettings;
using kiv::dsp::OutputFrame;
using kiv::dsp::PartOutputAdapter;
using kiv::dsp::Stereo;

// The expected sums rely on this setting handing its input on unchanged, which lets a sent part
// count the same as a dry one.
constexpr EffectSettings kThrough { 16, 0, 0 };
constexpr EffectSettings kSilencer { 11, 0, 0 }; // distortion at output level 0
constexpr EffectSettings kRing { 7, 40, 127 }; // ring modulator, fully wet

// Starts with three pass-through effects, so a test changes only the routes and settings it is
// about and everything else stays a plain sum.
struct Fixture
{
    Fixture()
    {
        adapter.prepare(44100.0);
        adapter.output.settings = { kThrough, kThrough, kThrough };
    }

    // One frame with a different signal per part, plus the metronome pairs.
    OutputFrame frame(int n, Stereo metronomeMain = {}, Stereo metronomeIndividual = {}, float input = 0.0f)
    {
        adapter.beginFrame(metronomeMain, metronomeIndividual);
        for (int part = 0; part < PartOutputAdapter::kParts; ++part)
            adapter.addPart(part, partSignal(part, n));
        return adapter.finishFrame(input, 120.0);
    }

    // Depends on nothing but part and n, so a test can work out the expected mix again after the
    // frame is rendered. The right channel is -0.6 times the left, which makes a swapped or copied
    // channel show up: part 0 at n = 0 gives about 0.0005 and -0.0003.
    static Stereo partSignal(int part, int n)
    {
        const float x = std::sin(0.01f * static_cast<float>((part + 1) * (n + 1)));
        return { 0.05f * x, -0.03f * x };
    }

    PartOutputAdapter adapter;
};

TEST(EffectsOutput, ThroughEffectsAndNoIndividualTheOutputIsTheSumOfAllParts)
{
    Fixture f;
    // Parts 0, 3, 6, 9 and 12 stay dry and the others are sent. Parts 7 and 11 are sent with
    // select 3, one past the last effect, and must still be heard.
    for (int part = 0; part < 14; ++part)
        f.adapter.setRoute(part, false, part % 3 != 0, part % 4);
    for (int n = 0; n < 200; ++n)
    {
        const Stereo click { 0.01f, 0.02f };
        const OutputFrame out = f.frame(n, click);
        Stereo sum = click;
        for (int part = 0; part < 14; ++part)
        {
            sum.left += Fixture::partSignal(part, n).left;
            sum.right += Fixture::partSignal(part, n).right;
        }
        // The stage and this loop may add the parts in a different order, so the float sums can
        // differ in their last bits.
        ASSERT_NEAR(out.main.left, sum.left, 1e-6f) << n;
        ASSERT_NEAR(out.main.right, sum.right, 1e-6f) << n;
        ASSERT_EQ(out.individual.left, 0.0f);
    }
}

TEST(EffectsOutput, SentPartsFeedTheirEffectInsteadOfTheDryMix)
{
    Fixture f;
    f.adapter.output.settings[1] = kSilencer;
    f.adapter.setRoute(3, false, true, 1); // silenced through effect 2
    f.adapter.setRoute(4, false, true, 9); // select held to effect 3 (through)
    f.adapter.setRoute(5, false, false, 1); // select without send stays dry
    // The select is held to its range when the route is set, so the stored value is already 2, the
    // zero-based index of effect 3.
    EXPECT_EQ(f.adapter.routes[4].select, 2);

    for (int n = 0; n < 50; ++n)
    {
        const OutputFrame out = f.frame(n);
        // Only part 3 is missing from the sum. Part 5 has the same select but no send, so losing
        // it too would mean that select alone had moved a part.
        float expected = 0.0f;
        for (int part = 0; part < 14; ++part)
            if (part != 3)
                expected += Fixture::partSignal(part, n).left;
        ASSERT_NEAR(out.main.left, expected, 1e-6f) << n;
    }
}

TEST(EffectsOutput, ChainOneTwoSendsEffectOneOnlyThroughEffectTwo)
{
    // Only part 0 plays, into effect 1.
    auto run = [](bool chain12, EffectSettings second)
    {
        // Each run gets its own adapter, so no effect state carries over and the runs can be
        // compared with each other.
        PartOutputAdapter adapter;
        adapter.prepare(44100.0);
        adapter.output.settings = { kRing, second, kThrough };
        adapter.output.chain12 = chain12;
        adapter.setRoute(0, false, true, 0);
        float energy = 0.0f;
        for (int n = 0; n < 500; ++n)
        {
            adapter.beginFrame({}, {});
            adapter.addPart(0, { 0.5f, 0.5f });
            // Absolute values keep the positive and negative halves of the wave from cancelling,
            // so a total of 0 means that every frame was silent.
            energy += std::fabs(adapter.finishFrame(0.0f, 120.0).main.left);
        }
        return energy;
    };
    EXPECT_GT(run(false, kSilencer), 1.0f); // heard directly
    EXPECT_EQ(run(true, kSilencer), 0.0f); // chained into a silent effect 2
    // With a pass-through effect 2 the chain changes the path but not the sound; the tolerance
    // covers rounding summed over 500 frames.
    EXPECT_NEAR(run(true, kThrough), run(false, kThrough), 1e-3f);
}

TEST(EffectsOutput, ChainTwoThreeSendsEffectTwoOnlyThroughEffectThree)
{
    PartOutputAdapter adapter;
    adapter.prepare(44100.0);
    adapter.output.settings = { kThrough, kThrough, kSilencer };
    adapter.output.chain23 = true;
    adapter.setRoute(0, false, true, 1);
    adapter.beginFrame({}, {});
    adapter.addPart(0, { 0.5f, 0.5f });
    // Effect 2 passes its input on, so without the chain this part would reach the main output;
    // exact silence shows that its direct path is closed.
    EXPECT_EQ(adapter.finishFrame(0.0f, 120.0).main.left, 0.0f);
}

TEST(EffectsOutput, IndividualPartsBypassEffectsTubeAndMaster)
{
    Fixture f;
    f.adapter.setRoute(2, true, true, 0); // individual wins over the send
    f.adapter.setRoute(7, true, false, 0);
    f.adapter.output.settings = { kRing, { 0, 127, 127 }, { 14, 20, 100 } };
    f.adapter.output.tubeGain = 1.0f;
    // A master of 0 would wipe out, and a tube gain of 1 would bend, any part of the individual
    // mix that ran through them. The individual sums below can therefore hold only if both are
    // bypassed.
    f.adapter.output.masterVolume = 0.0f;
    const Stereo click { 0.1f, 0.2f };
    for (int n = 0; n < 100; ++n)
    {
        const OutputFrame out = f.frame(n, {}, click);
        const Stereo a = Fixture::partSignal(2, n);
        const Stereo b = Fixture::partSignal(7, n);
        ASSERT_FLOAT_EQ(out.individual.left, click.left + a.left + b.left);
        ASSERT_FLOAT_EQ(out.individual.right, click.right + a.right + b.right);
        ASSERT_EQ(out.main.left, 0.0f);
    }

    // With only the individual parts playing, the main output stays silent at full master.
    PartOutputAdapter alone;
    alone.prepare(44100.0);
    alone.output.settings = { kRing, { 0, 127, 127 }, { 14, 20, 100 } };
    alone.setRoute(2, true, true, 0);
    for (int n = 0; n < 100; ++n)
    {
        alone.beginFrame({}, {});
        alone.addPart(2, { 0.7f, -0.7f });
        const OutputFrame out = alone.finishFrame(0.0f, 120.0);
        ASSERT_EQ(out.main.left, 0.0f);
        ASSERT_EQ(out.main.right, 0.0f);
        // One part and a silent metronome leave nothing to round, so the sample must come out
        // exactly as it went in.
        ASSERT_EQ(out.individual.left, 0.7f);
    }
}

TEST(EffectsOutput, TubeKeepsFullScaleAndCompressesLargerValuesMore)
{
    kiv::dsp::EffectsOutput stage;
    stage.prepare(44100.0);
    stage.settings = { kThrough, kThrough, kThrough };
    stage.tubeGain = 1.0f;
    // Loads dryBus anew for each value. The right channel gets the negated value, so one call can
    // check both signs of the curve.
    auto through = [&](float v)
    {
        stage.dryBus = { v, -v };
        return stage.finishFrame(0.0f, 120.0).main;
    };
    EXPECT_EQ(through(1.0f).left, 1.0f);
    EXPECT_EQ(through(1.0f).right, -1.0f);
    // These are gains, output over input. With the curve tanh(11 v) / tanh(11) they come to about
    // 10.0 at 0.05, 3.3 at 0.3 and 1.25 at 0.8: they fall as the level rises but stay above 1
    // below full scale.
    const float small = through(0.05f).left / 0.05f;
    const float middle = through(0.3f).left / 0.3f;
    const float large = through(0.8f).left / 0.8f;
    EXPECT_GT(small, middle);
    EXPECT_GT(middle, large);
    EXPECT_GT(large, 1.0f);

    // At gain 0 the sample must pass bit for bit, not just come close to a straight line.
    stage.tubeGain = 0.0f;
    EXPECT_EQ(through(0.3f).left, 0.3f);
    stage.tubeGain = 5.0f; // held to 1
    EXPECT_FLOAT_EQ(through(0.3f).left, std::tanh(11.0f * 0.3f) / std::tanh(11.0f));
}

TEST(EffectsOutput, AudioInputIsAddedOnlyWithThruAndItsLevelIsClamped)
{
    kiv::dsp::EffectsOutput stage;
    stage.prepare(44100.0);
    stage.settings = { kThrough, kThrough, kThrough };
    // The level is held to 0..2: a level of 3 gives 0.25 * 2 = 0.5, and -1 gives 0. A NaN input
    // counts as silence. The one input sample goes to both channels, and these products are exact
    // in binary, so the checks need no tolerance.
    const struct
    {
        bool thru;
        float level;
        float input;
        float expected;
    } cases[] = {
        { false, 1.0f, 0.25f, 0.0f }, { true, 1.0f, 0.25f, 0.25f }, { true, 0.5f, 0.25f, 0.125f },
        { true, 3.0f, 0.25f, 0.5f },  { true, -1.0f, 0.25f, 0.0f }, { true, 1.0f, NAN, 0.0f },
    };
    for (const auto& c : cases)
    {
        stage.audioInThru = c.thru;
        stage.audioInputLevel = c.level;
        stage.dryBus = {};
        const OutputFrame out = stage.finishFrame(c.input, 120.0);
        EXPECT_EQ(out.main.left, c.expected) << c.thru << " " << c.level;
        EXPECT_EQ(out.main.right, c.expected) << c.thru << " " << c.level;
    }
}

// Huge input used to overflow the thru sum to Inf, which the bypassed tube
// passed on and master 0 turned into NaN.
TEST(EffectsOutput, ThruTakesAbsurdInputAtTheInputBound)
{
    kiv::dsp::EffectsOutput stage;
    stage.prepare(44100.0);
    stage.settings = { kThrough, kThrough, kThrough };
    stage.audioInThru = true;
    stage.audioInputLevel = 2.0f;
    for (float tube : { 0.0f, 1.0f })
    {
        for (float master : { 0.0f, 1.0f })
        {
            stage.tubeGain = tube;
            stage.masterVolume = master;
            for (const auto& input : kiv::test::kHostileInputs)
            {
                for (std::uint32_t i = 0; i < 64; ++i)
                {
                    stage.dryBus = { 0.5f, -0.5f };
                    const float x = input.sample(i);
                    const OutputFrame out = stage.finishFrame(x, 120.0);
                    ASSERT_TRUE(std::isfinite(out.main.left) && std::isfinite(out.main.right))
                        << input.name << " tube " << tube << " master " << master;
                    // Only the bypassed tube leaves a linear sum that can be written down: dry 0.5
                    // plus the bounded input at level 2, times the master. With the tube on, only
                    // finiteness and the limit below are checked.
                    if (tube == 0.0f)
                    {
                        EXPECT_EQ(out.main.left, master * (0.5f + 2.0f * kiv::dsp::boundedInput(x))) << input.name;
                    }
                    // The largest magnitude the sum can reach: bounded input at level 2 plus the
                    // dry 0.5, with a master of at most 1.
                    EXPECT_LE(std::fabs(out.main.right), 2.0f * kiv::dsp::kAudioInputBound + 0.5f) << input.name;
                }
            }
        }
    }
}

TEST(EffectsOutput, MasterVolumeIsClampedAndPrepareKeepsSettings)
{
    kiv::dsp::EffectsOutput stage;
    // Set before prepare on purpose, since prepare must leave settings and chain switches as they
    // are.
    stage.settings = { EffectSettings { 2, 30, 90 }, kThrough, kThrough };
    stage.chain23 = true;
    stage.prepare(1000.0); // below 8 kHz: prepared for 8 kHz
    EXPECT_EQ(stage.units[0].sampleRate, 8000.0);
    // 32008 frames are just over four seconds at 8 kHz; looking at the third unit shows that the
    // raised rate reaches beyond the first.
    EXPECT_EQ(stage.units[2].delayFrames(), 32008u);
    EXPECT_EQ(stage.settings[0].edit2, 90);
    EXPECT_TRUE(stage.chain23);

    stage.settings[0] = kThrough;
    for (float master : { 2.0f, 0.5f, -1.0f })
    {
        stage.masterVolume = master;
        stage.dryBus = { 0.4f, 0.4f };
        // Master 2.0 is held to 1 and gives 0.4, 0.5 gives 0.2, and -1.0 is held to 0 and gives
        // silence.
        EXPECT_FLOAT_EQ(stage.finishFrame(0.0f, 120.0).main.left, 0.4f * std::clamp(master, 0.0f, 1.0f));
    }
}

TEST(EffectsOutput, APartPlaysOnItsOwnOutputOnlyWhenNothingWinsOverItAndTheHostHasItOn)
{
    using kiv::dsp::PartDestination;
    using kiv::dsp::PartRoute;
    struct Case
    {
        // The fields are individual, send, select and ownBus. Individual wins over a send, a send
        // wins over the own bus, and the own bus counts only while open is true; otherwise the
        // part falls back to the main mix. Select counts from 0, so 2 means Effect3.
        PartRoute route;
        bool open;
        PartDestination expected;
    };
    const Case cases[] = {
        { { false, false, 0, true }, true, PartDestination::OwnBus },
        { { false, false, 0, true }, false, PartDestination::Main }, // the host has it off
        { { false, true, 2, true }, true, PartDestination::Effect3 }, // a send keeps feeding its effect
        { { true, true, 0, true }, true, PartDestination::Individual },
        { { false, false, 0, false }, true, PartDestination::Main },
        { { false, true, 1, false }, false, PartDestination::Effect2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kiv::dsp::destinationOf(c.route, c.open), c.expected)
            << c.route.individual << c.route.send << c.route.ownBus << c.open;
}

TEST(EffectsOutput, PartsOnTheirOwnOutputsLeaveEveryMixFrameByFrameAndInSpans)
{
    // Parts 0..13 ask for their own output; the host has the odd ones on.
    // Each mix then holds exactly the parts that are not on their own output,
    // in the frame-by-frame form and the span form alike.
    constexpr int kFrames = 300;
    Fixture framewise;
    Fixture spanwise;
    for (auto* f : { &framewise, &spanwise })
    {
        for (int part = 0; part < 14; ++part)
            f->adapter.setRoute(part, part == 5, part == 7, 1, true);
        // Bit n stands for part n. Parts 5 and 7 are open here as well, so it is their routes, not
        // the host, that keep them off their own outputs.
        f->adapter.setOwnBusesOpen(0b10101010101010u | (1u << 5) | (1u << 7));
    }
    // Bits 1, 3, 9, 11 and 13: the odd parts without 5, which is individual, and 7, which is sent.
    EXPECT_EQ(framewise.adapter.ownBusParts(), 0b10101000001010u); // 5 and 7 go elsewhere

    std::array<std::array<Stereo, kFrames>, 14> parts {};
    std::array<const Stereo*, 14> partFrames {};
    for (int part = 0; part < 14; ++part)
    {
        for (int n = 0; n < kFrames; ++n)
            parts[static_cast<std::size_t>(part)][static_cast<std::size_t>(n)] = Fixture::partSignal(part, n);
        // The span form reads each part through a pointer, so parts has to stay alive and unmoved
        // until renderSpan returns.
        partFrames[static_cast<std::size_t>(part)] = parts[static_cast<std::size_t>(part)].data();
    }
    std::array<OutputFrame, kFrames> spans {};
    // 0x3fff has the low 14 bits set, one for each part, so the parts on their own outputs are
    // handed in too and the router has to leave them out.
    spanwise.adapter.renderSpan(kFrames, nullptr, nullptr, 0x3fffu, partFrames.data(), nullptr, 120.0, spans.data());
    for (int n = 0; n < kFrames; ++n)
    {
        const OutputFrame out = framewise.frame(n);
        // The main mix holds the even parts, which the host has off, and part 7, which comes back
        // through the pass-through effect 2.
        float main = 0.0f;
        for (int part = 0; part < 14; ++part)
            if (part != 5 && (part % 2 == 0 || part == 7))
                main += Fixture::partSignal(part, n).left;
        ASSERT_NEAR(out.main.left, main, 1e-6f) << n;
        ASSERT_EQ(out.individual.left, Fixture::partSignal(5, n).left) << n;
        // The two forms must agree exactly, although the sum worked out above gets a tolerance for
        // its own order of additions.
        ASSERT_EQ(spans[static_cast<std::size_t>(n)].main.left, out.main.left) << n;
        ASSERT_EQ(spans[static_cast<std::size_t>(n)].main.right, out.main.right) << n;
        ASSERT_EQ(spans[static_cast<std::size_t>(n)].individual.left, out.individual.left) << n;
    }
}

} // namespace
