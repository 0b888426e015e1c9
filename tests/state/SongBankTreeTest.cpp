// The song bank's tree: a default bank round trip, and the rules each song,
// position and event must meet for the bank to be read at all.
#include <gtest/gtest.h>

#include "state/SongBankTree.h"

#include <cmath>
#include <cstring>
#include <functional>

using kiv::song::Bank;
using kiv::song::fromValueTree;
using kiv::song::toValueTree;

namespace
{
// Fills slot 9 and leaves the edit song at its default, so a mix-up between the two shows when the
// banks are compared.
Bank busyBank()
{
    Bank bank;
    auto& song = bank.songs[9];
    // The space after \xa9 also ends the hex escape; a digit directly behind it would be taken
    // into it.
    song.name = "Caf\xc3\xa9 1"; // 7 bytes with the accented letter
    // Note offsets -24 and 24 and pattern 255 are still accepted; the cases below step one past
    // them with 25 and 256.
    song.positions = { { 1, 0 }, { 2, -24 }, { 255, 24 } };
    // Added before the tempo event although it plays later. The bank keeps events in playing
    // order, so in the tree the tempo event becomes child 3 and this one child 4, behind the three
    // positions.
    song.addEvent({ 0.5, 2, kiv::song::EventType::Knob, 9, 5, 64.0f });
    song.addEvent({ 0.0, 0, kiv::song::EventType::Tempo, -1, 0, 140.0f });
    bank.selected = 9;
    return bank;
}
} // namespace

TEST(SongBankTree, BanksComeBackEqual)
{
    for (const Bank& bank : { Bank {}, busyBank() })
    {
        const auto tree = toValueTree(bank);
        // Slots 0 to 63, then the edit song as child 64, marked by slot -1.
        EXPECT_EQ(tree.getNumChildren(), 65);
        EXPECT_EQ(static_cast<int>(tree.getChild(64)["slot"]), -1);
        Bank back;
        // Gives the target something to lose: reading the default bank must overwrite this name,
        // not just leave missing values alone.
        back.songs[0].name = "Other";
        ASSERT_TRUE(fromValueTree(tree, back));
        EXPECT_EQ(back.songs, bank.songs);
        EXPECT_EQ(back.edit, bank.edit);
        EXPECT_EQ(back.selected, bank.selected);
        EXPECT_EQ(back.dirty, bank.dirty);
    }
    // A song-wide event keeps its part -1.
    const auto written = toValueTree(busyBank()).getChild(9);
    EXPECT_EQ(static_cast<int>(written.getChild(3)["part"]), -1);
}

TEST(SongBankTree, EachRuleRefusesTheWholeBank)
{
    using Edit = std::function<void(juce::ValueTree&)>;
    struct Case
    {
        const char* name;
        Edit edit;
        bool accepted;
    };
    // A juce::ValueTree is a handle on shared data, so changing the returned child changes the
    // tree passed in. Inside song 9, children 0 to 2 are positions, 3 is the tempo event and 4 the
    // knob event.
    const auto song = [](juce::ValueTree& t) { return t.getChild(9); };
    // A string holding these bytes as they are, as JUCE's reader leaves them.
    const auto bytes = [](const char* b)
    { return juce::String(juce::CharPointer_UTF8(b), juce::CharPointer_UTF8(b + std::strlen(b))); };
    // The name limit is 8 bytes, not characters: the accented name of 8 characters takes 9 bytes
    // and is refused, while the four-byte character plus two more makes 6 and passes. Flags may be
    // numbers but not text. An event's position must exist, so with three positions number 3 is
    // refused.
    const Case cases[] = {
        { "64 songs", [](auto& t) { t.removeChild(30, nullptr); }, false },
        { "slot 5 twice", [](auto& t) { t.getChild(6).setProperty("slot", 5, nullptr); }, false },
        { "no edit song", [](auto& t) { t.removeChild(64, nullptr); }, false },
        { "a child of another type", [](auto& t) { t.appendChild(juce::ValueTree("Other"), nullptr); }, false },
        { "slot missing", [](auto& t) { t.getChild(3).removeProperty("slot", nullptr); }, false },
        { "selected 64", [](auto& t) { t.setProperty("selected", 64, nullptr); }, false },
        { "version 2", [](auto& t) { t.setProperty("version", 2, nullptr); }, false },
        { "name of 11 bytes", [&](auto& t) { song(t).setProperty("name", "Elevenbytes", nullptr); }, false },
        { "name of 8 bytes", [&](auto& t) { song(t).setProperty("name", "Eightbyt", nullptr); }, true },
        { "name of 9 bytes with an accent",
          [&](auto& t) { song(t).setProperty("name", juce::String::fromUTF8("Caf\xc3\xa9 123"), nullptr); }, false },
        { "name not a string", [&](auto& t) { song(t).setProperty("name", std::nan(""), nullptr); }, false },
        { "name a number", [&](auto& t) { song(t).setProperty("name", 12, nullptr); }, false },
        { "name of broken UTF-8", [&](auto& t) { song(t).setProperty("name", bytes("\xf9\xf6G"), nullptr); }, false },
        { "name with an overlong character", [&](auto& t) { song(t).setProperty("name", bytes("\xc1\x81"), nullptr); },
          false },
        { "name with a four-byte character",
          [&](auto& t) { song(t).setProperty("name", bytes("\xf0\x9f\x8e\xb5 1"), nullptr); }, true },
        { "tempo lock stored as text", [&](auto& t) { song(t).setProperty("tempoLock", "1", nullptr); }, false },
        { "mute hold stored as a number", [&](auto& t) { song(t).setProperty("muteHold", 1, nullptr); }, true },
        { "dirty stored as text", [&](auto& t) { t.setProperty("dirty", bytes("\xf9\xf6G"), nullptr); }, false },
        { "tempo 19", [&](auto& t) { song(t).setProperty("tempo", 19.0, nullptr); }, false },
        { "next song 64", [&](auto& t) { song(t).setProperty("nextSong", 64, nullptr); }, false },
        { "note offset 25", [&](auto& t) { song(t).getChild(2).setProperty("noteOffset", 25, nullptr); }, false },
        { "pattern 256", [&](auto& t) { song(t).getChild(0).setProperty("pattern", 256, nullptr); }, false },
        { "a position without a pattern", [&](auto& t) { song(t).getChild(0).removeProperty("pattern", nullptr); },
          false },
        { "event of the missing position 3", [&](auto& t) { song(t).getChild(3).setProperty("position", 3, nullptr); },
          false },
        { "event type 8", [&](auto& t) { song(t).getChild(3).setProperty("type", 8, nullptr); }, false },
        { "event part 16", [&](auto& t) { song(t).getChild(4).setProperty("part", 16, nullptr); }, false },
        { "event beat not a number", [&](auto& t) { song(t).getChild(4).setProperty("beat", std::nan(""), nullptr); },
          false },
        { "events before positions",
          [&](auto& t)
          {
              // From P0 P1 P2 E0 E1 the first move gives E0 P0 P1 P2 E1 and the second E1 E0 P0 P1
              // P2. The events now precede the positions they refer to and are in reverse order as
              // well, so a reader can't judge their position numbers until it has seen all
              // children.
              auto s = song(t);
              s.moveChild(3, 0, nullptr);
              s.moveChild(4, 0, nullptr);
          },
          true },
        { "events out of order", [&](auto& t) { song(t).moveChild(4, 3, nullptr); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new tree for each case, so one edit can't carry over into the next.
        auto tree = toValueTree(busyBank()).createCopy();
        c.edit(tree);
        Bank target;
        // A named song in the target makes a partly applied bank visible, even if the reader
        // notices the broken rule late.
        target.songs[1].name = "Target";
        const Bank untouched = target;
        EXPECT_EQ(fromValueTree(tree, target), c.accepted);
        if (! c.accepted)
            EXPECT_EQ(target.songs, untouched.songs);
        else
            EXPECT_EQ(target.songs[9].events, busyBank().songs[9].events);
    }
}
