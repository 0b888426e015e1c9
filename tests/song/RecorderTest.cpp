/*
 * Checks how live captures become events of a song: a pass starts with arm() at a song time,
 * push() hands captures to a ring, drain() moves them to the recorder, and finish() merges them
 * into the song or leaves it as it was. Tests compare the song's events before and after, since a
 * refused pass must change nothing. A merge replaces events in a half-open span, from the arming
 * time up to but not including the finishing time. The last test calls Song::recordPass directly
 * and checks the merge rules without a capture.
 */
#include "song/LiveCapture.h"
#include "song/Recorder.h"
#include "song/Song.h"
#include "song/Timeline.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace kiv::song;

namespace
{

// Three positions of four quarters: the song runs from 0 to 12.
class RecorderTest : public ::testing::Test
{
protected:
    Song song;
    Timeline timeline;
    std::unique_ptr<SongCapture> capture = std::make_unique<SongCapture>();

    void SetUp() override
    {
        song.positions = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
        Catalogue catalogue {};
        catalogue[0].quarters = 4.0;
        timeline = buildTimeline(song, catalogue);
        // starts holds the song time at which each position begins and, last, the song's end, so
        // an event's song time is starts[position] + beat. A failure here keeps the test body from
        // running.
        ASSERT_EQ(timeline.starts, (std::vector<double> { 0, 4, 8, 12 }));
    }

    // Part 9 and parameter 5 match the good knob captures below, so an event that survives a pass
    // does so for its time or type, not for belonging to another knob.
    void add(int position, double beat, EventType type, float value)
    {
        ASSERT_TRUE(song.addEvent({ beat, std::uint16_t(position), type, 9, 5, value }));
    }
};

} // namespace

TEST_F(RecorderTest, APassReplacesOnlyItsOwnTypesInsideItsSpan)
{
    add(0, 2.0, EventType::Knob, 1.0f); // before the pass
    add(1, 1.0, EventType::Knob, 2.0f); // inside: replaced
    add(1, 2.0, EventType::Mute, 1.0f); // inside, another type: kept
    add(1, 3.0, EventType::Drum, 3.0f); // inside, another type: kept
    add(2, 0.0, EventType::Knob, 4.0f); // at the end of the span: kept

    ASSERT_TRUE(capture->arm(song, timeline, 4.0));
    capture->push(4.5, EventType::Knob, 9, 5, 10.0f);
    capture->push(6.0, EventType::Knob, 9, 5, 11.0f);
    capture->drain(); // the editor's timer drains while the pass runs
    EXPECT_EQ(capture->recorder.events.size(), 2u);
    ASSERT_TRUE(capture->finish(song, 8.0));
    EXPECT_FALSE(capture->isArmed());

    // Song times turn into position and beat: 4.5 - 4 gives beat 0.5 of position 1. At beat 2.0
    // the kept mute comes before the newly recorded knob.
    const std::vector<Event> expected = {
        { 2.0, 0, EventType::Knob, 9, 5, 1.0f }, { 0.5, 1, EventType::Knob, 9, 5, 10.0f },
        { 2.0, 1, EventType::Mute, 9, 5, 1.0f }, { 2.0, 1, EventType::Knob, 9, 5, 11.0f },
        { 3.0, 1, EventType::Drum, 9, 5, 3.0f }, { 0.0, 2, EventType::Knob, 9, 5, 4.0f },
    };
    EXPECT_EQ(song.events, expected);
}

TEST_F(RecorderTest, CapturesLandInThePositionPlayingAtTheirTime)
{
    ASSERT_TRUE(capture->arm(song, timeline, 7.0));
    capture->push(8.0, EventType::Key, 14, 4000, 1.0f); // exactly the start of position 2
    // The largest double below 8 belongs to position 1, and its beat must stay below 4.0, not
    // round up to it. It is pushed after the later capture, yet the song ends up in time order.
    capture->push(std::nextafter(8.0, 0.0), EventType::Key, 14, 4000, 0.0f);
    // No drain() came before this, so finish() itself collects what is still in the ring.
    ASSERT_TRUE(capture->finish(song, 9.0));
    ASSERT_EQ(song.events.size(), 2u);
    EXPECT_EQ(song.events[0].position, 1);
    EXPECT_LT(song.events[0].beat, 4.0);
    EXPECT_EQ(song.events[1].position, 2);
    EXPECT_EQ(song.events[1].beat, 0.0);
    EXPECT_EQ(song.events[1].parameter, 4000);
}

TEST_F(RecorderTest, APassThatLostACaptureIsDiscardedWhole)
{
    add(1, 1.0, EventType::Knob, 2.0f);
    const std::vector<Event> before = song.events;

    // The ring holds 4096 captures; the 4097th is lost.
    ASSERT_TRUE(capture->arm(song, timeline, 0.0));
    // Nothing drains during this loop, so the ring fills up. The times reach only 4.096, inside
    // the song, so the overflow is the sole reason to lose the pass.
    for (int i = 0; i < 4097; ++i)
        capture->push(i * 0.001, EventType::Knob, 9, 5, float(i % 128));
    EXPECT_EQ(capture->droppedCount(), 1u);
    EXPECT_FALSE(capture->finish(song, 11.0));
    EXPECT_EQ(song.events, before);
    EXPECT_TRUE(capture->recorder.events.empty());

    // A capture the recorder refuses, or one without a finite time, loses the pass too.
    struct Case
    {
        const char* what;
        double time;
        int part;
        int parameter;
        float value;
    };
    // Parts stop at 15. Narrowed to 16 bits, 70000 would turn into the plausible parameter 4464,
    // so its range has to be checked before that.
    const Case cases[] = {
        { "time not finite", std::numeric_limits<double>::quiet_NaN(), 9, 5, 1.0f },
        { "before the pass", 1.0, 9, 5, 1.0f },
        { "value not finite", 3.0, 9, 5, std::numeric_limits<float>::infinity() },
        { "part 16", 3.0, 16, 5, 1.0f },
        { "parameter too large for an event", 3.0, 9, 70000, 1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(capture->arm(song, timeline, 2.0));
        // Arming resets the count, so losses of one pass do not spoil the next.
        EXPECT_EQ(capture->droppedCount(), 0u);
        capture->push(2.5, EventType::Knob, 9, 5, 1.0f);
        capture->push(c.time, EventType::Knob, c.part, c.parameter, c.value);
        EXPECT_FALSE(capture->finish(song, 11.0));
        EXPECT_EQ(song.events, before);
    }

    // A capture at or past the song's end has no position to go to: it is
    // left out, and the pass before it still lands.
    ASSERT_TRUE(capture->arm(song, timeline, 2.0));
    capture->push(2.5, EventType::Knob, 9, 5, 1.0f);
    capture->push(12.0, EventType::Knob, 9, 5, 3.0f);
    capture->push(40.0, EventType::Knob, 9, 5, 4.0f);
    EXPECT_TRUE(capture->finish(song, 12.0));
    EXPECT_EQ(capture->droppedCount(), 0u);
    // Inside its span the pass replaces the earlier knob event.
    ASSERT_EQ(song.events.size(), 1u);
    EXPECT_EQ(song.events[0].value, 1.0f);
}

TEST_F(RecorderTest, FinishMergesNothingWithoutTimeHavingPassed)
{
    add(1, 1.0, EventType::Knob, 2.0f);
    const std::vector<Event> before = song.events;
    ASSERT_TRUE(capture->arm(song, timeline, 5.0));
    // The span would be empty. The pass is over all the same: a refused finish() disarms too,
    // which lets the next arm() succeed.
    EXPECT_FALSE(capture->finish(song, 5.0));
    EXPECT_FALSE(capture->isArmed());
    EXPECT_FALSE(capture->finish(song, 6.0)); // not armed any more
    ASSERT_TRUE(capture->arm(song, timeline, 5.0));
    EXPECT_FALSE(capture->finish(song, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(song.events, before);

    // Nothing pushed while disarmed reaches the next pass.
    capture->push(6.0, EventType::Knob, 9, 5, 7.0f);
    ASSERT_TRUE(capture->arm(song, timeline, 5.0));
    capture->drain();
    EXPECT_TRUE(capture->recorder.events.empty());
    capture->abandon();
    EXPECT_FALSE(capture->isArmed());
}

TEST_F(RecorderTest, ArmingNeedsASongTimeInsideTheSong)
{
    Song empty;
    Song other = song;
    other.positions.push_back({ 0, 0 });
    struct Case
    {
        const char* what;
        const Song* song;
        double time;
        bool armed;
    };
    const Case cases[] = {
        { "start", &song, 0.0, true },
        { "just before the end", &song, 11.999, true },
        { "at the end", &song, 12.0, false },
        { "past the end", &song, 13.0, false },
        { "negative", &song, -0.5, false },
        { "not finite", &song, std::numeric_limits<double>::quiet_NaN(), false },
        { "no positions", &empty, 0.0, false },
        { "timeline of another song", &other, 0.0, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(capture->arm(*c.song, timeline, c.time), c.armed);
        EXPECT_EQ(capture->isArmed(), c.armed);
        if (c.armed)
        {
            EXPECT_FALSE(capture->arm(song, timeline, 1.0)); // already armed
        }
        // Runs for refused cases too; after an accepted one, the next arm() would fail without it
        // because a pass is still on.
        capture->abandon();
    }
}

TEST_F(RecorderTest, APassThatWouldOverfillTheSongIsRefused)
{
    // The drums lie at time 0 and are of another type, so the pass replaces none of them and frees
    // no room: two captures would make kMaxEvents + 1.
    song.events.assign(kMaxEvents - 1, Event { 0.0, 0, EventType::Drum, 0, 0, 1.0f });
    const std::vector<Event> before = song.events;
    ASSERT_TRUE(capture->arm(song, timeline, 4.0));
    capture->push(4.0, EventType::Knob, 9, 5, 1.0f);
    capture->push(5.0, EventType::Knob, 9, 5, 2.0f);
    EXPECT_FALSE(capture->finish(song, 6.0));
    EXPECT_EQ(song.events, before);

    // One new event fits exactly.
    ASSERT_TRUE(capture->arm(song, timeline, 4.0));
    capture->push(4.0, EventType::Knob, 9, 5, 1.0f);
    EXPECT_TRUE(capture->finish(song, 6.0));
    EXPECT_EQ(song.events.size(), kMaxEvents);
}

TEST(RecordPassTest, AnInvalidEventRefusesTheWholePass)
{
    Song song;
    song.positions = { { 0, 0 }, { 0, 0 } };
    const std::vector<double> starts { 0, 4, 8 };
    ASSERT_TRUE(song.addEvent({ 1.0, 0, EventType::Knob, 9, 5, 1.0f }));
    const std::vector<Event> before = song.events;
    const std::vector<EventType> knob { EventType::Knob };
    const Event good { 0.5, 0, EventType::Knob, 9, 5, 2.0f };

    struct Case
    {
        const char* what;
        Event bad;
    };
    // Beat 4.0 of position 0 is time 4, inside the span, but that moment belongs to position 1 as
    // beat 0. Beat 3.0 of position 1 is time 7, past the span's end at 5.
    const Case cases[] = {
        { "position past the last", { 0.0, 2, EventType::Knob, 9, 5, 1.0f } },
        { "beat past the position", { 4.0, 0, EventType::Knob, 9, 5, 1.0f } },
        { "outside the span", { 3.0, 1, EventType::Knob, 9, 5, 1.0f } },
        { "part 16", { 0.5, 0, EventType::Knob, 16, 5, 1.0f } },
        { "value not finite", { 0.5, 0, EventType::Knob, 9, 5, std::numeric_limits<float>::quiet_NaN() } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(song.recordPass(0.0, 5.0, knob, { good, c.bad }, starts));
        EXPECT_EQ(song.events, before);
    }
    EXPECT_FALSE(song.recordPass(0.0, 5.0, knob, { good }, { 0, 4 })); // starts of another song
    // An empty span, and one that starts before the song, are refused even with no events to
    // merge.
    EXPECT_FALSE(song.recordPass(5.0, 5.0, knob, {}, starts));
    EXPECT_FALSE(song.recordPass(-1.0, 5.0, knob, {}, starts));

    // With no recorded types nothing is replaced.
    ASSERT_TRUE(song.recordPass(0.0, 5.0, {}, {}, starts));
    EXPECT_EQ(song.events, before);
    // The old knob event at beat 1.0 lies in the span and gives way to the new one.
    ASSERT_TRUE(song.recordPass(0.0, 5.0, knob, { good }, starts));
    EXPECT_EQ(song.events, std::vector<Event> { good });
}
