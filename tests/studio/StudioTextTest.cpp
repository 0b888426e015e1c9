/*
 * Checks the texts of the song page: whole events become list rows, while slots, patterns,
 * positions, note offsets and parts are named from bare numbers that count from zero.
 */
#include "studio/StudioText.h"

#include <gtest/gtest.h>

namespace
{
using kiv::song::Event;
using kiv::song::EventType;

TEST(StudioText, EventRows)
{
    struct Case
    {
        Event event;
        const char* text;
    };
    // Position 2 and part 3 print one higher, as 003 and Part 4, while the parameter number prints
    // unchanged. Part -1 shows as a dash, and type value 9 prints as the plain word Event.
    const Case cases[] = {
        { { 1.5, 2, EventType::Knob, 3, 12, 0.25f },
          "003    1.500 beats    Knob    Part 4    Param 12    Value 0.250" },
        { { 0.0, 0, EventType::Tempo, -1, 0, 98.5f },
          "001    0.000 beats    Tempo    Part \xe2\x80\x94    Param 0    Value 98.500" },
        { { 3.25, 255, EventType(9), 15, -4, -1.0f },
          "256    3.250 beats    Event    Part 16    Param -4    Value -1.000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kiv::studio::eventRowText(c.event), juce::String::fromUTF8(c.text));
}

TEST(StudioText, NamesOfSlotsPatternsPositionsAndParts)
{
    EXPECT_EQ(kiv::studio::songSlotName(0), "S.01");
    EXPECT_EQ(kiv::studio::songSlotName(63), "S.64");
    EXPECT_EQ(kiv::studio::patternName(0), "A.01");
    EXPECT_EQ(kiv::studio::patternName(64), "B.01");
    // A letter covers 64 patterns: 255 is 3 * 64 + 63, so it is number 64 under D.
    EXPECT_EQ(kiv::studio::patternName(255), "D.64");
    EXPECT_EQ(kiv::studio::positionLabel(11, 130), "012  C.03");
    EXPECT_EQ(kiv::studio::noteOffsetText(3), "+3");
    EXPECT_EQ(kiv::studio::noteOffsetText(-2), "-2");
    EXPECT_EQ(kiv::studio::partLabel(5), "6A");
    EXPECT_EQ(kiv::studio::partLabel(13), "S5");
}
} // namespace
