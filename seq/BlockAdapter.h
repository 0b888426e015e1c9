#pragma once

#include "seq/Event.h"
#include "seq/Transport.h"

#include <array>
#include <cstdint>

namespace kiv::seq
{

class Store;
struct Playback;
struct Arpeggiator;

constexpr int kBlockEvents = 1024;

// Fits pattern playback to the host: once per audio block it follows the host
// transport (start, stop, jumps, loop points), runs pattern playback and the
// arpeggiator over the block and keeps their events, stamped with their
// offsets in the block, in a fixed buffer for the block pipeline.
struct BlockAdapter
{
    std::array<Event, kBlockEvents> events {};
    std::uint64_t count = 0;
    double expectedQuarters = 0.0; // where the host position should be at the next block
    std::int32_t baseOffset = 0; // offset of the sub-range being rendered
    std::uint64_t readIndex = 0; // next event handed out by takeDue
    bool hostRunning = false; // the host was playing in the previous block
    bool overflow = false; // an event was dropped in this block
    bool restarted = false; // playback was repositioned in this block
    bool stopped = false; // the host stopped in this block
    bool restartPending = false; // a loop wrap at the very end of the block
    bool loopWrapped = false; // a Restart event was emitted in this block

    // What the previous playing block saw of the host's sample clock and tempo.
    bool hadSamplePosition = false;
    std::int64_t lastSamplePosition = 0;
    int lastSamples = 0;
    double lastBpm = 0.0;

    // Largest difference between the host's musical position and ours that is
    // still taken as the host's rounding, not a relocation (see prepareBlock).
    static constexpr double kRoundingToleranceQuarters = 1.0 / 240.0;
    static constexpr double kContinuedClockLimitQuarters = 1.0 / 16.0;

    void prepareBlock(const Store& store, Playback& playback, int samples, double sampleRate,
                      const Transport& transport, Arpeggiator* arp);

    // Offset of the next prepared event not yet handed out; -1 when none is left.
    int nextDueOffset() const { return readIndex < count ? events[readIndex].offset : -1; }
    // Hands out the next prepared event whose offset is at most the given one.
    bool takeDue(int offset, Event& out);

    // Forgets the host state so that the next playing block starts and seeks afresh.
    void reset();

    static void append(void* adapter, const Event& event);
    static void appendArp(void* adapter, const Event& event);

private:
    void renderPiece(const Store& store, Playback& playback, int samples, double sampleRate, double tempo,
                     Arpeggiator* arp);
    void appendRestart(int offset);
    bool hostClockContinued(const Transport& transport) const;
    void rememberHostClock(const Transport& transport, int samples);
};

} // namespace kiv::seq
