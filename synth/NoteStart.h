#pragma once

namespace kiv::synth
{
// Level of an accented note: the accent (0..127) lifts the level part of the way to 127.
int accentedLevel(int level, int accentLevel);

// The note a synth trigger without a note plays: 36..72 from the part's pitch knob (0..1).
// A knob value that is not finite counts as 0.
int noteForPitchKnob(double pitch);
} // namespace kiv::synth
