/*
 * Estimates from the settings alone, without running audio, how long the effects ring on once
 * their input stops. Feedback effects get a delay time and a feedback amount, which repeat turns
 * into seconds; the others get fixed figures. The chain function adds these up along units that
 * feed each other and takes the longest path to the output.
 */
#include "dsp/EffectTail.h"

#include "dsp/DelayNoteValue.h"

#include <algorithm>
#include <cmath>

namespace kiv::dsp
{

namespace
{

// Time h repeated until a feedback of f has fallen to the level r.
double repeat(double h, double f, double r)
{
    if (f <= 0.0)
        return h;
    if (f >= 1.0)
        return h * 1000000.0;
    // A level at or above full scale would give no repeats (or a negative count);
    // the first pass always sounds.
    const double count = std::ceil(std::log(r) / std::log(f));
    // A feedback of 0.5 falling to -60 dB (r = 0.001) gives 9.97, so 10 repeats of h.
    return h * (std::isfinite(count) ? std::max(count, 1.0) : 1.0);
}

} // namespace

double effectTailSeconds(const EffectSettings& settings, double tempo, double thresholdDb)
{
    const double e1 = editFraction(settings.edit1);
    const double e2 = editFraction(settings.edit2);
    const double r = std::pow(10.0, thresholdDb / 20.0);
    const bool dry = settings.edit2 == 0;

    switch (settings.type)
    {
        case 0: return dry ? 0.0 : repeat(0.043 + 0.061 * e1, 0.35 + 0.55 * e1, r);
        case 1:
        case 3:
        {
            if (dry)
                return 0.0;
            const double beatSeconds = 60.0 / (std::isfinite(tempo) ? std::max(tempo, 20.0) : 120.0);
            // The delay line holds about 4 seconds, hence the cap: 4 beats at 20 beats per minute
            // would take 12.
            const double h = std::min(beatSeconds * delayNoteBeats(editFraction(settings.edit1)), 4.0);
            return repeat(h, 0.05 + 0.85 * e2, r);
        }
        case 2: return dry ? 0.0 : repeat(0.001 + 0.36 * e1, 0.05 + 0.85 * e2, r);
        case 4: return 4.0;
        case 5: return repeat((0.006 - 0.005 * e2) + (0.012 - 0.01 * e2), 0.1 + 0.35 * e2, r);
        case 6: return 0.1;
        case 8:
        case 13:
        case 14:
        case 15: return 0.2;
        case 9: return dry ? 0.0 : 0.25;
        default: return 0.0;
    }
}

double effectChainTailSeconds(const std::array<EffectSettings, 3>& settings, bool chain12, bool chain23, double tempo,
                              double thresholdDb)
{
    const double t1 = effectTailSeconds(settings[0], tempo, thresholdDb);
    const double t2 = effectTailSeconds(settings[1], tempo, thresholdDb) + (chain12 ? t1 : 0.0);
    const double t3 = effectTailSeconds(settings[2], tempo, thresholdDb) + (chain23 ? t2 : 0.0);
    // With tails of 1, 2 and 3 seconds, chain12 alone gives t2 = 3 and a result of 3; both chains
    // together give 6.
    const double a1 = chain12 ? 0.0 : t1;
    const double a2 = chain23 ? 0.0 : t2;
    return std::max({ a1, a2, t3 });
}

} // namespace kiv::dsp
