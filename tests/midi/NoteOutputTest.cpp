/*
 * Checks the notes that NoteOutput sends when parts are triggered and released, using a sink that
 * records three-byte messages or refuses them. Router supplies the channels and the note switch,
 * while NoteOutput keeps the last note of each synth part so that it can send the matching note
 * off later. In these tests parts 0 to 8 are drums and 9 to 13 are synths, whose note is kept at
 * index part - 9. Channels are set as 1 to 16 and become 0 to 15 in the status byte.
 */
#include "midi/NoteOutput.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kiv::midi
{
namespace
{
struct Message
{
    std::array<int, 3> bytes;
    int offset;

    // Lets whole vectors be compared, so order and extra messages are checked as well.
    bool operator==(const Message&) const = default;
};

struct Sink
{
    std::vector<Message> sent;
    bool refuse = false;

    static bool write(void* context, const std::uint8_t* bytes, int length, int offset)
    {
        auto& sink = *static_cast<Sink*>(context);
        // A refusal leaves no trace in the log; it shows only in the count that the output
        // returns.
        if (sink.refuse || length != 3)
            return false;
        sink.sent.push_back({ { bytes[0], bytes[1], bytes[2] }, offset });
        return true;
    }
};

TEST(NoteOutput, DrumHitsSendNoteOnsOnlyOnTheDrumChannel)
{
    Router settings;
    NoteOutput output;
    Sink sink;
    output.trigger(0, 60, 5, settings, &Sink::write, &sink);
    // Note 200 is limited to 127, the highest a data byte can hold.
    output.trigger(8, 200, 6, settings, &Sink::write, &sink);
    EXPECT_EQ(sink.sent, (std::vector<Message> { { { 0x99, 60, 100 }, 5 }, { { 0x99, 127, 100 }, 6 } }));
    // Drum notes are not remembered, so there is nothing to release and nothing is refused.
    EXPECT_EQ(output.allNotesOff(7, settings, &Sink::write, &sink), 0);
    EXPECT_EQ(sink.sent.size(), 2u);
}

TEST(NoteOutput, RetriggeredSynthReleasesItsPreviousNoteFirst)
{
    Router settings;
    settings.synthChannel[1] = 7;
    NoteOutput output;
    Sink sink;
    output.trigger(10, 60, 0, settings, &Sink::write, &sink);
    output.trigger(10, 64, 300, settings, &Sink::write, &sink);
    // Both messages share offset 300, so their order matters: the note off for 60 has to come
    // before the new note on.
    EXPECT_EQ(sink.sent, (std::vector<Message> {
                             { { 0x96, 60, 100 }, 0 }, { { 0x86, 60, 64 }, 300 }, { { 0x96, 64, 100 }, 300 } }));

    sink.sent.clear();
    output.release(10, 400, settings, &Sink::write, &sink);
    // The first release forgot the note, so a second one sends nothing.
    output.release(10, 401, settings, &Sink::write, &sink);
    EXPECT_EQ(sink.sent, (std::vector<Message> { { { 0x86, 64, 64 }, 400 } }));
}

TEST(NoteOutput, NotesOffStillFollowTheTriggers)
{
    Router settings;
    settings.noteEnabled = false;
    NoteOutput output;
    Sink sink;
    output.trigger(9, 48, 0, settings, &Sink::write, &sink);
    EXPECT_TRUE(sink.sent.empty());
    // The note is remembered although it was not sent, which is why the next trigger begins with a
    // note off for 48.
    EXPECT_EQ(output.lastSynthNote[0], 48);

    settings.noteEnabled = true;
    output.trigger(9, 50, 10, settings, &Sink::write, &sink);
    EXPECT_EQ(sink.sent, (std::vector<Message> { { { 0x80, 48, 64 }, 10 }, { { 0x90, 50, 100 }, 10 } }));
}

TEST(NoteOutput, PartWithoutChannelOrOutOfRangeSendsNothing)
{
    Router settings;
    // Channel 0 means the part has none, and 17 is past the last MIDI channel. Parts 14 and -1
    // belong to neither drums nor synths.
    settings.synthChannel[2] = 0;
    settings.drumChannel = 17;
    NoteOutput output;
    Sink sink;
    output.trigger(11, 60, 0, settings, &Sink::write, &sink);
    output.trigger(1, 60, 0, settings, &Sink::write, &sink);
    output.trigger(14, 60, 0, settings, &Sink::write, &sink);
    output.trigger(-1, 60, 0, settings, &Sink::write, &sink);
    EXPECT_TRUE(sink.sent.empty());
}

TEST(NoteOutput, UnresolvedNoteIsReleasedAsTheNoteThatWasSent)
{
    Router settings;
    NoteOutput output;
    Sink sink;
    // Note -1 goes out as 0, and the note off must name that same 0 or the receiver would hold the
    // note.
    output.trigger(9, -1, 0, settings, &Sink::write, &sink);
    output.allNotesOff(1, settings, &Sink::write, &sink);
    EXPECT_EQ(sink.sent, (std::vector<Message> { { { 0x90, 0, 100 }, 0 }, { { 0x80, 0, 64 }, 1 } }));
}

TEST(NoteOutput, AllNotesOffReleasesEverySynthInOrderAndCountsRefusals)
{
    Router settings;
    NoteOutput output;
    Sink sink;
    output.trigger(13, 72, 0, settings, &Sink::write, &sink);
    output.trigger(9, 36, 0, settings, &Sink::write, &sink);
    sink.sent.clear();
    output.allNotesOff(20, settings, &Sink::write, &sink);
    // Part 13 was triggered first, yet part 9 is released first: the order is by part, not by
    // time.
    EXPECT_EQ(sink.sent, (std::vector<Message> { { { 0x80, 36, 64 }, 20 }, { { 0x84, 72, 64 }, 20 } }));

    output.trigger(9, 36, 0, settings, &Sink::write, &sink);
    sink.refuse = true;
    // Two refusals: the note off for 36 and the note on for 38. The memory moves on to 38 all the
    // same.
    EXPECT_EQ(output.trigger(9, 38, 0, settings, &Sink::write, &sink), 2);
    EXPECT_EQ(output.lastSynthNote[0], 38);
}
} // namespace
} // namespace kiv::midi
