/*
 * Checks which events a Song accepts and how it orders them, how names are cut to eight bytes, and
 * how a Bank moves songs between its slots and the edit song. The event tests start from
 * threePositions and build events with at. The bank tests change edit, then write it to a slot or
 * replace it by selecting one, and check that refused calls leave the selection alone.
 */
#include "song/Bank.h"
#include "song/Song.h"
#include "song/SongName.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using kiv::song::Bank;
using kiv::song::Event;
using kiv::song::EventType;
using kiv::song::fitSongName;
using kiv::song::Song;

namespace
{

Song threePositions()
{
    Song song;
    song.positions = { { 1, 0 }, { 1, 0 }, { 2, 0 } };
    return song;
}

// Takes the position first, while Event starts with the beat. The default part of -1 makes the
// event song-wide.
Event at(int position, double beat, float value = 0.0f, int part = -1)
{
    return { beat, std::uint16_t(position), EventType::Key, std::int16_t(part), 0, value };
}

} // namespace

TEST(SongTest, AddEventRefusesWhatCannotBePlayed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        Event event;
        bool accepted;
    };
    // Parts -2 and 16 lie just outside the accepted ends, -1 and 15. With three positions, index 3
    // is the first one past the song.
    const Case cases[] = {
        { "song-wide", at(0, 0.0, 1.0f, -1), true },
        { "last part", at(2, 1.5, 1.0f, 15), true },
        { "part 16", at(0, 0.0, 1.0f, 16), false },
        { "part -2", at(0, 0.0, 1.0f, -2), false },
        { "position past the last", at(3, 0.0), false },
        { "beat not finite", at(0, nan), false },
        { "beat infinite", at(0, inf), false },
        { "value not finite", at(0, 0.0, std::numeric_limits<float>::quiet_NaN()), false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Song song = threePositions();
        EXPECT_EQ(song.addEvent(c.event), c.accepted);
        EXPECT_EQ(song.events.size(), c.accepted ? 1u : 0u);
    }
}

TEST(SongTest, AddEventKeepsSongOrderAndInsertionOrderOfEqualKeys)
{
    Song song = threePositions();
    ASSERT_TRUE(song.addEvent(at(1, 0.5, 9.0f)));
    ASSERT_TRUE(song.addEvent(at(0, 2.0, 1.0f)));
    ASSERT_TRUE(song.addEvent(at(0, 1.0, 2.0f)));
    ASSERT_TRUE(song.addEvent(at(0, 1.0, 3.0f)));
    ASSERT_EQ(song.events.size(), 4u);
    EXPECT_EQ(song.events[0].value, 2.0f); // the first 1.0 event
    EXPECT_EQ(song.events[1].value, 3.0f); // the second 1.0 event
    EXPECT_EQ(song.events[2].value, 1.0f); // the 2.0 event
    EXPECT_EQ(song.events[3].value, 9.0f); // the next position

    // sortEvents restores the same order from an appended list.
    Song appended = threePositions();
    // The events valued 2 and 3 share position 0 and beat 1.0, so the sort must be stable to keep
    // them in the order they were listed.
    appended.events = { at(1, 0.5, 9.0f), at(0, 2.0, 1.0f), at(0, 1.0, 2.0f), at(0, 1.0, 3.0f) };
    appended.sortEvents();
    EXPECT_EQ(appended.events, song.events);
}

TEST(SongTest, AddEventStopsAtTwentyThousandEvents)
{
    Song song = threePositions();
    // Each event gets its own place: i = 7 lands on position 1 at beat 0.002.
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(song.addEvent(at(i % 3, (i / 3) * 0.001)));
    // The same event was accepted as the first one, so the refusal comes from the count, not from
    // its contents.
    EXPECT_FALSE(song.addEvent(at(0, 0.0)));
    EXPECT_EQ(song.events.size(), 20000u);
}

TEST(SongNameTest, CutsAtEightBytesOnACharacterBoundary)
{
    struct Case
    {
        std::string name;
        std::string fitted;
    };
    // The limit counts bytes, and a character that does not fit whole is dropped whole. In the
    // last case five two-byte characters take ten bytes, so four remain.
    const Case cases[] = {
        { "", "" },
        { "Untitled", "Untitled" },
        { "LongerName", "LongerNa" }, // ten bytes: the first eight
        { "Abcdef\xC3\xA9!", "Abcdef\xC3\xA9" }, // "é" ends exactly at byte 8
        { "Abcdefg\xC3\xA9", "Abcdefg" }, // "é" would straddle byte 8
        { "Abcdef\xE2\x82\xAC", "Abcdef" }, // "€" would straddle it
        { "Abcdef\xF0\x9F\x8E\xB5", "Abcdef" }, // a four-byte character
        { "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitSongName(c.name), c.fitted);
    }
}

TEST(BankTest, WriteStoresTheFittedEditSongAndSelectsTheSlot)
{
    Bank bank;
    EXPECT_EQ(bank.edit, bank.songs[0]);
    EXPECT_EQ(bank.edit.name, "Untitled");
    EXPECT_EQ(bank.edit.tempo, 120.0);

    bank.edit.name = "TenBytes!!";
    bank.edit.tempo = 97.0;
    bank.edit.positions = { { 4, -3 } };
    bank.dirty = true;
    ASSERT_TRUE(bank.write(2));
    EXPECT_EQ(bank.songs[2].name, "TenBytes");
    EXPECT_EQ(bank.songs[2].tempo, 97.0);
    EXPECT_EQ(bank.songs[2].positions, bank.edit.positions);
    EXPECT_EQ(bank.selected, 2);
    EXPECT_FALSE(bank.dirty);
    // The changes went to bank.edit and then to slot 2; slot 0, selected at the time, still holds
    // a default song.
    EXPECT_EQ(bank.songs[0], Song {});

    bank.edit.name = "Café Noir"; // "é" is bytes 3 and 4; the cut falls after "Café No"
    ASSERT_TRUE(bank.write(3));
    EXPECT_EQ(bank.songs[3].name, "Caf\xC3\xA9 No");

    EXPECT_FALSE(bank.write(64));
    EXPECT_FALSE(bank.write(-1));
    EXPECT_EQ(bank.selected, 3);
}

TEST(BankTest, SelectReplacesTheEditSong)
{
    Bank bank;
    bank.songs[5].name = "Five";
    bank.edit.name = "unsaved";
    bank.dirty = true;
    ASSERT_TRUE(bank.select(5));
    EXPECT_EQ(bank.edit, bank.songs[5]);
    EXPECT_EQ(bank.selected, 5);
    EXPECT_FALSE(bank.dirty);

    // Set again to show that a refused select does not clear it: the edit song still counts as
    // unsaved.
    bank.dirty = true;
    EXPECT_FALSE(bank.select(64));
    EXPECT_EQ(bank.selected, 5);
    EXPECT_TRUE(bank.dirty);
}
