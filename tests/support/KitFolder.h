#pragma once

#include "support/StereoWav.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kiv::test
{
// A fresh drum folder under the temp directory: `slots` numbered WAV files of
// `frames` constant stereo frames each.
inline std::filesystem::path kitWith(const char* name, int slots, int frames)
{
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int s = 1; s <= slots; ++s)
        writeStereoWav(dir / (std::to_string(s) + ".wav"),
                       std::vector<std::int16_t>(static_cast<std::size_t>(frames) * 2, 257), 44100);
    return dir;
}
} // namespace kiv::test
