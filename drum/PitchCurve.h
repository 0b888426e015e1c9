#pragma once

namespace kiv::drum
{
// Semitones for a pitch control of -63..63 (clamped): sixths of a semitone up to 1,
// thirds up to an octave, halves up to two octaves.
double pitchSemitones(int pitch) noexcept;

// Envelope length in seconds for an EG time of 0..127 (clamped): 3 ms to 8 s, exponential.
double envelopeSeconds(int egTime) noexcept;
} // namespace kiv::drum
