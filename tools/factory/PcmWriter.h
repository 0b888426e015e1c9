#pragma once

#include <filesystem>
#include <string>

namespace kiv::factory
{
// Renders waves 1..76, one mono 16-bit 44.1 kHz file per zone with its root and loop in a
// "smpl" chunk, and a pcm-map.csv listing every zone's keys, root and loop.
bool writePcmFolder(const std::filesystem::path& folder, std::string& error);
} // namespace kiv::factory
