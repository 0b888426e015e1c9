#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kiv::factory
{
// Loop and root key written into a mono wave's "smpl" chunk.
struct WaveMarkers
{
    int rootKey = 60;
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0; // exclusive; no loop when not after loopStart
};

// Rounds to the nearest 16-bit value, clamped to the signed range.
std::int16_t toPcm16(double value);

// The bytes of a 16-bit PCM WAV file: interleaved channels, "fmt " then "data", and a
// "smpl" chunk when markers are given (mono waves only).
std::vector<std::uint8_t> encodeStereo16(const std::vector<double>& left, const std::vector<double>& right,
                                         std::uint32_t rate);
std::vector<std::uint8_t> encodeMono16(const std::vector<double>& samples, std::uint32_t rate,
                                       const WaveMarkers& markers);

// Writes the bytes whole; false when the file cannot be written completely.
bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
} // namespace kiv::factory
