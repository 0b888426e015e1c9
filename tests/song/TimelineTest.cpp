/*
 * Checks how a song is turned into a timeline that playback can look up. catalogFromStore reads
 * steps, tempo and length out of the pattern store, buildTimeline lays the song's positions end to
 * end using that catalogue, and positionAt searches the resulting starts for a time. Times count
 * in quarter notes. The starts hold one entry more than the song has positions, since the last one
 * is the song's end.
 */
#include "seq/Pattern.h"
#include "seq/Store.h"
#include "song/Catalogue.h"
#include "song/Timeline.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

using namespace kiv::song;
using kiv::seq::Beat;
using kiv::seq::Store;

namespace
{

// Patterns 1 (two pages of sixteenths, 120 bpm), 2 (twelve eighth-triplet
// steps, 90 bpm), 3 (12 steps, no length known) and 4 (no steps either).
Catalogue sampleCatalogue()
{
    // editPattern() changes the selected pattern, so the order is select, edit, then write under
    // the same number before the next select.
    Store store;
    EXPECT_TRUE(store.select(1));
    store.editPattern().setLength(2);
    EXPECT_TRUE(store.write(1));
    EXPECT_TRUE(store.select(2));
    store.editPattern().setBeat(Beat::EighthTriplet);
    store.editPattern().setLastStep(12);
    store.editPattern().tempo = 90.0;
    EXPECT_TRUE(store.write(2));

    Catalogue c = catalogFromStore(store);
    // Mutes are filled in by hand: for a pattern read from the store the entry comes back with
    // mutes 0, as the test below expects.
    c[1].mutes = 0x0003;
    c[2].mutes = 0x0100;
    c[3] = { 12, 110.0, 0x0010, 0.0 };
    c[4] = { 0, 100.0, 0x0020, 0.0 };
    return c;
}

} // namespace

TEST(CatalogueTest, ReadsStepsLengthAndTempoAsTheStorePlays)
{
    auto store = std::make_unique<Store>();
    ASSERT_TRUE(store->select(2));
    store->editPattern().setBeat(Beat::EighthTriplet);
    store->editPattern().setLastStep(12);
    store->editPattern().tempo = 90.0;
    ASSERT_TRUE(store->write(2));
    store->editPattern().setLength(3); // unsaved edit of the selected pattern
    store->editPattern().tempo = 140.0;

    Catalogue c = catalogFromStore(*store);
    EXPECT_EQ(c[0], (PatternInfo { 16, 120.0, 0, 4.0 }));
    // Three pages of 12 steps give 36 steps. An eighth-triplet is a third of a quarter, so they
    // last 12 quarters.
    EXPECT_EQ(c[2], (PatternInfo { 36, 140.0, 0, 12.0 })); // the working copy plays

    store->compare(true); // now the stored version plays
    c = catalogFromStore(*store);
    EXPECT_EQ(c[2], (PatternInfo { 12, 90.0, 0, 4.0 }));
}

TEST(TimelineTest, LaysOutPositionsTemposAndMutes)
{
    const Catalogue catalogue = sampleCatalogue();
    struct Case
    {
        const char* what;
        std::vector<int> patterns;
        bool tempoLock;
        bool muteHold;
        std::vector<double> starts;
        std::vector<double> tempos;
        std::vector<std::uint16_t> mutes;
    };
    // Pattern 1 has 32 sixteenths, so 8 quarters; pattern 2 lasts 12 / 3 = 4. Pattern 3 has only a
    // step count and is timed in sixteenths, 12 * 0.25 = 3, and pattern 4 still gets one step,
    // 0.25. Number 300 plays as 4 quarters at 120 with nothing muted.
    const Case cases[] = {
        { "no positions", {}, false, false, { 0 }, {}, {} },
        { "two pages twice, then twelve triplets",
          { 1, 1, 2 },
          false,
          false,
          { 0, 8, 16, 20 },
          { 120, 120, 90 },
          { 0x0003, 0x0003, 0x0100 } },
        { "tempo lock", { 1, 2, 1 }, true, false, { 0, 8, 12, 20 }, { 100, 100, 100 }, { 0x0003, 0x0100, 0x0003 } },
        { "mute hold", { 1, 1, 2 }, false, true, { 0, 8, 16, 20 }, { 120, 120, 90 }, { 0x0003, 0x0003, 0x0003 } },
        { "length from steps, else one step",
          { 3, 4 },
          false,
          false,
          { 0, 3, 3.25 },
          { 110, 100 },
          { 0x0010, 0x0020 } },
        { "pattern number out of range", { 300, 1 }, false, false, { 0, 4, 12 }, { 120, 120 }, { 0x0000, 0x0003 } },
        { "same pattern keeps an earlier change",
          { 2, 2, 1, 1 },
          false,
          false,
          { 0, 4, 8, 16, 24 },
          { 90, 90, 120, 120 },
          { 0x0100, 0x0100, 0x0003, 0x0003 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Song song;
        // Differs from the 120 and 90 of patterns 1 and 2, so the tempo lock case can tell the
        // song's tempo from theirs.
        song.tempo = 100.0;
        song.tempoLock = c.tempoLock;
        song.muteHold = c.muteHold;
        for (int p : c.patterns)
            song.positions.push_back({ std::uint16_t(p), 0 });
        const Timeline t = buildTimeline(song, catalogue);
        EXPECT_EQ(t.starts, c.starts);
        EXPECT_EQ(t.tempos, c.tempos);
        EXPECT_EQ(t.mutes, c.mutes);
        EXPECT_TRUE(t.matches(song));
    }
}

TEST(TimelineTest, PositionAtFindsThePositionPlayingAtATime)
{
    const std::vector<double> starts { 0, 4, 4, 8 }; // position 1 has no length
    struct Case
    {
        double quarter;
        int position;
    };
    // A position owns its start but not its end: 3.999 is still position 0, while 8.0 is past the
    // song. At 4.0 the empty position 1 is skipped for position 2, which starts at the same time.
    const Case cases[] = {
        { 0.0, 0 },
        { 3.999, 0 },
        { 4.0, 2 },
        { 7.5, 2 },
        { 8.0, -1 },
        { -0.1, -1 },
        { std::numeric_limits<double>::quiet_NaN(), -1 },
        { std::numeric_limits<double>::infinity(), -1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quarter);
        EXPECT_EQ(positionAt(starts, c.quarter), c.position);
    }
    // The starts of a song without positions: the end is at 0, so even time 0 finds nothing.
    EXPECT_EQ(positionAt({ 0 }, 0.0), -1);
}
