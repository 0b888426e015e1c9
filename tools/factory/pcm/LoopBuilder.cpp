#include "tools/factory/pcm/LoopBuilder.h"

#include "tools/factory/dsp/Constants.h"

#include <algorithm>
#include <cmath>

namespace kiv::factory
{
RenderedWave leadIntoLoop(const std::vector<double>& loop, std::size_t lead, double riseSeconds,
                          const std::vector<double>& transient)
{
    RenderedWave wave;
    const std::size_t n = loop.size();
    if (n == 0)
        return wave;
    const double rise = std::max(1.0, riseSeconds * sampleRate);
    // The rise must be complete by the loop start, or the level would jump there.
    lead = std::max(lead, static_cast<std::size_t>(std::ceil(rise)));
    wave.samples.resize(lead + n);
    for (std::size_t i = 0; i < lead; ++i)
    {
        // Frame i of the lead is the loop frame that sits (lead - i) frames before loop start.
        const std::size_t back = (lead - i) % n;
        const double source = loop[(n - back) % n];
        const double x = std::min(1.0, static_cast<double>(i) / rise);
        const double gain = x * x * (3.0 - 2.0 * x);
        wave.samples[i] = source * gain + (i < transient.size() ? transient[i] : 0.0);
    }
    std::copy(loop.begin(), loop.end(), wave.samples.begin() + static_cast<std::ptrdiff_t>(lead));
    wave.loopStart = static_cast<std::uint32_t>(lead);
    wave.loopEnd = static_cast<std::uint32_t>(lead + n);
    return wave;
}
} // namespace kiv::factory
