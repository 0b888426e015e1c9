#pragma once

#include "core/PublishedSong.h"
#include "drum/Bank.h"
#include "seq/Store.h"
#include "synth/PcmBank.h"

#include <array>
#include <cstdint>

namespace kiv::core
{
// The host's transport at the block's first sample, as plain values. A host
// without a musical position (a stand-alone program, an offline render) leaves
// `present` false and the instrument runs on its own clock.
struct HostTransport
{
    bool present = false;
    bool playing = false;
    double ppq = 0.0;
    double bpm = 120.0;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    bool hasSamplePosition = false;
    std::int64_t samplePosition = 0;
};

// A published copy as the block takes it: the value and the generation that
// tells a new copy from an old one (addresses may be reused).
template <typename T>
struct BlockCopy
{
    const T* value = nullptr;
    std::uint64_t generation = 0;
};

// Everything one block is given besides its audio and MIDI: the host's
// transport and the copies published to the audio thread, which the caller
// keeps alive until the block returns.
struct BlockContext
{
    int samples = 0;
    int inputChannels = 0; // 0: no audio input, channel 0 otherwise
    HostTransport host;
    const seq::Store* store = nullptr;
    BlockCopy<drum::Bank> drumBank;
    BlockCopy<synth::PcmBank> pcmBank;
    BlockCopy<PublishedSong> songs;
};

// The block's channels, read and written in place: channel 0 carries the
// audio input (when the context names one) and then the main left output;
// channels 0/1 are the main pair. Every other output is a pair of adjacent
// channels named by its first one, -1 while the host has that output off (a
// pair that does not fit in `count` is off too).
struct AudioChannels
{
    static constexpr int kOwnOutputs = 14; // one per part

    float* const* channels = nullptr;
    int count = 0;
    int individual = 2;
    std::array<int, kOwnOutputs> own = offOutputs();

    // The pair's first channel when it is on and fits, else -1.
    int pair(int first) const { return first >= 2 && first + 1 < count ? first : -1; }

    static constexpr std::array<int, kOwnOutputs> offOutputs()
    {
        std::array<int, kOwnOutputs> off {};
        for (auto& o : off)
            o = -1;
        return off;
    }
};

// One incoming MIDI message, stamped with its sample in the block.
struct MidiMessageView
{
    const std::uint8_t* data = nullptr;
    int size = 0;
    int offset = 0;
};

// The block's incoming MIDI in time order, read once from the front.
class MidiInput
{
public:
    virtual ~MidiInput() = default;
    // The next message without taking it; false when none is left.
    virtual bool peek(MidiMessageView& message) const = 0;
    virtual void pop() = 0;
};

// MidiInput over an array of messages (tests, offline drivers).
class MidiInputSpan final : public MidiInput
{
public:
    MidiInputSpan() = default;
    MidiInputSpan(const MidiMessageView* first, int count) : next(first), end(first + count) { }
    bool peek(MidiMessageView& message) const override
    {
        if (next == end)
            return false;
        message = *next;
        return true;
    }
    void pop() override
    {
        if (next != end)
            ++next;
    }

private:
    const MidiMessageView* next = nullptr;
    const MidiMessageView* end = nullptr;
};
} // namespace kiv::core
