#pragma once

#include "core/Settings.h"
#include "drum/PartSpan.h"
#include "dsp/EffectsOutput.h"
#include "dsp/Stereo.h"

#include <array>

namespace kiv::core
{
// What a run between events is rendered into, a piece of up to kFrames
// samples at a time: each part's frames, the input, the metronome and the
// output. Allocated once with the instrument (about 60 KB).
struct RunScratch
{
    static constexpr int kFrames = drum::PartSpan::maxFrames;

    drum::PartSpan drums;
    std::array<std::array<dsp::Stereo, kFrames>, kSynthParts> synths {};
    std::array<float, kFrames> input {};
    std::array<float, kFrames> synthInput {};
    std::array<dsp::Stereo, kFrames> metronomeMain {};
    std::array<dsp::Stereo, kFrames> metronomeIndividual {};
    std::array<dsp::OutputFrame, kFrames> out {};
};
} // namespace kiv::core
