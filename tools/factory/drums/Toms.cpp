#include "tools/factory/drums/Toms.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Modal.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Saturation.h"

#include <iterator>

namespace kiv::factory
{
namespace
{
enum class TomKind
{
    Electronic,
    Acoustic,
    Synth
};

struct TomSpec
{
    TomKind kind;
    double hz;
    double drop; // start pitch as a multiple of hz
    double dropTau;
    double decay;
    double drive;
    double crush;
    double pan; // toms sit where a kit's toms would, low ones to the right
};

constexpr TomSpec toms[] = {
    // kind               hz   drop tau    decay drive crush pan
    { TomKind::Electronic, 140, 1.5, 0.040, 0.45, 1.2, 0, 0.0 }, // the default kit's tom
    { TomKind::Electronic, 90, 1.5, 0.040, 0.60, 1.2, 0, 0.25 }, // low
    { TomKind::Electronic, 130, 1.5, 0.040, 0.50, 1.2, 0, 0.0 }, // mid
    { TomKind::Electronic, 190, 1.5, 0.040, 0.40, 1.2, 0, -0.25 }, // high
    { TomKind::Acoustic, 85, 1.15, 0.050, 0.70, 0.5, 0, 0.3 }, // floor
    { TomKind::Acoustic, 120, 1.15, 0.050, 0.55, 0.5, 0, 0.0 }, // mid rack
    { TomKind::Acoustic, 170, 1.15, 0.050, 0.45, 0.5, 0, -0.3 }, // high rack
    { TomKind::Synth, 100, 2.0, 0.080, 0.50, 1.5, 0, 0.2 }, // synth low
    { TomKind::Synth, 150, 2.0, 0.080, 0.45, 1.5, 0, 0.0 }, // synth mid
    { TomKind::Synth, 220, 2.0, 0.080, 0.40, 1.5, 0, -0.2 }, // synth high
    { TomKind::Electronic, 75, 1.2, 0.060, 0.90, 0.8, 0, 0.2 }, // long low
    { TomKind::Electronic, 110, 1.2, 0.060, 0.80, 0.8, 0, 0.0 }, // long mid
    { TomKind::Electronic, 160, 1.2, 0.060, 0.70, 0.8, 0, -0.2 }, // long high
    { TomKind::Acoustic, 200, 1.1, 0.040, 0.40, 0.5, 0, -0.35 }, // small rack
    { TomKind::Acoustic, 250, 1.1, 0.040, 0.35, 0.5, 0, -0.45 }, // smallest rack
    { TomKind::Electronic, 150, 4.0, 0.030, 0.40, 2.0, 0, 0.0 }, // laser tom
    { TomKind::Electronic, 250, 4.0, 0.030, 0.35, 2.0, 0, 0.0 }, // high laser tom
    { TomKind::Acoustic, 65, 1.05, 0.080, 1.30, 0.3, 0, 0.0 }, // kettle drum
    { TomKind::Electronic, 120, 1.6, 0.040, 0.50, 4.0, 0, 0.0 }, // driven
    { TomKind::Electronic, 140, 1.5, 0.040, 0.45, 1.5, 28, 0.0 }, // lo-fi
    { TomKind::Acoustic, 320, 1.1, 0.030, 0.30, 0.5, 0, 0.0 }, // roto tom
};

// Circular membrane ratios, with higher modes dying faster.
constexpr std::array<Mode, 5> membrane = {
    { { 1.0, 1.0, 1.0 }, { 1.59, 0.45, 0.45 }, { 2.14, 0.3, 0.3 }, { 2.30, 0.2, 0.25 }, { 2.65, 0.12, 0.2 } }
};
} // namespace

int tomCount() { return static_cast<int>(std::size(toms)); }

StereoSound renderTom(int index)
{
    const TomSpec& tom = toms[index];
    StereoSound sound(tom.decay * 1.1 + 0.05);
    Phase body;
    Phase second(0.2);
    std::array<Mode, 5> modes = membrane;
    for (Mode& m : modes)
        m.decay *= tom.decay;
    ModalBody<5> skin(modes);
    WhiteNoise noise(5000 + static_cast<std::uint64_t>(index));
    OnePole stickTone(3000.0);
    StateVariable resonator;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double f = glide(t, tom.hz * tom.drop, tom.hz, tom.dropTau);
        const double n = noise.next();
        double x = 0.0;
        switch (tom.kind)
        {
            case TomKind::Electronic:
                x = sineAt(body.advance(f)) * decay60(t, tom.decay);
                x += 0.15 * sineAt(second.advance(f * 2.0)) * decay60(t, tom.decay * 0.3);
                x += 0.1 * stickTone.lowpass(n) * decay60(t, 0.02);
                break;
            case TomKind::Acoustic:
                x = 0.8 * skin.next(t, f);
                x += 0.35 * stickTone.lowpass(n) * decay60(t, 0.03);
                break;
            case TomKind::Synth:
            {
                // Noise and pulse into a resonant filter that follows the pitch sweep.
                resonator.set(f, 12.0);
                const double excite = n * decay60(t, 0.06) + 0.5 * pulseAt(body.advance(f), f / sampleRate, 0.5);
                x = resonator.process(excite).band * 0.25 * decay60(t, tom.decay);
                x += 0.6 * sineAt(second.advance(f)) * decay60(t, tom.decay);
                break;
            }
        }
        x = drive(x, tom.drive);
        if (tom.crush > 0)
            x = crush(x, tom.crush);
        sound.add(i, x, tom.pan);
    }
    return sound;
}
} // namespace kiv::factory
