#include "SongRig.h"

#include "song/Bank.h"
#include "song/SongEntry.h"

#include <climits>

using namespace kiv::song;
using namespace kiv::song::test;
using SeqEventType = kiv::seq::EventType;
using kiv::seq::MotionMode;
using kiv::seq::Pattern;

namespace
{

using Out = Playback::Output;

class SongPlaybackTest : public SongRig
{
protected:
    void SetUp() override
    {
        // 1: one page of sixteenths at 120 bpm (96000 samples), S1 and drum 1 on its first step.
        writePattern(1,
                     [](Pattern& p)
                     {
                         p.setStep(9, 0, true, 60, 75);
                         p.setTrigger(0, 0, true);
                     });
        // 2: eight sixteenths at 90 bpm (64000 samples), S1 on its first step, drum 2 on step 4.
        writePattern(2,
                     [](Pattern& p)
                     {
                         p.setLastStep(8);
                         p.tempo = 90.0;
                         p.setStep(9, 0, true, 60, 75);
                         p.setTrigger(1, 4, true);
                     });
        // 3: one step (6000 samples at 120 bpm), drum 1 on it.
        writePattern(3,
                     [](Pattern& p)
                     {
                         p.setLastStep(1);
                         p.setTrigger(0, 0, true);
                     });
    }
};

} // namespace

TEST_F(SongPlaybackTest, PlaysEachPositionsPatternInOrderWithItsTempoAndTranspose)
{
    song.tempo = 100.0;
    addPosition(1, 0);
    addPosition(2, 5);
    addPosition(1, -3);
    prepare();
    startAt(0);
    run(255999);
    EXPECT_TRUE(player.active);
    run(1);
    EXPECT_FALSE(player.active); // the third pattern ended with sample 255999
    run(1000);

    struct Entered
    {
        int offset, position, pattern, noteOffset;
        double tempo;
    };
    const Entered expected[] = { { 0, 0, 1, 0, 120.0 }, { 96000, 1, 2, 5, 90.0 }, { 160000, 2, 1, -3, 120.0 } };
    const auto entered = log.ofKind(Playback::kPositionEntered);
    ASSERT_EQ(entered.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entered[i].offset, expected[i].offset);
        EXPECT_EQ(entered[i].position, expected[i].position);
        EXPECT_EQ(entered[i].pattern, expected[i].pattern);
        EXPECT_EQ(entered[i].noteOffset, expected[i].noteOffset);
        EXPECT_EQ(entered[i].tempo, expected[i].tempo);
    }

    // Each position's synth note sounds at its first sample, transposed, and
    // carries the position it belongs to.
    const auto synth = log.triggers(9);
    ASSERT_EQ(synth.size(), 3u);
    EXPECT_EQ(OutputLog::offsets(synth), (std::vector<int> { 0, 96000, 160000 }));
    EXPECT_EQ(synth[0].patternEvent.note, 60);
    EXPECT_EQ(synth[1].patternEvent.note, 65);
    EXPECT_EQ(synth[2].patternEvent.note, 57);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(synth[i].position, int(i));
        EXPECT_EQ(synth[i].patternEvent.offset, synth[i].offset);
    }
    // Drum 2 on step 4 of the 90 bpm pattern: 4 x 8000 samples into position 1.
    EXPECT_EQ(OutputLog::offsets(log.triggers(1)), (std::vector<int> { 128000 }));
    EXPECT_EQ(OutputLog::offsets(log.triggers(0)), (std::vector<int> { 0, 160000 }));
    // Each position's entry comes before its pattern's events at the same sample.
    EXPECT_EQ(log.outputs.front().kind, Playback::kPositionEntered);

    // One call over the whole song gives the same outputs as one call per sample.
    const auto perSample = log.outputs;
    startAt(0);
    player.render(song, *store, 300000, kRate, 0.0, &OutputLog::record, &log);
    ASSERT_EQ(log.outputs.size(), perSample.size());
    for (std::size_t i = 0; i < perSample.size(); ++i)
    {
        EXPECT_EQ(log.outputs[i].offset, perSample[i].offset) << i;
        EXPECT_EQ(log.outputs[i].kind, perSample[i].kind) << i;
    }

    // A host tempo advances time instead of the song's tempos; the outputs
    // still report the song's tempo.
    startAt(0);
    run(200000, 240.0);
    const auto fast = log.ofKind(Playback::kPositionEntered);
    ASSERT_EQ(fast.size(), 3u);
    EXPECT_EQ(OutputLog::offsets(fast), (std::vector<int> { 0, 48000, 72000 }));
    EXPECT_EQ(fast[1].tempo, 90.0);
    EXPECT_FALSE(player.active);
}

TEST_F(SongPlaybackTest, ReplaysRecordedEventsAtTheirBeats)
{
    // Pattern 1 also plays drum 3 on steps 2 and 6 and moves S1's knob 5 each step.
    writePattern(1,
                 [](Pattern& p)
                 {
                     p.setStep(9, 0, true, 60, 75);
                     p.setTrigger(2, 2, true);
                     p.setTrigger(2, 6, true);
                     for (int s = 0; s < 16; ++s)
                         p.setMotion(9, 5, MotionMode::Smooth, s, 40);
                 });
    addPosition(1);
    addPosition(2);
    addEvent(0, 0.0, EventType::Knob, 9, 5, 10.0f);
    addEvent(0, 0.5, EventType::Drum, 2, 0, 100.0f);
    addEvent(0, 1.0, EventType::Mute, 3, 0, 1.0f);
    addEvent(0, 1.5, EventType::Tempo, -1, 0, 350.0f);
    addEvent(0, 2.0, EventType::Knob, 9, 5, 90.0f);
    addEvent(0, 2.0, EventType::Tempo, -1, 0, 140.0f);
    std::array<std::uint16_t, kiv::seq::kPatterns> mutes {};
    mutes[2] = 0x0080;
    prepare(mutes);
    startAt(0);
    run(160000);

    const auto recorded = log.ofKind(Playback::kSongEvent);
    ASSERT_EQ(recorded.size(), 6u);
    EXPECT_EQ(OutputLog::offsets(recorded), (std::vector<int> { 0, 12000, 24000, 36000, 48000, 48000 }));
    for (std::size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(recorded[i].songEvent, song.events[i]) << i;

    // The knob glides to its next move one second (48000 samples) later; the
    // last move has nothing to glide to.
    EXPECT_TRUE(recorded[0].glide);
    EXPECT_EQ(recorded[0].glideTarget, 90.0f);
    EXPECT_EQ(recorded[0].glideSamples, 48000);
    EXPECT_FALSE(recorded[4].glide);

    // The mute holds from its sample on; 350 bpm is ignored; 140 bpm takes over
    // at its own output and shortens the rest of the position.
    EXPECT_EQ(recorded[1].mutes, 0);
    EXPECT_EQ(recorded[2].mutes, 0x0008);
    EXPECT_EQ(recorded[3].tempo, 120.0);
    EXPECT_EQ(recorded[4].tempo, 120.0);
    EXPECT_EQ(recorded[5].tempo, 140.0);
    for (const Out& o : log.outputs)
    {
        if (o.position != 0)
            continue;
        EXPECT_EQ((o.mutes & 0x0008) != 0, o.offset >= 24000) << o.offset;
        if (o.kind == Playback::kPatternEvent)
        {
            EXPECT_EQ(o.tempo, o.offset >= 48000 ? 140.0 : 120.0) << o.offset;
        }
    }
    const auto entered = log.ofKind(Playback::kPositionEntered);
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_NEAR(entered[1].offset, 48000 + 8 * 0.25 * 60.0 * kRate / 140.0, 1.0);
    // Another pattern brings its own mutes and tempo back.
    EXPECT_EQ(entered[1].mutes, 0x0080);
    EXPECT_EQ(entered[1].tempo, 90.0);

    // The recorded hit replaces the pattern's hit of that part at that sample only.
    EXPECT_EQ(OutputLog::offsets(log.triggers(2)), (std::vector<int> { 36000 }));
    // The recorded knob wins over the pattern's motion where both are due.
    std::vector<int> motion;
    for (const Out& o : log.outputs)
        if (o.kind == Playback::kPatternEvent && o.patternEvent.type == SeqEventType::Motion && o.position == 0)
            motion.push_back(o.offset);
    ASSERT_EQ(motion.size(), 14u);
    EXPECT_EQ(motion[0], 6000);
    EXPECT_EQ(std::count(motion.begin(), motion.end(), 48000), 0);
}

TEST_F(SongPlaybackTest, AOneStepPatternPlaysItsWholeStepInEachPosition)
{
    addPosition(3);
    addPosition(3, 2);
    addPosition(1);
    prepare();
    startAt(0);
    run(12001);
    const auto entered = log.ofKind(Playback::kPositionEntered);
    ASSERT_EQ(entered.size(), 3u);
    EXPECT_EQ(OutputLog::offsets(entered), (std::vector<int> { 0, 6000, 12000 }));
    EXPECT_EQ(entered[1].noteOffset, 2);
    // The one-step pattern's hit in both of its positions, then pattern 1's.
    EXPECT_EQ(OutputLog::offsets(log.triggers(0)), (std::vector<int> { 0, 6000, 12000 }));
    EXPECT_EQ(OutputLog::offsets(log.triggers(9)), (std::vector<int> { 12000 }));
}

TEST_F(SongPlaybackTest, AtTheEndTheNextSongFollowsUnlessItHasNothingToPlay)
{
    Bank bank;
    bank.songs[0].positions = { { 3, 0 } };
    bank.songs[0].nextSong = 1;
    bank.songs[0].nextSongEnabled = true;
    bank.songs[1].positions = { { 1, 0 } };

    song = bank.songs[0];
    prepare();
    startAt(0);
    run(6000);
    EXPECT_FALSE(player.active);
    EXPECT_EQ(player.position, 1u); // past the last position
    ASSERT_EQ(followingSong(bank.songs, 0), 1);

    song = bank.songs[1];
    prepare();
    startAt(0);
    run(10);
    EXPECT_TRUE(player.active);
    EXPECT_EQ(OutputLog::offsets(log.ofKind(Playback::kPositionEntered)), (std::vector<int> { 0 }));

    struct Case
    {
        const char* what;
        bool enabled;
        int next;
        bool nextHasPositions;
        int following;
    };
    const Case cases[] = {
        { "next song plays", true, 1, true, 1 },        { "itself again", true, 0, true, 0 },
        { "switch off", false, 1, true, -1 },           { "next song without positions", true, 1, false, -1 },
        { "number past the bank", true, 64, true, -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bank b = bank;
        b.songs[0].nextSongEnabled = c.enabled;
        b.songs[0].nextSong = std::uint8_t(c.next);
        if (! c.nextHasPositions)
            b.songs[1].positions.clear();
        EXPECT_EQ(followingSong(b.songs, 0), c.following);
        std::array<SongEntry, kSongs> entries;
        for (int i = 0; i < 2; ++i)
            entries[std::size_t(i)] = makeEntry(b.songs[std::size_t(i)], catalogue);
        EXPECT_EQ(followingSong(entries, 0), c.following);
    }
    EXPECT_EQ(followingSong(bank.songs, 64), -1);
}

TEST_F(SongPlaybackTest, StartOutsideTheSongLeavesThePlayerSilent)
{
    addPosition(1);
    prepare();
    startAt(0);
    player.start(song, *store, 1);
    EXPECT_FALSE(player.active);
    run(100);
    EXPECT_TRUE(log.outputs.empty());
}

TEST_F(SongPlaybackTest, RenderAtOffsetShiftsEveryOutputAndItsPatternEvent)
{
    addPosition(3);
    addPosition(1);
    addEvent(0, 0.0, EventType::Key, 14, 4000, 1.0f);
    prepare();

    startAt(0);
    player.render(song, *store, 6001, kRate, 0.0, &OutputLog::record, &log);
    const auto plain = log.outputs;
    ASSERT_EQ(plain.size(), 6u); // entry, key, hit; entry, S1's note, hit

    startAt(0);
    player.renderAtOffset(song, *store, 6001, 100, kRate, 0.0, &OutputLog::record, &log);
    ASSERT_EQ(log.outputs.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        EXPECT_EQ(log.outputs[i].offset, plain[i].offset + 100) << i;
        if (plain[i].kind == Playback::kPatternEvent)
        {
            EXPECT_EQ(log.outputs[i].patternEvent.offset, plain[i].offset + 100) << i;
        }
    }

    // Offsets that do not fit, or a negative one, render nothing.
    startAt(0);
    player.renderAtOffset(song, *store, 10, -1, kRate, 0.0, &OutputLog::record, &log);
    player.renderAtOffset(song, *store, 10, INT_MAX - 5, kRate, 0.0, &OutputLog::record, &log);
    player.renderAtOffset(song, *store, -1, 0, kRate, 0.0, &OutputLog::record, &log);
    player.renderAtOffset(song, *store, 10, 0, kRate, 0.0, nullptr, &log);
    player.render(song, *store, 10, 0.0, 0.0, &OutputLog::record, &log);
    EXPECT_TRUE(log.outputs.empty());
    EXPECT_TRUE(player.enterPending);
}
