#pragma once

#include "seq/Event.h"
#include "song/Event.h"

#include <cstdint>

namespace kiv::song
{
// Song playback. So far only the record it hands to its owner exists, which the
// processor's knob replay already takes.
struct Playback
{
    // One thing that happened while a song played, at a sample offset.
    struct Output
    {
        std::uint8_t kind = 0;      // 0 position entered, 1 pattern event, 2 song event
        std::int32_t offset = 0;
        std::int32_t position = 0;
        std::int32_t pattern = 0;
        std::int32_t noteOffset = 0;
        double tempo = 0.0;
        std::uint16_t mutes = 0;
        seq::Event patternEvent {};
        Event songEvent {};
        bool glide = false;         // "Knob" events: glide from this value to glideTarget
        float glideTarget = 0.0f;
        std::int32_t glideSamples = 1;
    };
};
} // namespace kiv::song
