#pragma once

#include "core/BlockContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kiv::plugin
{
// The host's transport for one block, read from its play head.
//
// A VST3 host reports its position in every block, and a block without one has
// no host transport. LV2 hosts send a position (a time:Position object) when
// they choose to, some only when the transport starts, stops, moves or changes
// tempo, and some without the beat; JUCE's LV2 wrapper forgets it after each
// block. So in LV2 mode the reader keeps the last position the host gave and
// runs it on by each block's length at its tempo until the host says
// otherwise, and works the beat out from the frame (and bar) when it is missing.
class HostPlayHead
{
public:
    // Forgets any kept position (the transport starts afresh after prepareToPlay).
    void reset() { known = false; }

    // The transport at the start of a block of `samples` samples. Audio thread;
    // allocates nothing.
    core::HostTransport read(juce::AudioPlayHead* head, int samples, double sampleRate, bool keepsLastPosition);

private:
    core::HostTransport keep(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int samples,
                             double sampleRate);
    double beatAt(std::int64_t at, double rate) const;

    bool known = false;
    bool playing = false;
    double bpm = 120.0;
    std::int64_t frame = 0; // the block's first sample on the host's timeline
    int lastSamples = 0; // length of the block before
    // The beat is anchorBeat at anchorFrame and runs on at `bpm` from there.
    double anchorBeat = 0.0;
    std::int64_t anchorFrame = 0;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
};
} // namespace kiv::plugin
