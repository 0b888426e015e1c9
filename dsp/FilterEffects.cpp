// Filter effects: vowel filter, three-band equaliser and resonant low- and high-pass.
#include "dsp/EffectSpan.h"
#include "dsp/VowelFormant.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp
{

namespace
{

constexpr double kPi = std::numbers::pi;

// Frequency coefficient of the state-variable filters. Above half the sample rate
// the sine would fall again (and turn negative above the rate), so it stops there.
float svfCoefficient(double hz, double rate)
{
    const double angle = std::min(kPi * hz / rate, kPi / 2.0);
    return static_cast<float>(std::min(2.0 * std::sin(angle), 0.9));
}

// A filter state that overflowed starts again from silence; false when it did.
bool keepFinite(float& low, float& band)
{
    if (std::isfinite(low) && std::isfinite(band))
        return true;
    low = 0.0f;
    band = 0.0f;
    return false;
}

float equaliserGain(std::uint8_t b)
{
    const float db = b <= 64 ? 12.0f * (b - 64) / 64.0f : 12.0f * (b - 64) / 63.0f;
    return std::pow(10.0f, db / 20.0f);
}

// The three filter states of a unit, as the filter types keep them.
struct FilterState
{
    explicit FilterState(const EffectProcessor& unit)
        : low(unit.filterLow), band(unit.filterBand), high(unit.filterHigh)
    {
    }

    // Each state that overflowed starts again from silence.
    void keepAllFinite()
    {
        span::keepFinite(low);
        span::keepFinite(band);
        span::keepFinite(high);
    }

    // All three at +0 once none of them is heard any more.
    void letFaintGo()
    {
        if (span::isFaint(low, span::kFaintState) && span::isFaint(band, span::kFaintState)
            && span::isFaint(high, span::kFaintState))
            low = band = high = {};
    }

    void store(EffectProcessor& unit) const
    {
        unit.filterLow = low;
        unit.filterBand = band;
        unit.filterHigh = high;
    }

    Stereo low;
    Stereo band;
    Stereo high;
};

// Two resonant band-passes on the mono input, one formant in each lane of the states.
struct Vowel : span::KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return span::isPositiveZero(s.low) && span::isPositiveZero(s.band); }

    Vowel(const EffectProcessor& unit, const span::Params& p)
        : s(unit),
          g1(svfCoefficient(vowelFormantHz(p.e1, p.b2, 0), p.rate)),
          g2(svfCoefficient(vowelFormantHz(p.e1, p.b2, 1), p.rate))
    {
    }

    Stereo step(span::Line&, float&, Stereo in)
    {
        const float mono = (in.left + in.right) * 0.5f;
        s.low.left += g1 * s.band.left;
        s.band.left += g1 * (mono - s.low.left - 0.12f * s.band.left);
        s.low.right += g2 * s.band.right;
        s.band.right += g2 * (mono - s.low.right - 0.12f * s.band.right);
        keepFinite(s.low.left, s.band.left);
        keepFinite(s.low.right, s.band.right);
        s.keepAllFinite();

        const float out = 0.7f * s.band.left + 0.45f * s.band.right;
        return { out, out };
    }

    void letFaintStateGo() { s.letFaintGo(); }
    void store(EffectProcessor& unit) const { s.store(unit); }

    FilterState s;
    float g1;
    float g2;
};

// Low and high shelves around two one-pole splits at 250 Hz and 3.5 kHz.
struct Equaliser : span::KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return span::isPositiveZero(s.low) && span::isPositiveZero(s.high); }

    Equaliser(const EffectProcessor& unit, const span::Params& p)
        : s(unit),
          lowCoefficient(static_cast<float>(1.0 - std::exp(-2.0 * kPi * 250.0 / p.rate))),
          highCoefficient(static_cast<float>(1.0 - std::exp(-2.0 * kPi * 3500.0 / p.rate))),
          gainLow(equaliserGain(p.b1)),
          gainHigh(equaliserGain(p.b2))
    {
    }

    float band(float x, float low, float high) const { return gainLow * low + (high - low) + gainHigh * (x - high); }

    Stereo step(span::Line&, float&, Stereo in)
    {
        s.low.left += lowCoefficient * (in.left - s.low.left);
        s.low.right += lowCoefficient * (in.right - s.low.right);
        s.high.left += highCoefficient * (in.left - s.high.left);
        s.high.right += highCoefficient * (in.right - s.high.right);
        const Stereo out { band(in.left, s.low.left, s.high.left), band(in.right, s.low.right, s.high.right) };
        s.keepAllFinite();
        return out;
    }

    void letFaintStateGo() { s.letFaintGo(); }
    void store(EffectProcessor& unit) const { s.store(unit); }

    FilterState s;
    float lowCoefficient;
    float highCoefficient;
    float gainLow;
    float gainHigh;
};

// State-variable low- or high-pass with resonance.
template <bool HighPass>
struct ResonantFilter : span::KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return span::isPositiveZero(s.low) && span::isPositiveZero(s.band); }

    ResonantFilter(const EffectProcessor& unit, const span::Params& p)
        : s(unit), g(svfCoefficient(35.0 * std::pow(500.0, static_cast<double>(p.e1)), p.rate))
    {
        // This filter form is stable only while g^2 + 2 g d < 4; the damping stays just inside.
        const float dampingLimit = 0.95f * (4.0f - g * g) / (2.0f * g);
        d = std::min(1.8f - 1.65f * p.e2, dampingLimit);
    }

    float lane(float x, float& low, float& band) const
    {
        const float newLow = low + g * band;
        const float high = x - newLow - d * band;
        band += g * high;
        low = newLow;
        if (! keepFinite(low, band))
            return 0.0f;
        return HighPass ? high : newLow;
    }

    Stereo step(span::Line&, float&, Stereo in)
    {
        const float left = lane(in.left, s.low.left, s.band.left);
        const float right = lane(in.right, s.low.right, s.band.right);
        s.keepAllFinite();
        return { left, right };
    }

    void letFaintStateGo() { s.letFaintGo(); }
    void store(EffectProcessor& unit) const { s.store(unit); }

    FilterState s;
    float g;
    float d = 0.0f;
};

} // namespace

float vowelFormantHz(float e1, std::uint8_t b2, int formant)
{
    static constexpr float kFormants[2][5] = { { 800.0f, 500.0f, 300.0f, 500.0f, 350.0f },
                                               { 1150.0f, 1750.0f, 2200.0f, 900.0f, 600.0f } };
    const float p = 4.0f * std::clamp(e1, 0.0f, 1.0f);
    const int k = std::min(static_cast<int>(p), 3);
    // Measured from k (not floor p) so the top position lands on the last vowel.
    const float f = p - static_cast<float>(k);
    const float* table = kFormants[formant == 0 ? 0 : 1];
    const float shift = std::exp2((static_cast<float>(std::min<int>(b2, 127)) - 63.0f) / 126.0f);
    return shift * ((1.0f - f) * table[k] + f * table[k + 1]);
}

namespace span
{

void runFilterEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out,
                     int count)
{
    switch (type)
    {
        case 8: run(unit, Vowel(unit, p), in, out, count); break;
        case 13: run(unit, Equaliser(unit, p), in, out, count); break;
        case 14: run(unit, ResonantFilter<false>(unit, p), in, out, count); break;
        default: run(unit, ResonantFilter<true>(unit, p), in, out, count); break;
    }
}

} // namespace span

} // namespace kiv::dsp
