#include "SongRig.h"

#include <limits>

using namespace kiv::song;
using namespace kiv::song::test;
using kiv::seq::Pattern;

namespace
{

class SongSeekTest : public SongRig
{
protected:
    void SetUp() override
    {
        // 1: a page of sixteenths at 120 bpm; 2: eight sixteenths at 90 bpm
        // with drum 2 on step 4 and drum 1 on step 6.
        writePattern(2,
                     [](Pattern& p)
                     {
                         p.setLastStep(8);
                         p.tempo = 90.0;
                         p.setTrigger(1, 4, true);
                         p.setTrigger(0, 6, true);
                     });
        addPosition(1);
        addPosition(2);
        addEvent(0, 1.0, EventType::Mute, 4, 0, 1.0f);
        addEvent(1, 0.25, EventType::Mute, 5, 0, 1.0f);
        addEvent(1, 0.5, EventType::Tempo, -1, 0, 150.0f);
        addEvent(1, 0.5, EventType::Drum, 0, 0, 100.0f); // before the target: not replayed
        addEvent(1, 1.0, EventType::Tempo, -1, 0, 200.0f);
        addEvent(1, 1.5, EventType::Drum, 0, 0, 100.0f);
        mutes[1] = 0x0001;
        mutes[2] = 0x0080;
    }

    std::array<std::uint16_t, kiv::seq::kPatterns> mutes {};

    void resume()
    {
        player.paused = false;
        player.sequencer.paused = false;
    }
};

} // namespace

TEST_F(SongSeekTest, LandsSilentlyWithTheRulesAndEarlierEventsThenPlaysOn)
{
    struct Case
    {
        bool muteHold;
        std::uint16_t mutes;
    };
    // Without mute hold pattern 2 brings its own mask; with it pattern 1's
    // mask and every earlier mute event hold.
    const Case cases[] = { { false, 0x00A0 }, { true, 0x0031 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.muteHold);
        song.muteHold = c.muteHold;
        prepare(mutes);
        log = {};
        clock = 0;
        ASSERT_TRUE(player.seek(song, *store, 1, 1.0));
        EXPECT_TRUE(player.paused);
        EXPECT_TRUE(player.sequencer.paused);
        EXPECT_EQ(player.position, 1u);
        EXPECT_EQ(player.beat, 1.0);
        EXPECT_EQ(player.tempo, 150.0);
        EXPECT_EQ(player.mutes, c.mutes);
        EXPECT_EQ(player.sequencer.step, 4);
        run(1000);
        EXPECT_TRUE(log.outputs.empty());

        resume();
        log = {};
        clock = 0;
        run(8000);
        ASSERT_GE(log.outputs.size(), 3u);
        const auto& entry = log.outputs[0];
        EXPECT_EQ(entry.kind, Playback::kPositionEntered);
        EXPECT_EQ(entry.offset, 0);
        EXPECT_EQ(entry.position, 1);
        EXPECT_EQ(entry.tempo, 150.0); // kept, not the pattern's 90
        EXPECT_EQ(entry.mutes, c.mutes); // kept, not looked up again
        // The tempo event at the target plays at once; the hit on step 4 at
        // exactly the target still sounds.
        EXPECT_EQ(log.outputs[1].kind, Playback::kSongEvent);
        EXPECT_EQ(log.outputs[1].tempo, 200.0);
        EXPECT_EQ(OutputLog::offsets(log.triggers(1)), (std::vector<int> { 0 }));
        // Half a quarter later at 200 bpm the recorded hit replaces drum 1's step 6.
        const auto recorded = log.ofKind(Playback::kSongEvent);
        ASSERT_EQ(recorded.size(), 2u);
        EXPECT_EQ(recorded[1].offset, 7200);
        EXPECT_TRUE(log.triggers(0).empty());
    }
}

TEST_F(SongSeekTest, InsideAStepTheHitsBeforeThePointAreNotReplayed)
{
    prepare(mutes);
    ASSERT_TRUE(player.seek(song, *store, 1, 1.1));
    EXPECT_EQ(player.sequencer.step, 4);
    EXPECT_NEAR(player.sequencer.phase, 0.4, 1e-9);
    resume();
    run(1000);
    EXPECT_TRUE(log.triggers(1).empty());
}

TEST_F(SongSeekTest, RefusesPointsOutsideTheSongAndChangesNothing)
{
    prepare(mutes);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::size_t position;
        double beat;
    };
    const Case cases[] = { { 2, 0.0 }, { 1, 2.0 }, { 1, 2.0 - 1e-12 }, { 1, 5.0 }, { 1, -0.5 }, { 1, nan } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.beat);
        startAt(0);
        run(10);
        EXPECT_FALSE(player.seek(song, *store, c.position, c.beat));
        EXPECT_TRUE(player.active);
        EXPECT_FALSE(player.paused);
        EXPECT_EQ(player.position, 0u);
        EXPECT_EQ(player.sequencer.step, 0);
    }
}
