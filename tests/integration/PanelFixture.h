#pragma once

#include "integration/IntegratedModel.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace kiv::test
{
using ui::Control;
using PanelModel = integration::IntegratedModel<KIVStudioProcessor>;

// One key action of a sequence: a press, a release, or a press and release
// (a click, as a mouse gives it).
struct Key
{
    enum Action
    {
        Click,
        Down,
        Up
    };
    Control control;
    int index = 0;
    Action action = Click;
};

inline Key down(Control c, int index = 0) { return { c, index, Key::Down }; }
inline Key up(Control c, int index = 0) { return { c, index, Key::Up }; }

// Whether a block's MIDI output holds a message with this status byte and note.
inline bool hasMessage(const juce::MidiBuffer& midi, int status, int note)
{
    for (const auto meta : midi)
    {
        const auto* bytes = meta.data;
        if (meta.numBytes >= 2 && bytes[0] == status && bytes[1] == note)
            return true;
    }
    return false;
}

// A real processor and the panel model that plays it, headless.
struct PanelFixture : ::testing::Test
{
    ProcessorRig rig;
    KIVStudioProcessor& processor = rig.processor;
    PanelModel model { processor };

    void keys(std::initializer_list<Key> sequence)
    {
        for (const auto& k : sequence)
        {
            if (k.action != Key::Up)
                model.press(k.control, k.index, true);
            if (k.action != Key::Down)
                model.press(k.control, k.index, false);
        }
    }
    void key(Control c, int index = 0) { keys({ { c, index } }); }
    ui::Snapshot snap() const { return model.snapshot(); }
    int synthValue(int part, synth::Parameter p) const { return processor.synthParts.get(part - 9, p); }
    // Empties the current pattern's tracks (the default groove fills some).
    void clearPattern()
    {
        for (int part = 0; part < 16; ++part)
            for (int step = 0; step < 128; ++step)
                if (processor.stepEnabled(part, step) != 0)
                    processor.toggleStep(part, step);
    }
};
} // namespace kiv::test
