/*
 * Synthesises a decaying sine click on each audible beat, one output sample per call, from a beat
 * position that grows by tempo / (60 * rate). Starting rewinds that position; processSample
 * compares its whole part with the last beat seen, to launch clicks and to turn a count-in into
 * recording. passSilentSamples skips silent stretches and must leave the position exactly where
 * sample-by-sample calls would.
 */
#include "dsp/Metronome.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp
{

namespace
{

// Repeated additions can land just short of a whole beat. At 120 BPM and 48000 Hz a step is
// 1/24000, and a sum of 0.99999999999 after 24000 steps still counts as beat 1.
constexpr double kBeatEpsilon = 0.000000001;
constexpr double kDecayPerSecond = 720.0;
constexpr double kAccentLevel = 0.17;
constexpr double kAccentHz = 1800.0;
constexpr double kBeatLevel = 0.12;
constexpr double kBeatHz = 1300.0;

// The click tail reaches float denormals at low sample rates; cut it there.
constexpr double kSilentBelow = 1.0e-30;

double clampedTempo(double tempo)
{
    if (! std::isfinite(tempo))
        return 120.0;
    return std::clamp(tempo, 20.0, 300.0);
}

} // namespace

void Metronome::prepare(double rate)
{
    sampleRate = std::isfinite(rate) ? std::max(rate, 8000.0) : 44100.0;
    stop();
    // stop leaves clickSample alone, so a half-played click is ended here.
    clickSample = kClickLength;
    accentClick = false;
}

void Metronome::start(int barBeats, int countInLength, bool withCountIn, bool recordingClick)
{
    running = true;
    beatsPerBar = barBeats;
    countInBeats = countInLength;
    countingIn = withCountIn;
    recording = recordingClick;
    beatPosition = 0.0;
    // Beats count from 0, so -1 makes the first sample after a start a new beat.
    lastBeat = -1;
    clickSample = kClickLength;
}

void Metronome::startWithCountIn(int barBeats)
{
    const int bars = countInBars(mode);
    start(barBeats, barBeats * bars, bars > 0, bars == 0);
}

void Metronome::armForRecording(int barBeats) { start(barBeats, 0, false, true); }

void Metronome::armForPlay() { start(beatsPerBar, 0, false, false); }

void Metronome::stop()
{
    running = false;
    recording = false;
    countingIn = false;
    beatPosition = 0.0;
    lastBeat = -1;
}

bool Metronome::clicksNow() const
{
    switch (MetronomeMode(mode))
    {
        case MetronomeMode::On:
        case MetronomeMode::OnIndividual: return true;
        case MetronomeMode::Rec0:
        case MetronomeMode::Rec1:
        case MetronomeMode::Rec2: return countingIn || recording;
        default: return false;
    }
}

Metronome::Output Metronome::processSample(double tempo)
{
    Output out;
    if (! running)
        return out;

    const auto beat = static_cast<std::int64_t>(std::floor(beatPosition + kBeatEpsilon));
    if (beat != lastBeat)
    {
        lastBeat = beat;
        // Settled before clicksNow is asked, so the first recorded beat can click too. In Rec1
        // with 4 beats a bar, beats 0 to 3 count in and beat 4 ends it, accented since 4 % 4 is 0.
        if (countingIn && beat >= countInBeats)
        {
            recording = true;
            countingIn = false;
            out.countInFinished = true;
        }
        if (clicksNow())
        {
            clickSample = 0;
            // A bar of no beats would divide by zero; treat it as one beat.
            accentClick = beat % std::max(beatsPerBar, 1) == 0;
            out.beatStarted = true;
        }
    }

    if (clickSample < kClickLength && clicksNow())
    {
        const double t = clickSample / sampleRate;
        const double level = accentClick ? kAccentLevel : kBeatLevel;
        const double omega = 2.0 * std::numbers::pi * (accentClick ? kAccentHz : kBeatHz);
        double v = level * std::exp(-kDecayPerSecond * t) * std::sin(omega * t);
        if (std::fabs(v) < kSilentBelow)
            v = 0.0;
        const Stereo click { float(v), float(v) };
        if (MetronomeMode(mode) == MetronomeMode::OnIndividual)
            out.individual = click;
        else
            out.main = click;
        ++clickSample;
    }

    beatPosition += clampedTempo(tempo) / (60.0 * sampleRate);
    return out;
}

void Metronome::passSilentSamples(int samples, double tempo)
{
    if (samples < 1)
        return;
    const double step = clampedTempo(tempo) / (60.0 * sampleRate);
    // Adds step by step, as samples * step would round differently from processSample. The last
    // step waits until lastBeat is taken, because a sample sees the position before its own step.
    double position = beatPosition;
    for (int i = 1; i < samples; ++i)
        position += step;
    // The beat the last of the samples saw, as processSample keeps it.
    lastBeat = static_cast<std::int64_t>(std::floor(position + kBeatEpsilon));
    beatPosition = position + step;
}

int Metronome::beatsPerBarFor(double stepQuarters, int stepsPerPage)
{
    // Sixteen steps of 0.25 quarters give 4 beats; two give 0.5, which rounds up to 1.
    const double bar = stepQuarters * stepsPerPage;
    if (! std::isfinite(bar))
        return 4;
    return int(std::clamp(std::round(bar), 1.0, 16.0));
}

} // namespace kiv::dsp
