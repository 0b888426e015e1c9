/*
 * Checks how each event of a song is paired with the next move of the same knob, and how far off
 * that move is in quarters and seconds. Tests add events to the fixture's song, then build() makes
 * a fresh timeline from song and catalogue and derives the plan from both. The plan holds one
 * entry per event at the same index, so entry 0 belongs to the first knob move.
 */
#include "song/AutomationPlan.h"
#include "song/Timeline.h"

#include <gtest/gtest.h>

using namespace kiv::song;

namespace
{

class AutomationPlanTest : public ::testing::Test
{
protected:
    Catalogue catalogue {};
    Song song;

    void SetUp() override
    {
        // The last value is the length in quarters: pattern 1 lasts 8 x 0.5 s = 4 s, and a quarter
        // of pattern 2 lasts 2/3 s.
        catalogue[1] = { 16, 120.0, 0, 8.0 };
        catalogue[2] = { 16, 90.0, 0, 4.0 };
        song.positions = { { 1, 0 } };
    }

    void add(int position, double beat, EventType type, int part, int parameter, float value)
    {
        // A failed assert leaves only this helper; the calling test runs on.
        ASSERT_TRUE(
            song.addEvent({ beat, std::uint16_t(position), type, std::int16_t(part), std::int16_t(parameter), value }));
    }

    AutomationPlan build() const { return buildAutomationPlan(song, buildTimeline(song, catalogue)); }
};

} // namespace

TEST_F(AutomationPlanTest, LinksAKnobToTheNextMoveOfTheSameKnob)
{
    add(0, 0.0, EventType::Knob, 9, 5, 10.0f);
    add(0, 1.0, EventType::Knob, 9, 6, 50.0f); // another parameter of the same part
    add(0, 2.0, EventType::Mute, 3, 0, 1.0f);
    add(0, 4.0, EventType::Knob, 9, 5, 90.0f);
    add(0, 6.0, EventType::Knob, 10, 5, 70.0f); // the same parameter of another part

    const AutomationPlan plan = build();
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0], (AutomationLink { true, 90.0f, 4.0, 2.0 }));
    // None of these has a later move of its own part and parameter, entry 3 included, so each
    // stays at the default, unlinked.
    for (std::size_t k = 1; k < plan.size(); ++k)
        EXPECT_EQ(plan[k], AutomationLink {}) << k;
}

TEST_F(AutomationPlanTest, SecondsFollowTheSongsTempoRules)
{
    struct Case
    {
        const char* what;
        bool tempoLock;
        std::vector<Position> positions;
        std::vector<Event> extra;
        int secondPosition;
        double secondBeat;
        AutomationLink link;
    };
    // Two quarters at 120 bpm take 1 s, the two after this event at 60 bpm take 2 s: 3 s in all.
    const Event tempo60 { 2.0, 0, EventType::Tempo, -1, 0, 60.0f };
    const Event tempo400 { 2.0, 0, EventType::Tempo, -1, 0, 400.0f };
    const Case cases[] = {
        { "one tempo", false, { { 1, 0 } }, {}, 0, 4.0, { true, 90.0f, 4.0, 2.0 } },
        { "a tempo event between them", false, { { 1, 0 } }, { tempo60 }, 0, 4.0, { true, 90.0f, 4.0, 3.0 } },
        { "a tempo outside 20..300 is ignored", false, { { 1, 0 } }, { tempo400 }, 0, 4.0, { true, 90.0f, 4.0, 2.0 } },
        // 8 quarters at 120, then one at 90 from the start of position 1.
        { "another pattern at 90", false, { { 1, 0 }, { 2, 0 } }, {}, 1, 1.0, { true, 90.0f, 9.0, 4.0 + 2.0 / 3.0 } },
        // The tempo event carries over into the next position of the same pattern.
        { "same pattern keeps the event's tempo",
          false,
          { { 1, 0 }, { 1, 0 } },
          { tempo60 },
          1,
          2.0,
          { true, 90.0f, 10.0, 1.0 + 6.0 + 2.0 } },
        { "tempo lock keeps the song tempo",
          true,
          { { 1, 0 }, { 2, 0 } },
          {},
          1,
          1.0,
          { true, 90.0f, 9.0, 9.0 * 0.6 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the previous case's events. The tempo of 100 matches neither pattern, so the 0.6
        // s per quarter can come only from the tempo lock.
        song = {};
        song.tempo = 100.0;
        song.tempoLock = c.tempoLock;
        song.positions = c.positions;
        add(0, 0.0, EventType::Knob, 9, 5, 10.0f);
        for (const Event& e : c.extra)
            ASSERT_TRUE(song.addEvent(e));
        add(c.secondPosition, c.secondBeat, EventType::Knob, 9, 5, 90.0f);
        const AutomationPlan plan = build();
        ASSERT_EQ(plan.size(), song.events.size());
        EXPECT_EQ(plan[0].linked, c.link.linked);
        EXPECT_EQ(plan[0].targetValue, c.link.targetValue);
        EXPECT_DOUBLE_EQ(plan[0].quarters, c.link.quarters);
        EXPECT_NEAR(plan[0].seconds, c.link.seconds, 1e-12);
    }
}

TEST_F(AutomationPlanTest, MovesAtTheSameMomentLinkWithNoTime)
{
    add(0, 3.0, EventType::Knob, 9, 5, 10.0f);
    add(0, 3.0, EventType::Knob, 9, 5, 20.0f);
    const AutomationPlan plan = build();
    // A link can be real and still span no time, so zero seconds does not mean unlinked.
    EXPECT_EQ(plan[0], (AutomationLink { true, 20.0f, 0.0, 0.0 }));
}

TEST_F(AutomationPlanTest, ATimelineOfAnotherSongGivesNoLinks)
{
    add(0, 0.0, EventType::Knob, 9, 5, 10.0f);
    add(0, 4.0, EventType::Knob, 9, 5, 90.0f);
    Song other = song;
    other.positions.push_back({ 2, 0 });
    const AutomationPlan plan = buildAutomationPlan(song, buildTimeline(other, catalogue));
    // The plan keeps its one entry per event, so indexing by event still works.
    EXPECT_EQ(plan, AutomationPlan(2));
    EXPECT_EQ(buildAutomationPlan(song, Timeline {}), AutomationPlan(2));
}
