#pragma once

#include "dsp/MetronomeMode.h"
#include "dsp/Stereo.h"

#include <cstdint>

namespace kiv::dsp
{

// Recording and play-along click. Runs once per output sample on the audio thread;
// it never allocates. The processor sets the fields directly or through the
// start helpers below.
class Metronome
{
public:
    static constexpr int kClickLength = 2048; // samples; clickSample at or past this is silent

    struct Output
    {
        Stereo main;
        Stereo individual;
        bool countInFinished = false;
        bool beatStarted = false;
    };

    // Sets the sample rate (at least 8000 Hz, 44100 when not finite) and stops.
    void prepare(double rate);

    // Runs from beat 0 with the given count-in and recording-click state.
    void start(int barBeats, int countInLength, bool withCountIn, bool recordingClick);

    // Start for a recording: the mode decides the count-in (one bar for Rec1,
    // two for Rec2) and otherwise the recording click is on at once.
    void startWithCountIn(int barBeats);

    // Recording click on without a count-in, whatever the mode.
    void armForRecording(int barBeats);

    // Playing without recording: only modes On and On->3/4 click; beatsPerBar is kept.
    void armForPlay();

    void stop();

    bool clicksNow() const;

    Output processSample(double tempo);

    // Whether the next samples would all be silent with nothing to tell: a
    // running metronome that neither clicks now nor counts in. Then
    // passSilentSamples(n) does what n processSample calls do (only the beat
    // position moves on, by the same additions).
    bool silentAhead() const { return running && ! countingIn && ! clicksNow(); }
    void passSilentSamples(int samples, double tempo);

    // Beats per bar of a pattern: its bar length in quarters, rounded, 1..16.
    static int beatsPerBarFor(double stepQuarters, int stepsPerPage);

    double sampleRate = 44100.0;
    double beatPosition = 0.0;
    std::int64_t lastBeat = -1;
    int beatsPerBar = 4;
    int countInBeats = 0;
    int clickSample = kClickLength;
    bool running = false;
    bool recording = false;
    bool countingIn = false;
    bool accentClick = false;
    std::uint8_t mode = 0;
};

} // namespace kiv::dsp
