#pragma once

#include "song/Event.h"
#include "song/Recorder.h"
#include "song/Song.h"
#include "song/Timeline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace kiv::song
{
// The lock-free ring that song events travel through while a pass is recorded.
// Any thread may push (the audio thread included): a push never blocks,
// allocates or waits for the consumer, and a full ring drops the capture and
// counts it. The message thread arms a pass, drains the ring into the
// recorder, and finishes the pass; a pass that lost anything is discarded whole.
template <std::size_t Capacity>
class LiveCapture
{
public:
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

    LiveCapture()
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            slots[i].sequence.store(i, std::memory_order_relaxed);
    }

    LiveCapture(const LiveCapture&) = delete;
    LiveCapture& operator=(const LiveCapture&) = delete;

    // Message thread. Starts a pass at song time `time` over the song's
    // timeline; refused when already armed, the song has no positions, the
    // timeline is not the song's, or the time is outside the song.
    bool arm(const Song& song, const Timeline& timeline, double time)
    {
        if (armed.load() || song.positions.empty() || ! timeline.matches(song) || ! (time >= 0.0)
            || ! (time < timeline.length()))
            return false;
        waitForWriters();
        take(false);
        dropped.store(0);
        recorder.begin(timeline.starts, time);
        armed.store(true);
        return true;
    }

    // Any thread; wait-free apart from compare-and-swap retries.
    void push(double time, EventType type, int part, int parameter, float value) noexcept
    {
        if (! armed.load())
            return;
        writers.fetch_add(1);
        // The pass may have ended between the first look and the announcement;
        // finish waits only for writers it can see.
        if (armed.load())
        {
            if (std::isfinite(time))
                write(time, type, part, parameter, value);
            else
                dropped.fetch_add(1);
        }
        writers.fetch_sub(1);
    }

    // Message thread, while armed: hands every completed capture to the recorder.
    void drain() { take(true); }

    // Message thread. Ends the pass and merges it into the song; true when the
    // song changed. Always disarms.
    bool finish(Song& song, double now)
    {
        if (! armed.exchange(false))
            return false;
        waitForWriters();
        take(true);
        if (dropped.load() > 0 || ! std::isfinite(now) || ! recorder.valid || recorder.passStart >= now)
        {
            recorder.drop();
            return false;
        }
        const double end = std::max(recorder.lastTime + 1e-9, now);
        const bool merged = song.recordPass(recorder.passStart, end, recorder.types, recorder.events, recorder.starts);
        recorder.drop();
        return merged;
    }

    // Message thread. Ends the pass without merging (the editor closing).
    void abandon()
    {
        armed.store(false);
        waitForWriters();
        take(true);
        recorder.drop();
    }

    bool isArmed() const noexcept { return armed.load(); }
    std::uint64_t droppedCount() const noexcept { return dropped.load(); }

    // The pass being collected; message thread only.
    Recorder recorder;

private:
    struct Slot
    {
        std::atomic<std::uint64_t> sequence { 0 }; // the ring's turn counter for this slot
        double time = 0.0;
        std::int32_t part = 0;
        std::int32_t parameter = 0;
        float value = 0.0f;
        EventType type = EventType::Drum;
    };

    static constexpr std::uint64_t kMask = Capacity - 1;

    void write(double time, EventType type, int part, int parameter, float value) noexcept
    {
        std::uint64_t cursor = writeCursor.load(std::memory_order_relaxed);
        for (;;)
        {
            Slot& slot = slots[cursor & kMask];
            const std::uint64_t turn = slot.sequence.load(std::memory_order_acquire);
            const auto lead = std::int64_t(turn - cursor);
            if (lead == 0)
            {
                if (writeCursor.compare_exchange_weak(cursor, cursor + 1, std::memory_order_relaxed))
                {
                    slot.time = time;
                    slot.type = type;
                    slot.part = part;
                    slot.parameter = parameter;
                    slot.value = value;
                    slot.sequence.store(cursor + 1, std::memory_order_release);
                    return;
                }
            }
            else if (lead < 0)
            {
                dropped.fetch_add(1); // full: the consumer has not freed this slot yet
                return;
            }
            else
            {
                cursor = writeCursor.load(std::memory_order_relaxed);
            }
        }
    }

    // Claims every completed slot in order; hands it to the recorder or discards it.
    void take(bool record)
    {
        std::uint64_t cursor = readCursor.load(std::memory_order_relaxed);
        for (;;)
        {
            Slot& slot = slots[cursor & kMask];
            if (slot.sequence.load(std::memory_order_acquire) != cursor + 1)
                return;
            if (! readCursor.compare_exchange_weak(cursor, cursor + 1, std::memory_order_relaxed))
                continue;
            const double time = slot.time;
            const EventType type = slot.type;
            const int part = slot.part;
            const int parameter = slot.parameter;
            const float value = slot.value;
            slot.sequence.store(cursor + Capacity, std::memory_order_release);
            ++cursor;
            if (record && ! recorder.capture(time, type, part, parameter, value))
                dropped.fetch_add(1);
        }
    }

    void waitForWriters() const
    {
        while (writers.load() != 0)
            std::this_thread::yield();
    }

    std::array<Slot, Capacity> slots;
    std::atomic<std::uint64_t> writeCursor { 0 };
    std::atomic<std::uint64_t> readCursor { 0 };
    std::atomic<std::uint32_t> writers { 0 };
    std::atomic<std::uint64_t> dropped { 0 }; // captures lost in this pass
    std::atomic<bool> armed { false };
};

// The ring the processor uses.
using SongCapture = LiveCapture<4096>;
} // namespace kiv::song
