#pragma once

#include "tools/factory/dsp/StereoSound.h"

#include <cstdint>
#include <vector>

namespace kiv::factory
{
// Every factory file peaks at about -1 dBFS at most.
constexpr double peakCeiling = 0.891; // -1 dBFS

// Makes a rendered drum sound ready to store: removes DC and rumble, cuts the tail where
// it has died away, fades both ends so nothing clicks, and sets the level so that its
// loudest 50 ms reach `loudnessDb` (RMS, dBFS) without the peak passing the ceiling.
void finishDrum(StereoSound& sound, double loudnessDb);

// The same for a one-shot mono wave: DC removal, tail cut, fades, peak at the ceiling.
void finishOneShot(std::vector<double>& samples);

// For a looped wave: scales the peak to the ceiling and fades in the first few samples;
// the loop region is left exactly periodic.
void finishLooped(std::vector<double>& samples, std::uint32_t loopStart);

// Largest RMS over any 50 ms window of either channel, dBFS.
double loudestWindowDb(const std::vector<double>& left, const std::vector<double>& right);
} // namespace kiv::factory
