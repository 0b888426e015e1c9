#pragma once

#include "seq/Event.h"

#include <array>
#include <cstdint>

namespace kiv::seq
{

struct Pattern;

// Ribbon arpeggiator: while touched it plays a stream of notes on one part.
// Synth parts cycle through the held keys (or the pattern's centre note) in
// sixteenths, shifted by a scale degree; drum parts retrigger at a chosen rate.
// Audio thread only; the owner feeds part, positions and touch every block.
struct Arpeggiator
{
    std::int32_t part = 0;
    std::int32_t previousPart = 0; // part whose note must still be released
    std::int32_t heldCount = 0;
    std::int32_t index = 0; // position in the held-note cycle
    std::array<bool, 128> held {};
    std::array<float, 2> positions = { 0.5f, 0.5f }; // [0] ribbon, [1] slider
    double phase = 0.0;
    double gateLeft = 0.0; // quarters until the sounding synth note ends
    std::uint8_t rateControl = 0; // which position sets rate and gate; the other sets pitch
    bool touching = false;
    bool releasePending = false;
    bool stepDue = true;

    bool setPart(int newPart);
    void setPositions(float a, float b);
    void setRateControl(int which); // 0: the ribbon sets the rate, 1: the slider does
    void setTouch(bool touch, bool keepPhase);
    bool setHeldNote(int note, bool on);
    int heldNoteAt(int n) const;
    void reset();
    void rephase();

    void render(const Pattern& pattern, int samples, double sampleRate, double tempo, EventCallback callback,
                void* context);
};

} // namespace kiv::seq
