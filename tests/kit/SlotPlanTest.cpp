// Slots of an imported kit: what a file name says it is, and where it goes.
#include <gtest/gtest.h>

#include "kit/SlotPlan.h"

namespace
{
using kiv::kit::SoundKind;
} // namespace

TEST(SlotPlan, NamesSayWhatASoundIs)
{
    const std::pair<const char*, SoundKind> cases[] = {
        { "Kick", SoundKind::Kick },        { "BD_01", SoundKind::Kick },
        { "bass drum 2", SoundKind::Kick }, { "Kick-Hard", SoundKind::Kick },
        { "Snare-Hard", SoundKind::Snare }, { "SD909", SoundKind::Snare },
        { "Rimshot", SoundKind::Rim },      { "snare rim", SoundKind::Rim },
        { "Clap 3", SoundKind::Clap },      { "HiHat Closed", SoundKind::ClosedHat },
        { "CH", SoundKind::ClosedHat },     { "OpenHat02", SoundKind::OpenHat },
        { "OH", SoundKind::OpenHat },       { "Hi Tom", SoundKind::Tom },
        { "LT", SoundKind::Tom },           { "Crash Big", SoundKind::Crash },
        { "Ride Bell", SoundKind::Ride },   { "Cowbell", SoundKind::Cowbell },
        { "Shaker", SoundKind::Shaker },    { "Conga High", SoundKind::Percussion },
        { "Zap", SoundKind::Other },        { "tomato", SoundKind::Other },
        { "", SoundKind::Other },
    };
    for (const auto& [stem, kind] : cases)
        EXPECT_EQ(kiv::kit::soundKindOf(stem), kind) << stem;
}

TEST(SlotPlan, PartsGetTheirKindsFirstAndTheRestFollowInKitOrder)
{
    // Given out of order, in mixed case; "zap" and "Boom" match no kind; "snare 2"
    // comes before "Snare-Hard" in name order.
    const std::vector<std::string> stems = { "zap",  "Snare-Hard", "Kick", "OH",      "kick 2", "Boom",
                                             "Ride", "Cowbell",    "CH",   "snare 2", "Clap" };
    const auto slots = kiv::kit::planSlots(stems, 207);
    const std::vector<int> expected = {
        // zap, Snare-Hard, Kick, OH, kick 2, Boom, Ride, Cowbell, CH, snare 2, Clap
        11, 5, 1, 7, 3, 10, 9, 8, 6, 2, 4,
    };
    // Slots 1, 2, 4, 6, 7 and 9 by kind; the others in kit order (kicks,
    // snares, ..., cowbells, no kind), filling empty part slots 3, 5 and 8 first.
    EXPECT_EQ(slots, expected);
}

TEST(SlotPlan, FilesBeyondTheLastSlotFindNone)
{
    std::vector<std::string> stems;
    for (int i = 0; i < 210; ++i)
        stems.push_back("hit " + std::to_string(1000 + i));
    const auto slots = kiv::kit::planSlots(stems, 207);
    EXPECT_EQ(slots.front(), 1);
    EXPECT_EQ(slots[206], 207);
    EXPECT_EQ(slots[207], 0);
    EXPECT_EQ(slots[209], 0);
}
