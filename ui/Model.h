#pragma once

#include "ui/Control.h"
#include "ui/Snapshot.h"

#include <juce_core/juce_core.h>

namespace kiv::ui
{
// How a knob moves and reads: one wheel notch or arrow press moves it by one
// of its steps; double-click returns it to its default; the text is its
// current value as the musician reads it (with its unit or name).
struct KnobScale
{
    int steps = 100; // values over the range, minus one (at least 1)
    bool continuous = true; // held finer than its steps (Shift then moves a quarter step)
    float defaultValue = -1.0f; // normalised default; negative: none
    juce::String text; // empty: the panel shows a percentage
};

// What the panel drives: it draws from snapshot() and sends every user action
// here. Used only on the message thread.
class Model
{
public:
    virtual ~Model() = default;

    // The state to draw now; cheap enough for every paint.
    virtual Snapshot snapshot() const = 0;
    // Whether the element does anything now; the panel ignores it otherwise.
    virtual bool available(Control control, int index) const = 0;
    // Normalised 0..1 position of a knob, ribbon or slider; 0.5 without a value.
    virtual float value(Control control, int index) const = 0;
    // A key went down or up. Only held modifiers act on the release.
    virtual void press(Control control, int index, bool down) = 0;
    // A knob, ribbon or slider moved; the value is clamped to 0..1.
    virtual void setValue(Control control, int index, float value) = 0;
    // Starts the asynchronous choice of a drum WAV folder.
    virtual void loadWavs() = 0;
    // Steps, default and value text of a knob, ribbon or slider now.
    virtual KnobScale knobScale(Control control, int index) const
    {
        (void)control;
        (void)index;
        return {};
    }
};

// Normalised values are clamped; a NaN counts as 0.
inline float clampUnit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }
} // namespace kiv::ui
