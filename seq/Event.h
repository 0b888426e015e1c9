#pragma once

#include <cstdint>

namespace kiv::seq
{

enum class EventType : std::uint8_t
{
    Trigger = 0, // a part plays a note or hit
    Release = 1, // a held synth note of the part ends
    Motion = 2, // a recorded knob value for a part or effect
    Restart = 3, // the transport jumped back to a loop start: stop all notes
};

// One timed event of the sequencer; pattern playback and the arpeggiator both
// produce it, and the block pipeline and song playback consume it.
struct Event
{
    EventType type = EventType::Trigger;
    std::int32_t offset = 0; // sample offset inside the block
    std::uint8_t part = 0; // part 0..15 (Motion: target 0..18)
    std::uint8_t note = 60; // Trigger: note after transpose; else 60
    std::uint8_t parameter = 0; // Motion: parameter number
    std::int16_t value = 0; // Motion: value 0..127
    std::uint8_t legato = 0; // Trigger: the part's previous note still sounded
    std::uint8_t motionMode = 0; // Motion: 1 glide toward nextValue, 2 sent with a trigger
    std::int16_t nextValue = 0; // Motion mode 1: value at the next step
    std::int32_t glideSamples = 0; // Motion mode 1: samples in one step
};

// Event sink of the players: a plain function with the owner's context.
using EventCallback = void (*)(void* context, const Event& event);

} // namespace kiv::seq
