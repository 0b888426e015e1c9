// Filter effects: vowel filter, three-band equaliser and resonant low- and high-pass.
#include "dsp/EffectProcessor.h"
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

Stereo EffectProcessor::processVowel(Stereo in, float e1, std::uint8_t b2)
{
    // The two lanes of the filter states hold the two formants.
    const float g1 = svfCoefficient(vowelFormantHz(e1, b2, 0), sampleRate);
    const float g2 = svfCoefficient(vowelFormantHz(e1, b2, 1), sampleRate);
    const float mono = (in.left + in.right) * 0.5f;

    filterLow.left += g1 * filterBand.left;
    filterBand.left += g1 * (mono - filterLow.left - 0.12f * filterBand.left);
    filterLow.right += g2 * filterBand.right;
    filterBand.right += g2 * (mono - filterLow.right - 0.12f * filterBand.right);
    keepFinite(filterLow.left, filterBand.left);
    keepFinite(filterLow.right, filterBand.right);

    const float out = 0.7f * filterBand.left + 0.45f * filterBand.right;
    return { out, out };
}

Stereo EffectProcessor::processEqualiser(Stereo in, std::uint8_t b1, std::uint8_t b2)
{
    const auto lowCoefficient = static_cast<float>(1.0 - std::exp(-2.0 * kPi * 250.0 / sampleRate));
    const auto highCoefficient = static_cast<float>(1.0 - std::exp(-2.0 * kPi * 3500.0 / sampleRate));
    filterLow.left += lowCoefficient * (in.left - filterLow.left);
    filterLow.right += lowCoefficient * (in.right - filterLow.right);
    filterHigh.left += highCoefficient * (in.left - filterHigh.left);
    filterHigh.right += highCoefficient * (in.right - filterHigh.right);

    const float gainLow = equaliserGain(b1);
    const float gainHigh = equaliserGain(b2);
    const auto band = [&](float x, float low, float high)
    { return gainLow * low + (high - low) + gainHigh * (x - high); };
    return { band(in.left, filterLow.left, filterHigh.left), band(in.right, filterLow.right, filterHigh.right) };
}

Stereo EffectProcessor::processResonantFilter(Stereo in, bool highPass, float e1, float e2)
{
    const double cutoff = 35.0 * std::pow(500.0, static_cast<double>(e1));
    const float g = svfCoefficient(cutoff, sampleRate);
    // This filter form is stable only while g^2 + 2 g d < 4; the damping stays just inside.
    const float dampingLimit = 0.95f * (4.0f - g * g) / (2.0f * g);
    const float d = std::min(1.8f - 1.65f * e2, dampingLimit);

    const auto step = [&](float x, float& low, float& band)
    {
        const float newLow = low + g * band;
        const float high = x - newLow - d * band;
        band += g * high;
        low = newLow;
        if (! keepFinite(low, band))
            return 0.0f;
        return highPass ? high : newLow;
    };
    const float left = step(in.left, filterLow.left, filterBand.left);
    const float right = step(in.right, filterLow.right, filterBand.right);
    return { left, right };
}

} // namespace kiv::dsp
