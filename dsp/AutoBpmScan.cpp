/*
 * Estimates a tempo from the spacing of loud peaks. Each sample updates a slow average of the
 * level, and a rise through a threshold above that average counts as a peak. Gaps between peaks go
 * into a small ring, and once the latest five agree the scan ends with a tempo; otherwise it fails
 * when its time is up. Samples are ignored unless start() has set the scanning state.
 */
#include "dsp/AutoBpmScan.h"

#include <algorithm>
#include <cmath>

namespace kiv::dsp
{

namespace
{

constexpr double kScanSeconds = 24.0;
// Per sample, so the average settles over about 33000 samples, roughly 0.75 s at 44100 Hz.
constexpr float kAverageRate = 0.00003f;
constexpr float kThresholdOverAverage = 2.5f;
// Keeps faint noise over near silence from counting as peaks.
constexpr float kMinThreshold = 0.035f;
constexpr double kRetriggerSeconds = 0.16; // peaks closer than this are the same hit
constexpr double kShortestInterval = 0.2; // 300 bpm
constexpr double kLongestInterval = 3.0; // 20 bpm
constexpr int kVotes = 5;
constexpr double kTolerance = 0.08;

} // namespace

void AutoBpmScan::prepare(double rate)
{
    sampleRate = std::isfinite(rate) ? std::max(rate, 8000.0) : 44100.0;
    reset();
}

void AutoBpmScan::reset()
{
    // The assignment below resets every field, so the rate has to be carried across it.
    const double rate = sampleRate;
    *this = AutoBpmScan {};
    sampleRate = rate;
}

void AutoBpmScan::start()
{
    reset();
    state = AutoBpmState::Scanning;
}

void AutoBpmScan::processSample(float x)
{
    if (state != AutoBpmState::Scanning)
        return;

    ++sampleCount;
    if (sampleCount >= static_cast<std::int64_t>(kScanSeconds * sampleRate))
    {
        state = AutoBpmState::Failed;
        bpm = 0.0;
        return;
    }

    const float v = std::isfinite(x) ? std::fabs(x) : 0.0f;
    average += (v - average) * kAverageRate;
    const float threshold = std::max(kThresholdOverAverage * average, kMinThreshold);
    // Only the crossing counts; a level that stays above the threshold gives one peak.
    const bool risingPeak = v > threshold && previous <= threshold;
    previous = v;
    if (risingPeak)
        acceptPeak();
}

void AutoBpmScan::acceptPeak()
{
    if (lastOnset < 0)
    {
        lastOnset = sampleCount;
        return;
    }
    const std::int64_t gap = sampleCount - lastOnset;
    // lastOnset stays put, so the gap is still measured from the start of the hit and not from its
    // ripples.
    if (gap < static_cast<std::int64_t>(kRetriggerSeconds * sampleRate))
        return;

    const double d = double(gap) / sampleRate;
    lastOnset = sampleCount;
    // The five votes must come from an unbroken run, so a gap outside the range starts the count
    // again. This peak is already the new reference for the next gap.
    if (d < kShortestInterval || d > kLongestInterval)
    {
        intervalCount = 0;
        return;
    }
    intervals[intervalCount % kIntervals] = d;
    ++intervalCount;
    if (intervalCount >= std::uint64_t(kVotes))
        checkLastFive();
}

void AutoBpmScan::checkLastFive()
{
    std::array<double, kVotes> last {};
    // The count keeps growing while the slots wrap: at 9 intervals this reads slots 4, 5, 6, 7 and
    // 0.
    for (int i = 0; i < kVotes; ++i)
        last[std::size_t(i)] = intervals[(intervalCount - kVotes + std::uint64_t(i)) % kIntervals];
    std::sort(last.begin(), last.end());
    // The median, so one stray gap can't shift the value the others are compared with. At 0.5 s
    // each gap must lie within 0.04 s of it, and the tempo is 120.
    const double m = last[kVotes / 2];
    if (! (m > 0.0))
        return;
    for (double d : last)
        if (std::fabs(d - m) > kTolerance * m)
            return;
    const double tempo = 60.0 / m;
    if (tempo < 20.0 || tempo > 300.0)
        return;
    bpm = std::round(tempo * 10.0) / 10.0;
    state = AutoBpmState::Found;
}

bool AutoBpmScan::toggleScan(double& tempo)
{
    switch (state)
    {
        case AutoBpmState::Scanning: return false;
        case AutoBpmState::Found:
            // Going idle means the next key press starts a new scan; bpm itself is kept until
            // then.
            state = AutoBpmState::Idle;
            if (std::isfinite(bpm) && bpm >= 20.0 && bpm <= 300.0)
            {
                tempo = bpm;
                return true;
            }
            return false;
        default: start(); return false;
    }
}

int AutoBpmScan::resultTenths() const
{
    // bpm is a public field; keep a stray value from overflowing the conversion.
    if (! std::isfinite(bpm))
        return 0;
    return int(std::round(std::clamp(bpm, -1000.0, 1000.0) * 10.0));
}

} // namespace kiv::dsp
