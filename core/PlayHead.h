#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace kiv::core
{
// Where the song stands at the end of the last audio block, for the play head
// the studio page draws.
struct PlayHeadState
{
    double quarter = 0.0; // song time in quarters
    double tempo = 0.0; // tempo in force (bpm)
    std::uint64_t sampleClock = 0; // samples processed when it was taken
    double sampleRate = 0.0;
    bool songMode = false; // the song drives the instrument
    bool playing = false; // and is sounding
};

// The audio thread publishes a PlayHeadState once per block; any other thread
// reads a consistent copy. A sequence count around the fields lets a reader
// tell a copy torn by a publication from a whole one: the writer never waits
// and never locks.
class PlayHeadSlot
{
public:
    void publish(const PlayHeadState& s) noexcept
    {
        // Each field's release store keeps the odd count before it, so a
        // reader that sees any new field also sees the count move on.
        const auto start = sequence.load(std::memory_order_relaxed);
        sequence.store(start + 1, std::memory_order_relaxed);
        quarter.store(s.quarter, std::memory_order_release);
        tempo.store(s.tempo, std::memory_order_release);
        sampleClock.store(s.sampleClock, std::memory_order_release);
        sampleRate.store(s.sampleRate, std::memory_order_release);
        songMode.store(s.songMode, std::memory_order_release);
        playing.store(s.playing, std::memory_order_release);
        sequence.store(start + 2, std::memory_order_release);
    }

    // Not for the audio thread: it waits (yielding) for a publication that
    // is under way to finish.
    PlayHeadState read() const noexcept
    {
        PlayHeadState s;
        for (int attempt = 0;; ++attempt)
        {
            if (attempt >= 64)
                std::this_thread::yield();
            const auto before = sequence.load(std::memory_order_acquire);
            s.quarter = quarter.load(std::memory_order_acquire);
            s.tempo = tempo.load(std::memory_order_acquire);
            s.sampleClock = sampleClock.load(std::memory_order_acquire);
            s.sampleRate = sampleRate.load(std::memory_order_acquire);
            s.songMode = songMode.load(std::memory_order_acquire);
            s.playing = playing.load(std::memory_order_acquire);
            if ((before & 1u) == 0 && sequence.load(std::memory_order_relaxed) == before)
                break;
        }
        return s;
    }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> quarter { 0.0 };
    std::atomic<double> tempo { 0.0 };
    std::atomic<std::uint64_t> sampleClock { 0 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<bool> songMode { false };
    std::atomic<bool> playing { false };
};
} // namespace kiv::core
