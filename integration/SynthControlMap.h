/*
 * Translates a panel control into the number of the synth parameter it edits. The lookup is a
 * constexpr switch with no state, so it can also run at compile time.
 */
#pragma once

#include "ui/Control.h"

namespace kiv::integration
{
// The synth parameter a part-section control edits while a synth part is selected.
struct SynthMapping
{
    bool mapped = false;
    // Meaningful only when mapped is true, since 0 is also a real parameter, the one for OscType.
    int parameter = 0;
};

constexpr SynthMapping synthParameter(ui::Control control)
{
    using C = ui::Control;
    // Numbers 1, 14 and 15 are not reached from any control here.
    switch (control)
    {
        case C::PitchGlide: return { true, 11 };
        case C::Pan: return { true, 12 };
        case C::EgTime: return { true, 9 };
        case C::Level: return { true, 13 };
        case C::AmpEg: return { true, 10 };
        case C::ModSpeed: return { true, 18 };
        case C::ModDepth: return { true, 19 };
        case C::ModType: return { true, 16 };
        case C::BpmSync: return { true, 20 };
        case C::ModDest: return { true, 17 };
        case C::OscType: return { true, 0 };
        case C::OscEdit1: return { true, 2 };
        case C::OscEdit2: return { true, 3 };
        case C::Cutoff: return { true, 5 };
        case C::Resonance: return { true, 7 };
        case C::EgInt: return { true, 6 };
        case C::Drive: return { true, 8 };
        case C::FilterType: return { true, 4 };
        // Controls without a synth parameter come back with mapped false.
        default: return {};
    }
}
} // namespace kiv::integration
