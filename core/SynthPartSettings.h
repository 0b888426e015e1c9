#pragma once

#include "synth/PartState.h"

#include <array>
#include <atomic>

namespace kiv::core
{
// The 21 sound parameters of each synth part S1..S5. The panel, host, MIDI and
// motion edit them from several threads and the audio thread reads them every
// block, so each value is an atomic; a PartState is assembled when a voice
// needs a patch.
class SynthPartSettings
{
public:
    static constexpr int kParts = 5;

    SynthPartSettings() { resetToDefaults(); }

    void resetToDefaults()
    {
        auto defaults = synth::PartState::defaultValues();
        // A synth part's level starts where the mixer level 0.72 puts it.
        defaults[static_cast<std::size_t>(synth::Parameter::Level)] = 91;
        for (auto& part : values)
            for (std::size_t i = 0; i < defaults.size(); ++i)
                part[i] = defaults[i];
    }

    // index 0..4 (S1..S5)
    synth::PartState state(int index) const
    {
        synth::PartState s;
        for (std::size_t i = 0; i < s.values.size(); ++i)
            s.values[i] = values[static_cast<std::size_t>(index)][i].load();
        return s;
    }

    int get(int index, synth::Parameter parameter) const
    {
        return values[static_cast<std::size_t>(index)][static_cast<std::size_t>(parameter)].load();
    }

    // Stores a value already clamped by the caller.
    void store(int index, synth::Parameter parameter, int value)
    {
        values[static_cast<std::size_t>(index)][static_cast<std::size_t>(parameter)].store(value);
    }

private:
    std::array<std::array<std::atomic<int>, synth::parameterCount>, kParts> values;
};
} // namespace kiv::core
