/*
 * Times a count-in by adding up the quarters that pass per sample, so tempo changes take effect
 * midway. start() sets the length, and advance() then reports the end once and switches the timer
 * off.
 */
#include "dsp/CountIn.h"

#include "dsp/MetronomeMode.h"

#include <cmath>

namespace kiv::dsp
{

namespace
{
// Rounding in the running sum may leave it just short of the length; this keeps that from adding a
// sample.
constexpr double kEndTolerance = 1.0e-12;
}

void CountIn::start(double stepQuarters, int stepsPerPage, int metronomeMode)
{
    const int bars = metronomeMode == int(MetronomeMode::Rec2) ? 2 : 1;
    // With sixteenth steps, 16 to a page, one bar is 0.25 * 16 = 4 quarters and Rec2 waits 8.
    lengthQuarters = stepQuarters * stepsPerPage * bars;
    elapsedQuarters = 0.0;
    active = true;
}

void CountIn::clear() { *this = CountIn {}; }

bool CountIn::advance(double tempo, double sampleRate)
{
    if (! active || ! std::isfinite(tempo) || ! std::isfinite(sampleRate) || tempo == 0.0 || sampleRate == 0.0)
        return false;
    if (elapsedQuarters < lengthQuarters - kEndTolerance)
    {
        elapsedQuarters += tempo / (sampleRate * 60.0);
        return false;
    }
    active = false;
    return true;
}

} // namespace kiv::dsp
