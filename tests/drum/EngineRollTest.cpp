/*
 * Checks the timing of rolls and of block events by making every hit audible for a single output
 * sample. triggerStep starts the first hit and leaves the later ones pending inside the engine,
 * and rendering moves time forward until they fire. The tests therefore trigger first, then render
 * sample by sample or in blocks, and compare the positions and levels of the non-zero samples.
 * pendingRolls shows how many rolls still have hits to come.
 */
#include "drum/Engine.h"

#include "drum/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kiv::drum
{
namespace
{
using namespace test;

// A one-frame slot sounds for exactly one output sample, so every hit shows up as a single
// non-zero sample at the moment it starts.
class EngineRolls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank = std::make_unique<Bank>();
        // The two slots differ in level, 0.25 against 1.0, so a sum reveals which sample sounded
        // and how many times.
        setConstant(*bank, 1, 1, 44100.0, 0.25f, 0.25f);
        setConstant(*bank, 2, 1, 44100.0, 1.0f, 1.0f);
        engine.prepare(44100.0);
        rolling = hit(1);
        rolling.roll = true;
    }

    // Renders count samples and returns the positions where the part is not silent. Positions
    // count from this call, and the engine's time has moved on by count samples afterwards.
    std::vector<int> hitSamples(int part, int count)
    {
        std::vector<int> hits;
        for (int k = 0; k < count; ++k)
            if (renderOne(engine, bank.get())[std::size_t(part)].left != 0.0f)
                hits.push_back(k);
        return hits;
    }

    std::unique_ptr<Bank> bank;
    Engine engine;
    Parameters rolling;
};

TEST_F(EngineRolls, RollSpreadsItsHitsEvenlyOverTheStep)
{
    const struct
    {
        // Spacing is stepSamples / count in whole samples: 1000 over 3 gives 333, so hits fall at
        // 0, 333 and 666. The count ends the roll there, although a fourth hit at 999 would still
        // fit in the step. Counts of 1 and 5 give a single hit, as does a spacing that would round
        // down to 0, such as 3 over 4.
        int count;
        int stepSamples;
        bool roll;
        std::vector<int> hits;
    } cases[] = {
        { 4, 1000, true, { 0, 250, 500, 750 } },
        { 3, 1000, true, { 0, 333, 666 } },
        { 2, 1000, true, { 0, 500 } },
        { 2, 2, true, { 0, 1 } },
        { 4, 3, true, { 0 } }, // step shorter than the hit count
        { 5, 1000, true, { 0 } },
        { 1, 1000, true, { 0 } },
        { 4, 1000, false, { 0 } }, // the part isn't set to roll
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " over " << c.stepSamples);
        engine.reset();
        Parameters p = rolling;
        p.roll = c.roll;
        engine.triggerStep(bank.get(), 0, p, false, 0, c.count, c.stepSamples);
        // The window is twice the longest step, so a hit that strayed past its step would be
        // caught too.
        EXPECT_EQ(hitSamples(0, 2000), c.hits);
        EXPECT_EQ(engine.pendingRolls(), 0);
    }
}

TEST_F(EngineRolls, RollHitsKeepTheAccentOfTheirStep)
{
    // Two hits over 10 samples fall at 0 and 5. An accent amount of 127 doubles the level, and the
    // second hit must be doubled as well.
    engine.triggerStep(bank.get(), 0, rolling, true, 127, 2, 10);
    const auto out = renderPartLeft(engine, bank.get(), 0, 6);
    EXPECT_NEAR(out[0], 2 * 0.25f * centreGain, 1e-6);
    EXPECT_NEAR(out[5], 2 * 0.25f * centreGain, 1e-6);
}

TEST_F(EngineRolls, RollRequestBeyondThirtyTwoPendingPlaysOnlyItsFirstHit)
{
    // Fills each roll slot from part 0, which also starts 32 voices at once. The request on part 1
    // then finds no slot left.
    for (int i = 0; i < Engine::rollSlotCount; ++i)
        engine.triggerStep(bank.get(), 0, rolling, false, 0, 2, 1000);
    Parameters other = rolling;
    other.sample = 2;
    engine.triggerStep(bank.get(), 1, other, false, 0, 2, 1000);
    EXPECT_EQ(engine.pendingRolls(), 32);

    const auto first = renderOne(engine, bank.get());
    EXPECT_NEAR(first[1].left, centreGain, 1e-6);
    // Together with the render above this covers samples 0 to 499, so the next one is sample 500,
    // where the second hits of the 1000-sample steps are due.
    for (int k = 1; k < 500; ++k)
        renderOne(engine, bank.get());
    const auto second = renderOne(engine, bank.get());
    EXPECT_NEAR(second[0].left, 32 * 0.25f * centreGain, 1e-5);
    EXPECT_EQ(second[1].left, 0.0f);
    EXPECT_EQ(engine.pendingRolls(), 0);
}

TEST_F(EngineRolls, BlockEventsLandOnTheirOffsetsInListOrder)
{
    TriggerEvent events[5];
    events[0].offset = -4; // late event: plays at the block's first sample
    events[0].parameters = hit(1);
    events[1].offset = 3;
    events[1].part = 1;
    events[1].parameters = hit(2);
    events[2].offset = 7; // out of order: holds back the one after it
    events[2].part = 2;
    events[2].parameters = hit(1);
    events[3].offset = 5;
    events[3].part = 3;
    events[3].parameters = hit(1);
    events[4].offset = 16; // at the block's end: never played
    events[4].part = 4;
    events[4].parameters = hit(1);

    float left[16] = {}, right[16] = {};
    engine.renderBlock(bank.get(), left, right, 16, events, 5);
    const float small = 0.25f * centreGain;
    // Sample 7 carries two hits: the event at offset 7 and the one listed after it, whose offset 5
    // has already passed by the time it is reached. Nothing sounds at 5.
    for (int k = 0; k < 16; ++k)
    {
        const float expected = k == 0 ? small : k == 3 ? centreGain : k == 7 ? 2 * small : 0.0f;
        EXPECT_NEAR(left[k], expected, 1e-6) << k;
    }
    // Zero voices also shows that the event at offset 16 was not started late or kept for a
    // following block.
    EXPECT_EQ(engine.activeVoices(), 0);
}

TEST_F(EngineRolls, StepEventsRollAcrossBlocksAndPlainEventsDoNot)
{
    TriggerEvent events[2];
    events[0].offset = 2;
    events[0].parameters = rolling;
    events[0].step = true;
    events[0].rollCount = 2;
    events[0].stepSamples = 40;
    // The copy keeps the roll count and step length but is not marked as a step, so those fields
    // must have no effect on part 1.
    events[1] = events[0];
    events[1].part = 1;
    events[1].step = false;

    float left[16] = {}, right[16] = {};
    engine.renderBlock(bank.get(), left, right, 16, events, 2);
    // One roll is pending, not two: only part 0 still has a hit to come when the block ends.
    EXPECT_EQ(engine.pendingRolls(), 1);
    float more[16] = {}, moreRight[16] = {};
    engine.renderBlock(bank.get(), more, moreRight, 16, nullptr, 0);
    // Second hit 20 samples after the first: sample 6 of the next block, for part 0 only.
    EXPECT_NEAR(left[2], 2 * 0.25f * centreGain, 1e-6);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(left[k], k == 2 ? left[2] : 0.0f) << k;
        EXPECT_NEAR(more[k], k == 6 ? 0.25f * centreGain : 0.0f, 1e-6) << k;
    }
    EXPECT_EQ(engine.pendingRolls(), 0);
}
} // namespace
} // namespace kiv::drum
