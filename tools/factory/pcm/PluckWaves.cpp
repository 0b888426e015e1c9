#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/pcm/Partials.h"
#include "tools/factory/pcm/ToneShapes.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
std::vector<double> synthPluck(const ZoneContext& z)
{
    // A saw whose filter snaps shut: each harmonic dies faster than the one below.
    const double d = decayAt(z.rootHz, 1.2);
    std::vector<Partial> p;
    for (int k = 1; k * z.rootHz < z.topHz && k <= 60; ++k)
        p.push_back({ z.rootHz * k, 1.0 / k, d / (1.0 + 0.6 * (k - 1)) });
    return renderPartials(p, 1.4, z.topHz);
}

// The curved bridge of a sitar lets the string buzz: a soft one-sided fold.
std::vector<double> sitar(const ZoneContext& z)
{
    std::vector<double> s = pluckedString(z.rootHz, 1.0, 0.1, decayAt(z.rootHz, 2.5), 1.8, z.topHz, 67);
    for (double& x : s)
        x = x + 0.35 * std::fabs(x) - 0.25 * x * x * x;
    return s;
}
} // namespace

RenderedWave renderPluckWave(int variant, const ZoneContext& z)
{
    RenderedWave wave;
    const double hz = z.rootHz;
    switch (variant)
    {
        case 0: wave.samples = pluckedString(hz, 0.4, 0.7, decayAt(hz, 1.6), 2.0, z.topHz, 61); break; // nylon
        case 1: // steel, two strings a hair apart
        {
            wave.samples = pluckedString(hz, 0.9, 0.3, decayAt(hz, 2.2), 1.8, z.topHz, 62);
            const std::vector<double> second = pluckedString(hz * 1.0012, 0.9, 0.3, decayAt(hz, 2.0), 1.8, z.topHz, 63);
            for (std::size_t i = 0; i < wave.samples.size(); ++i)
                wave.samples[i] += 0.7 * second[i];
            break;
        }
        case 2: wave.samples = pluckedString(hz, 0.5, 0.5, decayAt(hz, 2.5), 2.0, z.topHz, 64); break; // harp
        case 3: wave.samples = pluckedString(hz, 0.95, 0.2, decayAt(hz, 1.5), 1.8, z.topHz, 65); break; // koto
        case 4: wave.samples = pluckedString(hz, 0.5, 0.8, decayAt(hz, 0.4), 0.6, z.topHz, 66); break; // pizzicato
        case 5: wave.samples = synthPluck(z); break;
        case 6: wave.samples = pluckedString(hz, 0.3, 0.9, decayAt(hz, 0.25), 0.5, z.topHz, 68); break; // palm-muted
        default: wave.samples = sitar(z); break;
    }
    return wave;
}
} // namespace kiv::factory
