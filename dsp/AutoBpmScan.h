#pragma once

#include "dsp/AutoBpmState.h"

#include <array>
#include <cstdint>

namespace kiv::dsp
{

// Finds the tempo of regular peaks on the audio input: up to 24 seconds of
// listening, then a tempo rounded to 0.1 bpm or a failure. Runs once per sample
// on the audio thread; it keeps only the last few peak intervals, so it holds
// no audio and never allocates.
class AutoBpmScan
{
public:
    static constexpr int kIntervals = 8;

    // Sets the sample rate (at least 8000 Hz, 44100 when not finite) and goes idle.
    void prepare(double rate);

    // Idle, with every field but the sample rate cleared.
    void reset();

    // Begins a new scan from nothing.
    void start();

    void processSample(float x);

    // The panel's AUTO BPM SCAN key: idle or failed starts a scan, a running scan
    // goes on, and a found tempo is handed over (true, tempo set) and the scanner
    // goes idle.
    bool toggleScan(double& tempo);

    // The result in tenths of bpm, rounded; 0 while there is none.
    int resultTenths() const;

    double sampleRate = 44100.0;
    double bpm = 0.0;
    std::int64_t sampleCount = 0;
    std::int64_t lastOnset = -1;
    std::uint64_t intervalCount = 0;
    std::array<double, kIntervals> intervals {};
    float average = 0.0f;
    float previous = 0.0f;
    AutoBpmState state = AutoBpmState::Idle;

private:
    void acceptPeak();
    void checkLastFive();
};

} // namespace kiv::dsp
