/*
 * Checks how a Router turns note, program change and song select bytes into events, and which
 * input it drops. A note is matched against the drum channel, where its number picks the drum
 * part, and against each synth part's channel, where any number plays. Running status, bank select
 * and the current program live in the router across calls, so the tests either send messages in a
 * deliberate order or start from a fresh router.
 */
#include "EventLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiv::midi
{
namespace
{
using test::send;

// Keeps the order of the events, so comparisons with the result also check the order in which
// parts are served.
std::vector<int> partsOf(const std::vector<Event>& events)
{
    std::vector<int> parts;
    for (const Event& event : events)
        parts.push_back(event.part);
    return parts;
}

TEST(RouterNotes, DrumNoteOnTheDrumChannelReachesItsPart)
{
    Router router;
    const auto events = send(router, { 0x99, 36, 100 }, 17);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::NoteOn);
    EXPECT_EQ(events[0].part, 0);
    EXPECT_EQ(events[0].channel, 10);
    EXPECT_EQ(events[0].data1, 36);
    EXPECT_EQ(events[0].data2, 100);
    EXPECT_EQ(events[0].offset, 17);

    // The last drum part and a note that no drum part uses.
    EXPECT_EQ(partsOf(send(router, { 0x99, 51, 100 })), std::vector<int> { 8 });
    EXPECT_TRUE(send(router, { 0x99, 60, 100 }).empty());
}

TEST(RouterNotes, SharedChannelReachesDrumPartThenSynthPart)
{
    Router router;
    // The first synth part, part 9, joins the drums on channel 10. Note 36 then yields parts 0 and
    // 9, while note 70, which has no drum part, reaches synth parts alone.
    router.synthChannel[0] = 10;
    const auto events = send(router, { 0x99, 36, 90 });
    EXPECT_EQ(partsOf(events), (std::vector<int> { 0, 9 }));
    EXPECT_EQ(events[1].data1, 36);

    // Any note on a synth channel plays every synth part listening there.
    router.synthChannel[3] = 10;
    EXPECT_EQ(partsOf(send(router, { 0x99, 70, 90 })), (std::vector<int> { 9, 12 }));
}

TEST(RouterNotes, DrumChannelSettingDecidesWhichChannelPlaysDrums)
{
    Router router;
    router.drumChannel = 16;
    router.synthChannel[0] = 9;
    // With the drums moved to channel 16 and part 9 to channel 9, nothing listens on channel 10
    // any more.
    EXPECT_TRUE(send(router, { 0x99, 41, 100 }).empty());
    EXPECT_EQ(partsOf(send(router, { 0x9F, 41, 100 })), std::vector<int> { 3 });
    EXPECT_EQ(partsOf(send(router, { 0x98, 41, 100 })), std::vector<int> { 9 });
}

TEST(RouterNotes, NoteOffForms)
{
    Router router;
    const auto off = send(router, { 0x80, 60, 64 });
    const auto zeroVelocity = send(router, { 0x90, 60, 0 });
    ASSERT_EQ(off.size(), 1u);
    ASSERT_EQ(zeroVelocity.size(), 1u);
    EXPECT_EQ(off[0].type, EventType::NoteOff);
    EXPECT_EQ(off[0].part, 9);
    EXPECT_EQ(zeroVelocity[0].type, EventType::NoteOff);
}

TEST(RouterNotes, NoteSwitchOffIgnoresNotes)
{
    Router router;
    router.noteEnabled = false;
    EXPECT_TRUE(send(router, { 0x99, 36, 100 }).empty());
    EXPECT_TRUE(send(router, { 0x90, 60, 100 }).empty());
}

TEST(RouterNotes, RunningStatusContinuesTheLastChannelMessage)
{
    Router router;
    send(router, { 0x99, 36, 100 });
    // Two data bytes without a status byte count as another note-on for channel 10, because 0x99
    // is still the running status.
    EXPECT_EQ(partsOf(send(router, { 38, 100 })), std::vector<int> { 1 });

    // Real-time bytes leave the running status alone; system common messages end it.
    router.clockMode = ClockMode::External;
    send(router, { 0xF8 });
    EXPECT_EQ(partsOf(send(router, { 40, 100 })), std::vector<int> { 2 });
    // After this message no status is in force, so the next two data bytes have nothing to attach
    // to.
    send(router, { 0xF2, 0, 0 });
    EXPECT_TRUE(send(router, { 41, 100 }).empty());

    // A status byte whose message was cut short still sets the running status.
    send(router, { 0x90, 60 });
    EXPECT_EQ(partsOf(send(router, { 60, 100 })), std::vector<int> { 9 });

    router.reset();
    EXPECT_TRUE(send(router, { 60, 100 }).empty());
}

TEST(RouterNotes, MalformedMessagesChangeNothing)
{
    // Besides truncated messages and data bytes with the top bit set, the list holds complete ones
    // that must yield no event either, such as system exclusive and the two pressure messages.
    const std::vector<std::vector<std::uint8_t>> messages = {
        {},
        { 0x90 },
        { 0x90, 60 },
        { 0x90, 60, 0x80 },
        { 0x90, 0xC0, 100 },
        { 0xB0, 32 },
        { 0xC0 },
        { 0xC0, 0x85 },
        { 0xE0, 0x00 },
        { 0xF2, 1 },
        { 0xF2, 1, 0x90 },
        { 0xF3 },
        { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 },
        { 0xF7 },
        { 0xA0, 60, 10 },
        { 0xD0, 10 },
    };
    for (const auto& message : messages)
    {
        // A new router for each message keeps the running status of one entry from completing the
        // next.
        Router router;
        router.clockMode = ClockMode::Auto;
        test::EventLog log;
        router.process(message.data(), static_cast<int>(message.size()), 0, &test::EventLog::record, &log);
        EXPECT_TRUE(log.events.empty()) << "message of " << message.size() << " bytes";
        EXPECT_EQ(router.program, 0);
        EXPECT_EQ(router.channelState[0].bankLsb, 0);
        EXPECT_FALSE(router.running);
    }
}

TEST(RouterNotes, NullBytesOrNullCallbackAreSafe)
{
    Router router;
    router.process(nullptr, 3, 0, &test::EventLog::record, nullptr);
    const std::uint8_t pc[] = { 0xC0, 7 };
    router.process(pc, 2, 0, nullptr, nullptr);
    // The program is stored even when there is no callback to receive the event; the null byte
    // pointer before it is ignored despite its length of 3.
    EXPECT_EQ(router.program, 7);
}

// One row of the table below. The channel counts from 1, and expected is the pattern number,
// bankLsb * 128 + program: bank LSB 1 with program 5 gives 133. A row is ignored for a nonzero
// MSB, an LSB of 2, a channel other than S1's or the program switch being off.
struct ProgramCase
{
    int bankMsb;
    int bankLsb;
    int channel;
    bool programEnabled;
    int expected; // -1: ignored
};

TEST(RouterPrograms, BankSelectAndChannelDecideThePattern)
{
    const ProgramCase cases[] = {
        { 0, 0, 1, true, 5 },  { 0, 1, 1, true, 133 }, { 0, 2, 1, true, -1 },
        { 1, 0, 1, true, -1 }, { 0, 1, 2, true, -1 },  { 0, 0, 1, false, -1 },
    };
    for (const ProgramCase& c : cases)
    {
        Router router;
        router.programEnabled = c.programEnabled;
        const auto status = static_cast<std::uint8_t>(0xB0 | (c.channel - 1));
        // Both bank halves must arrive before the program change, which is the message that
        // combines them and emits the event.
        send(router, { status, 0, static_cast<std::uint8_t>(c.bankMsb) });
        send(router, { status, 32, static_cast<std::uint8_t>(c.bankLsb) });
        const auto events = send(router, { static_cast<std::uint8_t>(0xC0 | (c.channel - 1)), 5 }, 9);
        if (c.expected < 0)
        {
            EXPECT_TRUE(events.empty()) << "bank " << c.bankMsb << "/" << c.bankLsb << " channel " << c.channel;
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, EventType::ProgramChange);
        EXPECT_EQ(events[0].part, -1);
        EXPECT_EQ(events[0].data2, c.expected);
        EXPECT_EQ(events[0].offset, 9);
        EXPECT_EQ(router.program, c.expected);
    }
}

TEST(RouterPrograms, BankSelectIsKeptOnlyForS1AndResetByController121)
{
    Router router;
    // S1 moves to channel 7, so its bank select is kept at channelState[6], and the one sent on
    // channel 1 leaves channelState[0] at 0.
    router.synthChannel[0] = 7;
    send(router, { 0xB6, 32, 1 });
    EXPECT_EQ(router.channelState[6].bankLsb, 1);
    send(router, { 0xB0, 32, 1 });
    EXPECT_EQ(router.channelState[0].bankLsb, 0);

    const auto reset = send(router, { 0xB6, 121, 0 });
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].type, EventType::ResetControllers);
    EXPECT_EQ(reset[0].part, 9);
    const auto events = send(router, { 0xC6, 5 });
    ASSERT_EQ(events.size(), 1u);
    // Had the bank LSB of 1 survived controller 121, program 5 would give 133 instead of 5.
    EXPECT_EQ(events[0].data2, 5);
}

TEST(RouterPrograms, SongSelectBelow64WhenProgramsAreReceived)
{
    Router router;
    const auto events = send(router, { 0xF3, 63 });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::SongSelect);
    EXPECT_EQ(events[0].data2, 63);
    EXPECT_TRUE(send(router, { 0xF3, 64 }).empty());
    router.programEnabled = false;
    EXPECT_TRUE(send(router, { 0xF3, 1 }).empty());
}
} // namespace
} // namespace kiv::midi
