#pragma once

#include "dsp/Stereo.h"

#include <array>
#include <cstdint>

namespace kiv::drum
{
// The nine parts' output over a span of up to maxFrames samples, as
// Engine::renderPartsSpan leaves it. Only the parts named in sounding were
// written: their count frames hold the part's output, with exact zeros on the
// samples it was silent. The other parts' frames are left as they were and are
// neither cleared nor meant to be read. About 18 KB: keep one, do not make one
// per call on a small stack.
struct PartSpan
{
    static constexpr int partCount = 9;
    static constexpr int maxFrames = 256;

    std::array<std::array<dsp::Stereo, maxFrames>, partCount> parts;
    // Bit p set when part p sounded on at least one sample of the span.
    std::uint16_t sounding = 0;
};
} // namespace kiv::drum
