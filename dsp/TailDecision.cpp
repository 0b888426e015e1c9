/*
 * Validates the request, computes the automatic tail, then picks it or the fixed length; a refusal
 * leaves seconds at 0.
 */
#include "dsp/TailDecision.h"

#include "dsp/EffectTail.h"

#include <algorithm>
#include <cmath>

namespace kiv::dsp
{
TailDecision decideTailLength(const TailRequest& r)
{
    TailDecision decision;
    const auto finite = [](double v) { return std::isfinite(v); };
    // NaN makes these comparisons false, so the range tests alone would let it through.
    if (! finite(r.tempo) || r.tempo < 20.0 || r.tempo > 300.0 || ! finite(r.extraSeconds) || ! finite(r.fixedSeconds)
        || ! finite(r.maxSeconds) || r.maxSeconds <= 0.0 || r.maxSeconds > 3600.0 || ! finite(r.thresholdDb)
        || r.thresholdDb < -120.0 || r.thresholdDb > -20.0)
        return decision;

    const double effects =
        effectChainTailSeconds({ r.effect1, r.effect2, r.effect3 }, r.chain12, r.chain23, r.tempo, r.thresholdDb);
    // Effects of 3.0 s with 1.5 s extra give 4.6 s; 0.5 s with no extra gives 0.6, raised to 2.0.
    decision.automaticSeconds = std::max(2.0, effects + r.extraSeconds + 0.1);
    const double candidate = r.useFixed ? r.fixedSeconds : decision.automaticSeconds;
    if (candidate > r.maxSeconds)
    {
        decision.status = TailDecision::tooLong;
        return decision;
    }
    decision.status = TailDecision::accepted;
    decision.seconds = candidate;
    return decision;
}
} // namespace kiv::dsp
