#pragma once

namespace kiv::dsp
{

// The processor's count-in timer: how long a recording start waits, in quarters,
// before recording begins and the pattern restarts. It runs alongside the
// metronome, which only clicks through it.
struct CountIn
{
    double lengthQuarters = 0.0;
    double elapsedQuarters = 0.0;
    bool active = false;

    // One bar of the pattern for Rec1, two for Rec2 (and one in any other mode).
    void start(double stepQuarters, int stepsPerPage, int metronomeMode);

    void clear();

    // Advances by one sample; true on the sample at which the count-in ends.
    // A tempo or rate that is not finite or is zero leaves it where it is.
    bool advance(double tempo, double sampleRate);
};

} // namespace kiv::dsp
