// Feeds arbitrary bytes through the MIDI router, both cut into whole messages the way a
// host's MIDI buffer delivers them and as raw slices (running status, cut-short messages,
// system exclusive), and checks every event against what the processor relies on.
#include "midi/MasterClock.h"
#include "midi/Normalization.h"
#include "midi/ParameterEffect.h"
#include "midi/Router.h"
#include "midi/TransportCursor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
using namespace kiv::midi;

constexpr int blockLength = 64;

struct Checker
{
    // Feeder::feed sets this before each call to Router::process, so check can tell whether an
    // event kept the offset of its message.
    int expectedOffset = 0;
    TransportCursor cursor;
};

void require(bool condition)
{
    if (! condition)
        std::abort();
}

void check(void* context, const Event& event)
{
    auto& checker = *static_cast<Checker*>(context);
    require(static_cast<int>(event.type) <= static_cast<int>(EventType::PitchBend));
    // ClockLost is exempt from the fed offset and must sit on the block's last sample, 63,
    // whichever message came last.
    require(event.offset == (event.type == EventType::ClockLost ? blockLength - 1 : checker.expectedOffset));
    require(event.part >= -1 && event.part <= 13);
    require(event.channel == -1 || (event.channel >= 1 && event.channel <= 16));
    require(event.program == -1);

    switch (event.type)
    {
        case EventType::NoteOn:
        case EventType::NoteOff:
            require(event.part >= 0 && event.data1 >= 0 && event.data1 <= 127);
            require(event.data2 >= 0 && event.data2 <= 127);
            // A note-on with velocity 0 means note-off in MIDI, so it must already arrive here as
            // NoteOff.
            require(event.type == EventType::NoteOff || event.data2 > 0);
            break;
        case EventType::Parameter:
        {
            require(static_cast<int>(event.parameter) < parameterCount);
            require(groupOf(static_cast<int>(event.parameter)) == groupOfPart(event.part));
            require(event.data2 >= 0 && event.data2 <= 16383);
            const Event normalized = normalizedForProcessor(event);
            const ParameterEffect effect = parameterEffect(normalized.part, static_cast<int>(normalized.parameter),
                                                           normalized.data2, event.data2 & 15);
            require(effect.count >= 0 && effect.count <= 2);
            break;
        }
        case EventType::ProgramChange: require(event.part == -1 && event.data2 >= 0 && event.data2 <= 255); break;
        case EventType::SongSelect: require(event.data2 >= 0 && event.data2 < 64); break;
        case EventType::SongPosition:
        case EventType::PitchBend: require(event.data2 >= 0 && event.data2 <= 16383); break;
        case EventType::Clock:
            require(event.data2 >= 1);
            // 0.0 passes in place of a tempo; a NaN fails both sides and aborts.
            require(event.tempo == 0.0 || (event.tempo >= 20.0 && event.tempo <= 300.0));
            break;
        default: break;
    }
    const CursorResult result = checker.cursor.apply(event);
    require(result.action >= 0 && result.action <= 6);
}

// Counts the data bytes after the status, with the channel masked off: 0xC5 gives 1, 0x93 gives 2.
int channelDataLength(std::uint8_t status)
{
    const int kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Counts the whole message including its status byte, unlike channelDataLength, so the caller adds
// nothing.
int systemLength(std::uint8_t status)
{
    switch (status)
    {
        case 0xF1:
        case 0xF3: return 2;
        case 0xF2: return 3;
        default: return 1;
    }
}

struct Feeder
{
    Router& router;
    Checker& checker;
    int offset = 0;

    // Sends one message and moves on one sample. The 64th, at offset 63, completes the block, so
    // the router is advanced and the offset returns to 0, which keeps it below blockLength.
    void feed(const std::uint8_t* bytes, int length)
    {
        checker.expectedOffset = offset;
        router.process(bytes, length, offset, &check, &checker);
        if (++offset == blockLength)
        {
            router.advance(blockLength, router.sampleRate, &check, &checker);
            offset = 0;
        }
    }
};

// Whole messages, with running status expanded, as a host hands them over.
void feedAsHostMessages(Feeder& feeder, const std::uint8_t* data, std::size_t size)
{
    std::uint8_t running = 0;
    std::size_t i = 0;
    while (i < size)
    {
        const std::uint8_t byte = data[i];
        // Tested before the other system bytes, because a real-time byte must leave the running
        // status alone: 90 3C 40 F8 3E 40 is fed as 90 3C 40, then F8, then 90 3E 40.
        if (byte >= 0xF8)
        {
            feeder.feed(&byte, 1);
            ++i;
        }
        else if (byte == 0xF0)
        {
            std::size_t end = i + 1;
            while (end < size && data[end] != 0xF7)
                ++end;
            const std::size_t stop = end < size ? end + 1 : size;
            feeder.feed(data + i, static_cast<int>(stop - i));
            // System exclusive and system common messages cancel running status, so data bytes
            // that follow are skipped until a new channel status.
            running = 0;
            i = stop;
        }
        else if (byte >= 0xF0)
        {
            const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(systemLength(byte)), size - i);
            feeder.feed(data + i, static_cast<int>(length));
            running = 0;
            i += length;
        }
        else if (byte >= 0x80)
        {
            running = byte;
            const std::size_t length =
                std::min<std::size_t>(static_cast<std::size_t>(1 + channelDataLength(byte)), size - i);
            feeder.feed(data + i, static_cast<int>(length));
            i += length;
        }
        else if (running != 0)
        {
            std::uint8_t message[3] = { running, 0, 0 };
            const std::size_t length =
                std::min<std::size_t>(static_cast<std::size_t>(channelDataLength(running)), size - i);
            for (std::size_t k = 0; k < length; ++k)
                message[1 + k] = data[i + k];
            feeder.feed(message, static_cast<int>(1 + length));
            i += length;
        }
        else
            ++i; // a stray data byte
    }
}

// Raw slices of 1 to 4 bytes, whatever they contain.
void feedAsRawSlices(Feeder& feeder, const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size)
    {
        // The slice's own first byte sets its length: 0x90 goes alone, leaving its data to later
        // slices, while 0x93 takes up to four bytes.
        const std::size_t length = std::min<std::size_t>(1 + (data[i] & 3), size - i);
        feeder.feed(data + i, static_cast<int>(length));
        i += length;
    }
}

// Receives what MasterClock renders and requires single clock, start, continue or stop bytes
// within the block. It returns false at offsets 7, 15, 23 and so on, so render also meets a
// receiver that turns bytes down.
bool acceptClockByte(void* context, const std::uint8_t* bytes, int length, int offset)
{
    const int blockSize = *static_cast<int*>(context);
    require(length == 1 && offset >= 0 && offset < blockSize);
    require(bytes[0] == 0xF8 || bytes[0] == 0xFA || bytes[0] == 0xFB || bytes[0] == 0xFC);
    return (offset & 7) != 7;
}

void exerciseMasterClock(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return;
    MasterClock clock;
    const double rates[] = { 0.0, 100.0, 8000.0, 44100.0, 48000.0, 192000.0 };
    const double rate = rates[data[0] % 6];
    // Runs from -10 to 500 in steps of 2, so render also gets zero and negative tempos.
    const double tempo = static_cast<double>(data[1]) * 2.0 - 10.0;
    for (std::size_t i = 2; i < size; ++i)
    {
        switch (data[i] & 3)
        {
            case 0: clock.start(true); break;
            case 1: clock.start(false); break;
            case 2: clock.stop(); break;
            default: break;
        }
        // The upper six bits give 1 to 64 samples while the lower two pick the transport call:
        // 0x0D calls start(false) and renders 4. The callback reads this length through its
        // context pointer.
        int length = 1 + (data[i] >> 2);
        clock.render(length, &acceptClockByte, &length, rate, tempo);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;

    Router router;
    const std::uint8_t settings = data[0];
    // Shares its bits with the switches below, yet the two lowest bits alone reach all three modes
    // under any set of switches.
    router.clockMode = static_cast<ClockMode>(settings % 3);
    router.noteEnabled = (settings & 0x04) == 0;
    router.controlEnabled = (settings & 0x08) == 0;
    router.programEnabled = (settings & 0x10) == 0;
    // 0x93 gives drum channel 4 and synth channel 10; equal halves put both on one channel.
    router.drumChannel = static_cast<std::uint8_t>(1 + (data[1] & 15));
    router.synthChannel[0] = static_cast<std::uint8_t>(1 + (data[1] >> 4));
    // At 800 Hz a block lasts 80 ms instead of 1.3 ms, so a short input covers much more time.
    router.setSampleRate((settings & 0x20) != 0 ? 48000.0 : 800.0);

    Checker checker;
    Feeder feeder { router, checker };
    if ((settings & 0x80) != 0)
        feedAsRawSlices(feeder, data + 2, size - 2);
    else
        feedAsHostMessages(feeder, data + 2, size - 2);
    // Runs one more whole block, even after a partly filled one, so that a clock loss can still be
    // reported after the last message.
    router.advance(blockLength, router.sampleRate, &check, &checker);
    require(router.measuredTempo == 0.0 || (router.measuredTempo >= 20.0 && router.measuredTempo <= 300.0));

    if ((settings & 0x40) != 0)
        exerciseMasterClock(data + 2, size - 2);
    return 0;
}
