/*
 * Checks how Router follows an external MIDI clock and how TransportCursor turns the resulting
 * events into a song position. The router places a message at its running sample count plus the
 * offset given with it, and advance moves that count on at the end of a block, so messages must be
 * sent before the advance of the block they belong to. Tempo comes from the distance between two
 * clocks, and in Auto mode silence after a clock ends the following. The cursor needs no router
 * and is fed events made by hand.
 */
#include "EventLog.h"

#include "midi/TransportCursor.h"

#include <gtest/gtest.h>

namespace kiv::midi
{
namespace
{
using test::EventLog;
using test::send;

Router clockRouter(ClockMode mode, double rate = 48000.0)
{
    Router router;
    router.clockMode = mode;
    router.setSampleRate(rate);
    return router;
}

// Sends clocks `spacing` samples apart, in blocks of `block` samples; returns the last event.
Event clocksApart(Router& router, int spacing, int count, int block)
{
    Event last;
    EventLog log;
    std::int64_t next = 0;
    for (std::int64_t blockStart = 0; count > 0; blockStart += block)
    {
        while (count > 0 && next < blockStart + block)
        {
            const std::uint8_t clock = 0xF8;
            log.clear();
            router.process(&clock, 1, static_cast<int>(next - blockStart), &EventLog::record, &log);
            // at() throws if the router produced no event, so this helper is for modes that take
            // the clock.
            last = log.events.at(0);
            next += spacing;
            --count;
        }
        // Runs after the last clock too, which leaves the router at a block boundary. No callback
        // is given, so events from advance are not recorded.
        router.advance(block, router.sampleRate, nullptr, nullptr);
    }
    return last;
}

TEST(RouterClock, ClockSpacingGivesTheSendersTempo)
{
    Router router = clockRouter(ClockMode::External);
    // 48000 * 60 / (24 * 1000) = 120 BPM. The blocks of 512 put the clocks at offsets 0, 488 and
    // 464, so the distance has to be measured across blocks.
    const Event clock = clocksApart(router, 1000, 3, 512);
    EXPECT_EQ(clock.type, EventType::Clock);
    EXPECT_EQ(clock.data2, 3);
    EXPECT_DOUBLE_EQ(clock.tempo, 120.0);
    EXPECT_DOUBLE_EQ(router.measuredTempo, 120.0);

    // 44.1 kHz, clocks 735 samples apart: 150 BPM.
    Router other = clockRouter(ClockMode::Auto, 44100.0);
    EXPECT_DOUBLE_EQ(clocksApart(other, 735, 2, 256).tempo, 150.0);
}

TEST(RouterClock, TempoOutsideTheValidRangeIsNotTaken)
{
    Router router = clockRouter(ClockMode::External);
    clocksApart(router, 1000, 2, 4096);
    // 48000 * 60 / (24 * 6001) is just under 20 BPM, 399 samples is just over 300. Continue
    // forgets the previous clock so that only the spacing under test is measured.
    send(router, { 0xFB });
    // The spacing is rejected and the event carries the last valid tempo, the 120 measured at the
    // start.
    EXPECT_DOUBLE_EQ(clocksApart(router, 6001, 2, 4096).tempo, 120.0);
    send(router, { 0xFB });
    EXPECT_DOUBLE_EQ(clocksApart(router, 399, 2, 4096).tempo, 120.0);
    send(router, { 0xFB });
    EXPECT_DOUBLE_EQ(clocksApart(router, 400, 2, 4096).tempo, 300.0);
}

TEST(RouterClock, NoTempoBeforeASampleRateOrAcrossAStart)
{
    Router router = clockRouter(ClockMode::External, 0.0);
    EXPECT_EQ(router.sampleRate, 0.0);
    EXPECT_DOUBLE_EQ(clocksApart(router, 1000, 3, 512).tempo, 0.0);

    router.setSampleRate(48000.0);
    send(router, { 0xF8 }, 0);
    // The clocks on either side of this Start are 600 samples apart, which would be a valid 200
    // BPM if they were measured against each other. Start breaks the pair, so the tempo stays 0.
    send(router, { 0xFA }, 500);
    EXPECT_DOUBLE_EQ(send(router, { 0xF8 }, 600)[0].tempo, 0.0);

    router.setSampleRate(-1.0);
    // A negative rate is stored as 0, which stands for no rate.
    EXPECT_EQ(router.sampleRate, 0.0);
}

TEST(RouterClock, AutoGivesUpTheClockHalfASecondAfterTheLastOne)
{
    Router router = clockRouter(ClockMode::Auto);
    // Auto follows only once a clock has arrived, not merely because of the mode.
    EXPECT_FALSE(router.followsExternalClock());
    send(router, { 0xF8 }, 0);
    EXPECT_TRUE(router.followsExternalClock());

    EventLog log;
    int lostAt = -1;
    for (int sample = 0; sample < 30000 && lostAt < 0; ++sample)
    {
        // Advancing by one sample shows the exact moment: half a second at 48000 Hz is 24000
        // samples, and the clock was on sample 0.
        router.advance(1, 48000.0, &EventLog::record, &log);
        if (! log.events.empty())
            lostAt = sample;
    }
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].type, EventType::ClockLost);
    EXPECT_EQ(log.events[0].offset, 0);
    EXPECT_EQ(lostAt, 24000);
    EXPECT_FALSE(router.followsExternalClock());
}

TEST(RouterClock, AutoCountsFromTheClockWithinItsBlock)
{
    Router router = clockRouter(ClockMode::Auto);
    EventLog log;
    send(router, { 0xF8 }, 400);
    router.advance(1000, 48000.0, &EventLog::record, &log); // 599 samples after the clock
    // Together with the block above this makes 24000 samples, still short of the limit at 400 +
    // 24000 = 24400.
    for (int block = 0; block < 23; ++block)
        router.advance(1000, 48000.0, &EventLog::record, &log);
    EXPECT_TRUE(log.events.empty());
    router.advance(1000, 48000.0, &EventLog::record, &log);
    ASSERT_EQ(log.events.size(), 1u);
    // The limit is passed at offset 400 of this block, but the loss is reported on the block's
    // last sample.
    EXPECT_EQ(log.events[0].offset, 999);

    // A new clock keeps the clock followed.
    send(router, { 0xF8 }, 10);
    router.advance(1000, 48000.0, &EventLog::record, &log);
    EXPECT_TRUE(router.followsExternalClock());
}

TEST(RouterClock, ExternalNeverLosesAndInternalNeverFollows)
{
    Router external = clockRouter(ClockMode::External);
    EventLog log;
    send(external, { 0xF8 }, 0);
    // 100000 samples, more than four times the silence that ends the following in Auto mode.
    for (int block = 0; block < 100; ++block)
        external.advance(1000, 48000.0, &EventLog::record, &log);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(external.followsExternalClock());

    Router internal = clockRouter(ClockMode::Internal);
    // The first element names its type because the bare braces after it could not be deduced on
    // their own.
    for (const auto& message : { std::vector<std::uint8_t> { 0xFA }, { 0xF8 }, { 0xFB }, { 0xFC }, { 0xF2, 32, 0 } })
    {
        internal.process(message.data(), static_cast<int>(message.size()), 0, &EventLog::record, &log);
        EXPECT_TRUE(log.events.empty());
    }
    EXPECT_FALSE(internal.running);
    EXPECT_EQ(internal.clockCount, 0);
    EXPECT_FALSE(internal.followsExternalClock());
}

TEST(RouterClock, StartContinueStopDriveTheTransport)
{
    Router router = clockRouter(ClockMode::External);
    send(router, { 0xF8 });
    const auto start = send(router, { 0xFA }, 64);
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].type, EventType::Start);
    EXPECT_EQ(start[0].offset, 64);
    EXPECT_TRUE(router.running);
    // The clock sent before the Start is forgotten, so the next one is number 1.
    EXPECT_EQ(router.clockCount, 0);
    EXPECT_EQ(send(router, { 0xF8 })[0].data2, 1);
    send(router, { 0xF8 });

    EXPECT_EQ(send(router, { 0xFC })[0].type, EventType::Stop);
    EXPECT_FALSE(router.running);
    EXPECT_EQ(send(router, { 0xFB })[0].type, EventType::Continue);
    EXPECT_TRUE(router.running);
    // Continue keeps the count of 2 reached before the Stop, so this clock is number 3.
    EXPECT_EQ(send(router, { 0xF8 })[0].data2, 3);

    // Undefined real-time bytes and active sensing are ignored.
    EXPECT_TRUE(send(router, { 0xFE }).empty());
    EXPECT_TRUE(send(router, { 0xF9 }).empty());
}

TEST(RouterClock, SongPositionCarriesSixteenths)
{
    Router router = clockRouter(ClockMode::Auto);
    const auto events = send(router, { 0xF2, 0x20, 0x00 });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::SongPosition);
    // The low seven bits come first: 0x20 and 0x00 give 32, and two bytes of 0x7F give 127 * 128 +
    // 127 = 16383.
    EXPECT_EQ(events[0].data2, 32);
    EXPECT_EQ(send(router, { 0xF2, 0x7F, 0x7F })[0].data2, 16383);
}

TEST(RouterClock, ResetForgetsTransportAndControllers)
{
    Router router = clockRouter(ClockMode::Auto);
    // Gives the clock, transport, controller and program state values that differ from their
    // defaults, so that the checks after the reset mean something.
    clocksApart(router, 1000, 3, 512);
    send(router, { 0xFA });
    send(router, { 0xB9, 99, 9 });
    send(router, { 0xC0, 3 });
    router.reset();
    EXPECT_FALSE(router.running);
    EXPECT_FALSE(router.externalClock);
    EXPECT_EQ(router.measuredTempo, 0.0);
    // -1 marks that no clock has been seen, since 0 is a valid sample.
    EXPECT_EQ(router.lastClockSample, -1);
    EXPECT_EQ(router.totalSamples, 0u);
    EXPECT_EQ(router.program, 0);
    EXPECT_EQ(router.channelState[9].nrpnMsb, 127);
    // The rate belongs to the audio device setup, not to the stream, so a reset keeps it.
    EXPECT_EQ(router.sampleRate, 48000.0);
}

TEST(TransportCursor, FollowsStartClocksStopAndSongPosition)
{
    TransportCursor cursor;
    // One event is reused throughout, so fields not set again keep their earlier values.
    Event event;

    event.type = EventType::Clock;
    event.tempo = 120.0;
    // A stopped cursor takes the tempo from a clock but neither moves nor reports anything.
    EXPECT_EQ(cursor.apply(event).action, 0);
    EXPECT_EQ(cursor.tempo, 120.0);
    EXPECT_EQ(cursor.position, 0);

    event.type = EventType::SongPosition;
    event.data2 = 32;
    EXPECT_EQ(cursor.apply(event).action, 5);
    // Song position counts sixteenths of six clocks: 32 * 6 = 192, and at 24 clocks per quarter
    // that is quarter 8.
    EXPECT_EQ(cursor.position, 192); // quarter 8

    event.type = EventType::Continue;
    EXPECT_EQ(cursor.apply(event).action, 2);
    event.type = EventType::Clock;
    // A clock without a tempo must not erase the known one, so the result still carries 120.
    event.tempo = 0.0;
    event.offset = 12;
    const CursorResult tick = cursor.apply(event);
    EXPECT_EQ(tick.action, 4);
    EXPECT_EQ(tick.position, 193);
    EXPECT_EQ(tick.offset, 12);
    EXPECT_TRUE(tick.running);
    EXPECT_EQ(tick.tempo, 120.0);

    // Song position is not taken while running.
    event.type = EventType::SongPosition;
    event.data2 = 4;
    EXPECT_EQ(cursor.apply(event).action, 0);
    EXPECT_EQ(cursor.position, 193);

    event.type = EventType::Stop;
    EXPECT_EQ(cursor.apply(event).action, 3);
    EXPECT_FALSE(cursor.running);
    event.type = EventType::Start;
    const CursorResult start = cursor.apply(event);
    EXPECT_EQ(start.action, 1);
    // Start returns to 0 from position 193, where Continue would have gone on.
    EXPECT_EQ(start.position, 0);
    EXPECT_TRUE(start.running);

    event.type = EventType::ClockLost;
    EXPECT_EQ(cursor.apply(event).action, 6);
    event.type = EventType::NoteOn;
    EXPECT_EQ(cursor.apply(event).action, 0);
}
} // namespace
} // namespace kiv::midi
