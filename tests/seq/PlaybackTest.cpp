/*
 * Drives a step-sequencer playback engine sample by sample and checks the exact sample offsets of
 * the trigger, release and motion events it emits. Tests change the store's edit pattern, start
 * playback at a pattern number, render, then read the collected events back from the log by type
 * and part. Edits are heard by start(0) without a write, while tests that need several patterns
 * commit them to their slots first. Offsets count from the log's base, so the log is reset before
 * a fresh start and the base moves along with the rendered samples.
 */
#include "seq/Pattern.h"
#include "seq/Playback.h"
#include "seq/Store.h"

#include "seq/EventLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using kiv::seq::Beat;
using kiv::seq::Event;
using kiv::seq::EventType;
using kiv::seq::MotionMode;
using kiv::seq::Pattern;
using kiv::seq::Playback;
using kiv::seq::Store;
using kiv::seq::test::EventLog;

namespace
{

constexpr double kRate = 48000.0; // at 120 bpm a sixteenth is 6000 samples

class PlaybackTest : public ::testing::Test
{
protected:
    // Declared before playback so that it is destroyed after it: members go in reverse order, and
    // one test ends with the store still held by playback.
    std::unique_ptr<Store> store = std::make_unique<Store>();
    Playback playback;
    EventLog log;

    // Returns a reference to the live edit pattern, so a change made between two render calls is
    // heard by the next one. Assigning Pattern {} to it clears whatever an earlier table case left
    // behind.
    Pattern& edit() { return store->editPattern(); }

    // Drives playback one sample per call, as the block pipeline does.
    void run(int samples, double tempoOverride = 0.0)
    {
        // Continues from where the previous run ended. With one-sample calls, an event's offset
        // within the call says nothing about its place in the test; the base supplies it.
        // run(11999) followed by run(1) therefore logs the same offsets as run(12000).
        const int start = log.base;
        for (int i = 0; i < samples; ++i)
        {
            log.base = start + i;
            playback.render(*store, 1, kRate, tempoOverride, &EventLog::record, &log);
        }
        // Leaves the base one past the last rendered sample, so the next run neither repeats nor
        // skips an offset.
        log.base = start + samples;
    }

    // Commits the given edit into stored pattern p, leaving pattern 0 selected.
    template <typename Edit>
    void writePattern(int p, Edit&& change)
    {
        // ASSERT_TRUE needs a function returning void and leaves only this helper on failure, not
        // the calling test. Selecting comes before the change because the edit pattern belongs to
        // the selected number.
        ASSERT_TRUE(store->select(p));
        change(store->editPattern());
        ASSERT_TRUE(store->write(p));
        ASSERT_TRUE(store->select(0));
    }
};

} // namespace

TEST_F(PlaybackTest, StepAndGlideLengthFollowTheBeat)
{
    struct Case
    {
        Beat beat;
        // Expected length at 120 bpm, where a quarter is 24000 samples: a quarter of that is 6000,
        // an eighth of it 3000, a third 8000 and a sixth 4000.
        int samplesPerStep;
    };
    for (const Case c : { Case { Beat::Sixteenth, 6000 }, Case { Beat::ThirtySecond, 3000 },
                          Case { Beat::EighthTriplet, 8000 }, Case { Beat::SixteenthTriplet, 4000 } })
    {
        SCOPED_TRACE(static_cast<int>(c.beat));
        log = {};
        edit() = Pattern {};
        edit().setBeat(c.beat);
        edit().setTrigger(0, 0, true);
        edit().setTrigger(0, 1, true);
        // The only motion value in the pattern, so exactly one motion event is expected, and its
        // glide has to span one whole step.
        edit().setMotion(16, 3, MotionMode::Smooth, 0, 10);
        playback.start(0);
        // Two full steps end after 2 * samplesPerStep samples. The one after them also renders the
        // onset of step 2, which shows that an empty step adds no third trigger and no second
        // motion event.
        run(2 * c.samplesPerStep + 1);

        EXPECT_EQ(log.offsets(EventType::Trigger, 0), (std::vector<int> { 0, c.samplesPerStep }));
        const auto motion = log.ofType(EventType::Motion);
        ASSERT_EQ(motion.size(), 1u);
        EXPECT_EQ(motion[0].glideSamples, c.samplesPerStep);
        EXPECT_EQ(playback.step, 2);
    }
}

TEST_F(PlaybackTest, TempoOverrideReplacesThePatternTempo)
{
    edit().setTrigger(0, 0, true);
    edit().setTrigger(0, 1, true);
    // At 60 bpm a sixteenth lasts 12000 samples. The default override of 0.0 in run() lets this
    // tempo count, and 12001 samples are needed to reach the trigger at offset 12000.
    edit().tempo = 60.0;
    playback.start(0);
    run(12001);
    EXPECT_EQ(log.offsets(EventType::Trigger, 0), (std::vector<int> { 0, 12000 }));

    log = {};
    playback.start(0);
    // 240 bpm gives 3000 samples a step, although the pattern still says 60.
    run(3001, 240.0);
    EXPECT_EQ(log.offsets(EventType::Trigger, 0), (std::vector<int> { 0, 3000 }));
}

TEST_F(PlaybackTest, OneLongRenderMatchesOneSampleRenders)
{
    // A busy pattern with rolls, swing, gates and motion must come out the same
    // whichever way the run is cut.
    Pattern& p = edit();
    p.setLength(2);
    p.setSwing(66);
    p.setRollType(3);
    p.rollParts[2] = true;
    p.rollParts[10] = true;
    // The step expression comes back to s itself, so the loop covers both 16-step halves. Parts 0
    // to 2 get triggers on even steps only, while parts 9 to 13 get notes 40 to 71 with gates from
    // 50 to 670 percent of a step, long enough to run over later steps.
    for (int s = 0; s < 32; s += 1)
    {
        p.setTrigger(s % 3, (s / 16) * 16 + s % 16, s % 2 == 0);
        p.setStep(9 + s % 5, (s / 16) * 16 + s % 16, true, 40 + s, 50 + 20 * s);
    }
    p.setMotion(9, 1, MotionMode::Smooth, 0, 5);
    p.setMotion(9, 1, MotionMode::Smooth, 3, 50);
    p.setMotion(10, 2, MotionMode::OnTrigger, 1, 99);
    playback.start(0);
    // 32 steps of 6000 samples end at 192000, so the run also crosses the pattern end and plays
    // the start a second time.
    run(200000);
    const std::vector<Event> oneByOne = log.events;

    // A separate log with its base left at zero: a single call reports offsets from its own first
    // sample, which compare directly with the absolute ones gathered above.
    EventLog whole;
    playback.start(0);
    playback.render(*store, 200000, kRate, 0.0, &EventLog::record, &whole);
    // Stops the test on a size mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(whole.events.size(), oneByOne.size());
    for (std::size_t i = 0; i < oneByOne.size(); ++i)
    {
        EXPECT_EQ(whole.events[i].offset, oneByOne[i].offset) << i;
        EXPECT_EQ(whole.events[i].type, oneByOne[i].type) << i;
        EXPECT_EQ(whole.events[i].part, oneByOne[i].part) << i;
    }
    // Two empty or nearly empty lists would also match, so the pattern must really have produced
    // plenty of events.
    EXPECT_GT(oneByOne.size(), 100u);
}

TEST_F(PlaybackTest, AHeldStoreKeepsEveryEventOnItsSample)
{
    // An owner holding the store for blocks of 512 samples, against one that
    // does not: a tempo change, a relocation and an edit between blocks all
    // land mid-step, where the held step's findings must give way.
    Pattern& p = edit();
    p.setSwing(75); // odd steps swing by half a step
    p.swingParts[0] = false;
    p.rollParts[2] = true;
    p.setTrigger(0, 0, true);
    p.setTrigger(1, 1, true);
    p.setTrigger(2, 1, true);
    p.setStep(9, 1, true, 60, 50);
    p.setTrigger(2, 2, true);
    p.setTrigger(0, 3, true);
    // Plays the same 12000 samples with or without holding the store. The result is returned by
    // value, because the next call resets the log it comes from.
    const auto play = [&](bool hold)
    {
        Pattern& q = edit();
        // The previous call switched this trigger on at sample 10752, so it is taken out again to
        // give both runs the same starting pattern.
        q.setTrigger(4, 3, false);
        log = {};
        playback.start(0);
        for (int i = 0; i < 12000; ++i)
        {
            if (i == 8000)
                playback.seekToQuarter(*store, 0.625); // step 2, halfway: its second roll hit is due
            // 10752 is 21 * 512, a block boundary, and the edit comes before holdStore in the same
            // pass, so the renewed hold has to notice it. Step 3 began at 9500 and part 4 swings,
            // which makes the new trigger due at 11000, still ahead.
            if (i == 10752)
                q.setTrigger(4, 3, true); // a changed store between blocks, at the same address
            if (hold && i % 512 == 0)
                playback.holdStore(store.get());
            log.base = i;
            // The tempo doubles halfway through step 0 and in the middle of a block. Half a step
            // is already played, so the other half takes 1500 samples at 240 bpm and step 1 begins
            // at 4500.
            playback.render(*store, 1, kRate, i < 3000 ? 0.0 : 240.0, &EventLog::record, &log);
        }
        // Ends the hold, so later edits and renders do not depend on what was found during it.
        playback.holdStore(nullptr);
        return log.events;
    };
    const auto fresh = play(false);
    // The log now holds this second run. The literal offsets below are checked against it, and the
    // comparison with the first run then extends them to playback without a hold.
    const auto held = play(true);
    // 120 bpm to sample 3000, then 240 (3000 samples a step): step 1 from
    // 4500, its swung hits 1500 later and the roll's second 750 after them;
    // step 2 from 7500; the seek at 8000 puts step 3 at 9500.
    EXPECT_EQ(log.offsets(EventType::Trigger, 0), (std::vector<int> { 0, 9500 }));
    EXPECT_EQ(log.offsets(EventType::Trigger, 1), (std::vector<int> { 6000 }));
    EXPECT_EQ(log.offsets(EventType::Trigger, 2), (std::vector<int> { 6000, 6750, 7500, 8000 }));
    EXPECT_EQ(log.offsets(EventType::Trigger, 9), (std::vector<int> { 6000 }));
    EXPECT_EQ(log.offsets(EventType::Release, 9), (std::vector<int> { 7500 }));
    EXPECT_EQ(log.offsets(EventType::Trigger, 4), (std::vector<int> { 11000 }));
    ASSERT_EQ(held.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i)
    {
        EXPECT_EQ(held[i].offset, fresh[i].offset) << i;
        EXPECT_EQ(held[i].type, fresh[i].type) << i;
        EXPECT_EQ(held[i].part, fresh[i].part) << i;
    }

    // A one-step pattern keeps its pattern and step at each wrap, but its
    // rolls start over.
    edit().setLastStep(1);
    edit().rollParts[0] = true;
    log = {};
    playback.start(0);
    // Held once for the whole run, after the last edit, so no renewal helps at the wrap. Two hits
    // per 6000-sample step give 0 and 3000, then 6000 and 9000 only if the roll restarts.
    playback.holdStore(store.get());
    run(12000);
    EXPECT_EQ(log.offsets(EventType::Trigger, 0), (std::vector<int> { 0, 3000, 6000, 9000 }));
}

TEST_F(PlaybackTest, SwingDelaysOddStepsOfSwingingParts)
{
    struct Case
    {
        const char* name;
        Beat beat;
        bool partSwings;
        std::vector<int> offsets; // triggers of timeline steps 0..3
    };
    // Swing 75 moves odd sixteenths by half a step: step 1 from 6000 to 9000 and step 3 from 18000
    // to 21000. Both triplet beats stay on the grid although the part has swing enabled.
    const std::vector<Case> cases = {
        { "sixteenths", Beat::Sixteenth, true, { 0, 9000, 12000, 21000 } },
        { "part without swing", Beat::Sixteenth, false, { 0, 6000, 12000, 18000 } },
        { "eighth triplets", Beat::EighthTriplet, true, { 0, 8000, 16000, 24000 } },
        { "sixteenth triplets", Beat::SixteenthTriplet, true, { 0, 4000, 8000, 12000 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log = {};
        edit() = Pattern {};
        edit().setBeat(c.beat);
        edit().setSwing(75);
        edit().swingParts[0] = c.partSwings;
        for (int s = 0; s < 4; ++s)
            edit().setTrigger(0, s, true);
        playback.start(0);
        run(30000);
        EXPECT_EQ(log.offsets(EventType::Trigger, 0), c.offsets);
    }
}

TEST_F(PlaybackTest, RollsSpreadTheirHitsOverTheSwungRestOfTheStep)
{
    struct Case
    {
        int rollType;
        int step;
        std::vector<int> offsets;
    };
    // Swing 75 puts odd-step hits at w = 0.5: w, w + (1 - w)/r, ...
    const std::vector<Case> cases = {
        { 3, 0, { 0, 2000, 4000 } },
        { 3, 1, { 9000, 10000, 11000 } },
        { 2, 0, { 0, 3000 } },
        { 4, 1, { 9000, 9750, 10500, 11250 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "roll " << c.rollType << " step " << c.step);
        log = {};
        edit() = Pattern {};
        edit().setSwing(75);
        edit().setRollType(c.rollType);
        edit().rollParts[3] = true;
        edit().setTrigger(3, c.step, true);
        playback.start(0);
        run(12000);
        EXPECT_EQ(log.offsets(EventType::Trigger, 3), c.offsets);
    }
}

TEST_F(PlaybackTest, AccentTracksNeverRoll)
{
    // With roll type 4, a part that did roll would also hit at 1500, 3000 and 4500. The roll flag
    // may be set on part 14, but it has no effect there.
    edit().rollParts[14] = true;
    edit().setRollType(4);
    edit().setTrigger(14, 0, true);
    playback.start(0);
    run(6000);
    EXPECT_EQ(log.offsets(EventType::Trigger, 14), (std::vector<int> { 0 }));
}

TEST_F(PlaybackTest, SynthGatesReleaseOrTieIntoTheNextNote)
{
    struct Case
    {
        // Percent of a step: 25 releases after 1500 samples, 150 after 9000. At 12800 the note
        // lasts 128 steps, far beyond the 12000 samples rendered, so no release is seen.
        int gate;
        bool nextStep; // a trigger on the following step
        int expectedLegato; // of that trigger
        std::vector<int> releases;
    };
    const std::vector<Case> cases = {
        { 150, false, 0, { 9000 } },
        { 150, true, 1, { 9000 } }, // the second note (gate 50) ends half a step after it starts
        { 100, true, 0, { 6000, 9000 } }, // exactly one step ends right at the next note
        { 25, false, 0, { 1500 } },
        { 12800, false, 0, {} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gate " << c.gate << " next " << c.nextStep);
        log = {};
        edit() = Pattern {};
        edit().setStep(9, 0, true, 60, c.gate);
        if (c.nextStep)
            edit().setStep(9, 1, true, 62, 50);
        playback.start(0);
        run(12000);
        const auto triggers = log.ofType(EventType::Trigger, 9);
        // Guards the indexing of triggers[1] below.
        ASSERT_EQ(triggers.size(), c.nextStep ? 2u : 1u);
        EXPECT_EQ(triggers[0].legato, 0);
        if (c.nextStep)
        {
            EXPECT_EQ(triggers[1].legato, c.expectedLegato);
        }
        EXPECT_EQ(log.offsets(EventType::Release, 9), c.releases);
    }
}

TEST_F(PlaybackTest, TransposeShiftsOnlySynthNotesWithinMidiRange)
{
    edit().setStep(0, 0, true, 60, 75);
    edit().setStep(9, 0, true, 120, 75);
    edit().setStep(10, 0, true, 10, 75);
    // Set before start and still in force after it. Part 0 keeps its note 60, part 9 goes from 120
    // to 144 and is limited to 127, and part 10 goes from 10 to 34.
    playback.setTranspose(30); // clamps to 24
    EXPECT_EQ(playback.transpose, 24);
    playback.start(0);
    run(1);
    EXPECT_EQ(log.ofType(EventType::Trigger, 0).at(0).note, 60);
    EXPECT_EQ(log.ofType(EventType::Trigger, 9).at(0).note, 127);
    EXPECT_EQ(log.ofType(EventType::Trigger, 10).at(0).note, 34);

    log = {};
    playback.setTranspose(-24);
    playback.start(0);
    run(1);
    // 10 - 24 is -14, which is held at the bottom of the range.
    EXPECT_EQ(log.ofType(EventType::Trigger, 10).at(0).note, 0);
}

TEST_F(PlaybackTest, MotionReplay)
{
    Pattern& p = edit();
    p.setLastStep(4);
    p.setTrigger(2, 1, true);
    p.setMotion(2, 7, MotionMode::Smooth, 0, 10); // glides toward step 1's value
    p.setMotion(2, 7, MotionMode::Smooth, 1, 20);
    p.setMotion(2, 7, MotionMode::Smooth, 3, 30); // last step glides toward step 0
    p.setMotion(2, 8, MotionMode::OnTrigger, 1, 64);
    // Mode Off stores a value that must produce no event, which is why parameter 9 is absent from
    // the expected list.
    p.setMotion(2, 9, MotionMode::Off, 1, 1);
    p.setMotion(17, 4, MotionMode::OnTrigger, 2, 77); // an effect target plays as smooth
    playback.start(0);
    // Exactly four steps, one pass of the shortened pattern. One sample more would replay step 0
    // and add another motion event.
    run(4 * 6000);

    struct Expect
    {
        // Field order follows the rows below. Mode 1 is smooth and 2 is trigger-bound; a
        // trigger-bound value does not glide, so its glide is 0 and its next value equals its own.
        int offset, part, parameter, value, mode, next, glide;
    };
    const std::vector<Expect> expected = {
        { 0, 2, 7, 10, 1, 20, 6000 }, { 6000, 2, 7, 20, 1, 20, 6000 }, // no value at step 2: glide target is the value itself
        { 6000, 2, 8, 64, 2, 64, 0 }, { 12000, 17, 4, 77, 1, 77, 6000 }, { 18000, 2, 7, 30, 1, 10, 6000 },
    };
    const auto motion = log.ofType(EventType::Motion);
    ASSERT_EQ(motion.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Event& e = motion[i];
        const Expect& x = expected[i];
        EXPECT_EQ(e.offset, x.offset);
        EXPECT_EQ(e.part, x.part);
        EXPECT_EQ(e.parameter, x.parameter);
        EXPECT_EQ(e.value, x.value);
        EXPECT_EQ(e.motionMode, x.mode);
        EXPECT_EQ(e.nextValue, x.next);
        EXPECT_EQ(e.glideSamples, x.glide);
    }
    // The trigger-bound value comes just before its trigger.
    for (std::size_t i = 0; i + 1 < log.events.size(); ++i)
    {
        if (log.events[i].type == EventType::Motion && log.events[i].motionMode == 2)
        {
            EXPECT_EQ(log.events[i + 1].type, EventType::Trigger);
        }
    }
}

TEST_F(PlaybackTest, QueuedPatternTakesOverAtThePatternEnd)
{
    writePattern(2, [](Pattern& p) { p.setLastStep(2); });
    writePattern(5, [](Pattern& p) { p.setLastStep(2); });
    playback.start(2);
    // Accepted while running, so it waits for the pattern end. The refused 256 that follows must
    // not displace it.
    ASSERT_TRUE(playback.queuePattern(5));
    EXPECT_FALSE(playback.queuePattern(256));
    // Two steps last 12000 samples. The change takes place in the call that renders the last of
    // them, so 11999 samples still leave pattern 2 playing.
    run(11999);
    EXPECT_EQ(playback.pattern, 2);
    run(1);
    EXPECT_EQ(playback.pattern, 5);
    EXPECT_EQ(playback.queued, -1);
    EXPECT_EQ(playback.step, 0);

    playback.stop();
    playback.queuePattern(7); // while stopped it changes at once
    EXPECT_EQ(playback.pattern, 7);
    EXPECT_EQ(playback.queued, -1);
}

TEST_F(PlaybackTest, ChainLoopsOverItsSlotsAndIgnoresTheQueue)
{
    // Slots 2 to 4 of set 3 point to patterns 22 to 24. One step each means that the pattern
    // changes every 6000 samples.
    for (int slot = 2; slot <= 4; ++slot)
    {
        writePattern(20 + slot, [](Pattern& p) { p.setLastStep(1); });
        ASSERT_TRUE(store->assignSet(3, slot, 20 + slot));
    }
    writePattern(1, [](Pattern& p) { p.setLastStep(1); });
    // Refused in turn: a set beyond the eighth, a first slot after the last one, and a slot beyond
    // the sixteenth.
    EXPECT_FALSE(playback.setChain(8, 0, 1));
    EXPECT_FALSE(playback.setChain(0, 3, 2));
    EXPECT_FALSE(playback.setChain(0, 0, 16));
    ASSERT_TRUE(playback.setChain(3, 2, 4));
    playback.start(1);
    // Playback is running, so this stays pending. The chain has priority at each pattern end but
    // does not discard the request.
    playback.queuePattern(5);

    std::vector<int> visited;
    for (int i = 0; i < 5; ++i)
    {
        run(6000);
        visited.push_back(playback.pattern);
    }
    // Pattern 1 is outside the chain and plays out first; the chain is then entered at its first
    // slot and returns there after slot 4.
    EXPECT_EQ(visited, (std::vector<int> { 22, 23, 24, 22, 23 }));

    playback.clearChain();
    run(6000);
    EXPECT_EQ(playback.pattern, 5); // the queue applies again once the chain is gone
}

TEST_F(PlaybackTest, QueueSetPatternReadsTheSetTable)
{
    ASSERT_TRUE(store->assignSet(1, 4, 99));
    // Playback was never started, so the queued pattern becomes current at once. The refused calls
    // below leave it in place.
    EXPECT_TRUE(playback.queueSetPattern(*store, 1, 4));
    EXPECT_EQ(playback.pattern, 99);
    EXPECT_FALSE(playback.queueSetPattern(*store, 8, 0));
    EXPECT_FALSE(playback.queueSetPattern(*store, 0, 16));
    EXPECT_EQ(playback.pattern, 99);
}

TEST_F(PlaybackTest, SeekToQuarterLandsOnTheStepAndSkipsPlayedHits)
{
    struct Case
    {
        double quarter;
        int step;
        double phase;
        std::vector<int> hits; // offsets of part 3 after the seek
    };
    // Part 3 rolls four hits on step 4; every other step is empty.
    const std::vector<Case> cases = {
        { 1.0, 4, 0.0, { 0, 1500, 3000, 4500 } },
        { 1.125, 4, 0.5, { 0, 1500 } }, // hits at 0 and 1/4 are behind the new position
        { 1.0 - 4.0, 4, 0.0, { 0, 1500, 3000, 4500 } }, // negative quarters wrap upward
        { 5.0, 4, 0.0, { 0, 1500, 3000, 4500 } }, // one pattern later
        { -0.25, 15, 0.0, {} },
    };
    Pattern& p = edit();
    p.setRollType(4);
    p.rollParts[3] = true;
    p.setTrigger(3, 4, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quarter);
        log = {};
        playback.start(0);
        playback.seekToQuarter(*store, c.quarter);
        EXPECT_EQ(playback.step, c.step);
        EXPECT_NEAR(playback.phase, c.phase, 1e-12);
        // Raised even when the seek lands in the middle of a step, so the step is taken up afresh
        // from there. A hit exactly at the new position still plays, at offset 0.
        EXPECT_TRUE(playback.stepStart);
        // Shorter than a step, so the last case ends while still on step 15, the position the
        // ignored seek below has to preserve.
        run(5000);
        EXPECT_EQ(log.offsets(EventType::Trigger, 3), c.hits);
    }

    playback.seekToQuarter(*store, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(playback.step, 15); // ignored
}

TEST_F(PlaybackTest, OneStepPatternReportsEachWrap)
{
    edit().setLastStep(1);
    edit().setTrigger(0, 0, true);
    playback.start(0);
    std::vector<int> wraps;
    // Renders directly instead of through run(), because wrapped has to be read after each sample:
    // it is true only for the call in which the pattern ends.
    for (int i = 0; i < 18000; ++i)
    {
        log.base = i;
        playback.render(*store, 1, kRate, 0.0, &EventLog::record, &log);
        if (playback.wrapped)
            wraps.push_back(i);
        EXPECT_EQ(playback.step, 0);
    }
    // The wrap belongs to the last sample of a pass and the trigger to the first of the next,
    // hence 5999 and then 6000. The run stops before the trigger due at 18000.
    EXPECT_EQ(wraps, (std::vector<int> { 5999, 11999, 17999 }));
    EXPECT_EQ(log.offsets(EventType::Trigger, 0), (std::vector<int> { 0, 6000, 12000 }));
}

TEST_F(PlaybackTest, RenderIsInertWhenStoppedPausedOrGivenBadArguments)
{
    // A trigger on the very first step would sound at once if one of the calls below got through,
    // and 100 rendered samples would move the phase off zero.
    edit().setTrigger(0, 0, true);
    playback.render(*store, 100, kRate, 0.0, &EventLog::record, &log); // not started
    playback.start(0);
    playback.paused = true;
    playback.render(*store, 100, kRate, 0.0, &EventLog::record, &log);
    playback.paused = false;
    playback.render(*store, 0, kRate, 0.0, &EventLog::record, &log);
    playback.render(*store, 100, 0.0, 0.0, &EventLog::record, &log);
    playback.render(*store, 100, kRate, 0.0, nullptr, &log);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(playback.step, 0);
    EXPECT_EQ(playback.phase, 0.0);

    // Comes last because it spoils the pattern for the earlier checks. An override of 0.0 makes
    // this tempo the one in use.
    edit().tempo = std::numeric_limits<double>::quiet_NaN(); // a damaged tempo holds the position
    playback.render(*store, 100, kRate, 0.0, &EventLog::record, &log);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(playback.phase, 0.0);
}

TEST_F(PlaybackTest, ShorteningThePatternUnderPlaybackRestartsIt)
{
    edit().setLength(2);
    edit().setTrigger(0, 0, true);
    playback.start(0);
    // The second bar must exist before the seek: with 16 steps, 5.0 quarters would wrap to step 4.
    playback.seekToQuarter(*store, 5.0); // step 20
    ASSERT_EQ(playback.step, 20);
    // Step 20 no longer exists in a 16-step pattern. The next render goes to step 0, not to 20
    // modulo 16, and fires its trigger within that same sample.
    edit().setLength(1);
    run(1);
    EXPECT_EQ(log.offsets(EventType::Trigger, 0), (std::vector<int> { 0 }));
    EXPECT_EQ(playback.step, 0);
}
