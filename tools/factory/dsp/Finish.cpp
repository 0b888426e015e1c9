#include "tools/factory/dsp/Finish.h"

#include "tools/factory/dsp/Filters.h"

#include <algorithm>
#include <cmath>

namespace kiv::factory
{
namespace
{
constexpr std::size_t fadeInFrames = 24; // about half a millisecond: keeps the attack's click
constexpr double tailFloor = 1.0e-4; // -80 dB below the peak counts as silence

void removeRumble(std::vector<double>& samples)
{
    // Second order at 15 Hz: removes DC while leaving a 40 Hz kick fundamental intact.
    Biquad highpass;
    highpass.setHighpass(15.0, 0.707);
    for (double& x : samples)
        x = highpass.process(x);
}

double peakOf(const std::vector<double>& samples)
{
    double peak = 0.0;
    for (double x : samples)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

std::size_t audibleLength(const std::vector<double>& a, const std::vector<double>& b, double floor)
{
    std::size_t end = a.size();
    while (end > 0 && std::fabs(a[end - 1]) < floor && std::fabs(b[end - 1]) < floor)
        --end;
    return end;
}

void fadeEnds(std::vector<double>& samples, std::size_t fadeOutFrames)
{
    const std::size_t n = samples.size();
    const std::size_t in = std::min(fadeInFrames, n / 2);
    for (std::size_t i = 0; i < in; ++i)
        samples[i] *= 0.5 - 0.5 * std::cos(3.14159265358979 * static_cast<double>(i) / static_cast<double>(in));
    const std::size_t out = std::min(fadeOutFrames, n / 2);
    for (std::size_t i = 0; i < out; ++i)
    {
        // Reaches exactly zero on the last frame.
        const double x = static_cast<double>(i) / static_cast<double>(out);
        samples[n - 1 - i] *= 0.5 - 0.5 * std::cos(3.14159265358979 * x);
    }
}

// 30 ms for a sound that has died away by its end (or a quarter of a very short one); a
// sound still ringing at its end gets a long fade so its tail ends as a decay, not a cut.
std::size_t fadeOutFor(const std::vector<double>& samples, double peak)
{
    const std::size_t length = samples.size();
    const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(0.05 * sampleRate), length);
    double tail = 0.0;
    for (std::size_t i = length - window; i < length; ++i)
        tail = std::max(tail, std::fabs(samples[i]));
    if (tail > peak * 0.003) // louder than -50 dB
        return std::min<std::size_t>(static_cast<std::size_t>(0.4 * sampleRate), length / 3);
    return std::min<std::size_t>(static_cast<std::size_t>(0.03 * sampleRate), length / 4);
}

void scale(std::vector<double>& samples, double gain)
{
    for (double& x : samples)
        x *= gain;
}

// Removes what is left of the mean after the fades, shaped like the sound's own envelope
// window so the silent first and last frames stay silent.
void removeMean(std::vector<double>& samples)
{
    const std::size_t n = samples.size();
    if (n < 4)
        return;
    double sum = 0.0, weight = 0.0;
    std::vector<double> window(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        window[i] = std::sin(3.14159265358979 * static_cast<double>(i) / static_cast<double>(n - 1));
        sum += samples[i];
        weight += window[i];
    }
    const double offset = sum / weight;
    for (std::size_t i = 0; i < n; ++i)
        samples[i] -= offset * window[i];
}

// At most this much of a drum's level may come from rounding off its first transient.
constexpr double maxClipDb = 4.0;
constexpr double knee = 0.6 * peakCeiling;

// Linear below the knee, then bending smoothly (slope 1 at the knee) toward the ceiling,
// which it never reaches: a clipper for the few samples of a stick or beater transient.
double softLimit(double x)
{
    const double a = std::fabs(x);
    if (a <= knee)
        return x;
    const double y = knee + (peakCeiling - knee) * std::tanh((a - knee) / (peakCeiling - knee));
    return x < 0.0 ? -y : y;
}
} // namespace

double loudestWindowDb(const std::vector<double>& left, const std::vector<double>& right)
{
    const std::size_t window = static_cast<std::size_t>(0.05 * sampleRate);
    double loudest = 0.0;
    for (const auto* channel : { &left, &right })
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < channel->size(); ++i)
        {
            sum += (*channel)[i] * (*channel)[i];
            if (i >= window)
                sum -= (*channel)[i - window] * (*channel)[i - window];
            loudest = std::max(loudest, sum / static_cast<double>(window));
        }
    }
    return 10.0 * std::log10(std::max(loudest, 1e-20));
}

void finishDrum(StereoSound& sound, double loudnessDb)
{
    removeRumble(sound.left);
    removeRumble(sound.right);

    const double peak = std::max(peakOf(sound.left), peakOf(sound.right));
    if (peak <= 0.0)
        return;
    const std::size_t length = std::max<std::size_t>(audibleLength(sound.left, sound.right, peak * tailFloor), 64);
    sound.left.resize(std::min(length, sound.left.size()));
    sound.right.resize(sound.left.size());
    const std::size_t fadeOut = std::max(fadeOutFor(sound.left, peak), fadeOutFor(sound.right, peak));
    fadeEnds(sound.left, fadeOut);
    fadeEnds(sound.right, fadeOut);
    removeMean(sound.left);
    removeMean(sound.right);

    const double fadedPeak = std::max(peakOf(sound.left), peakOf(sound.right));
    const double loudness = loudestWindowDb(sound.left, sound.right);
    double gain = std::pow(10.0, (loudnessDb - loudness) / 20.0);
    gain = std::min(gain, peakCeiling / fadedPeak * std::pow(10.0, maxClipDb / 20.0));
    scale(sound.left, gain);
    scale(sound.right, gain);
    for (auto* channel : { &sound.left, &sound.right })
        for (double& x : *channel)
            x = softLimit(x);
}

void finishOneShot(std::vector<double>& samples)
{
    removeRumble(samples);
    const double peak = peakOf(samples);
    if (peak <= 0.0)
        return;
    samples.resize(std::max<std::size_t>(audibleLength(samples, samples, peak * tailFloor), 64));
    fadeEnds(samples, fadeOutFor(samples, peak));
    removeMean(samples);
    scale(samples, peakCeiling / peakOf(samples));
}

void finishLooped(std::vector<double>& samples, std::uint32_t loopStart)
{
    const std::size_t in = std::min<std::size_t>(fadeInFrames, loopStart);
    for (std::size_t i = 0; i < in; ++i)
        samples[i] *= 0.5 - 0.5 * std::cos(3.14159265358979 * static_cast<double>(i) / static_cast<double>(in));
    const double peak = peakOf(samples);
    if (peak > 0.0)
        scale(samples, peakCeiling / peak);
}
} // namespace kiv::factory
