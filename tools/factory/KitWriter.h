#pragma once

#include <filesystem>
#include <string>

namespace kiv::factory
{
// Renders all 207 slots into folder/001.wav .. folder/207.wav (stereo, 16-bit, 44.1 kHz),
// creating the folder. On failure `error` names what could not be written.
bool writeKit(const std::filesystem::path& folder, std::string& error);

// One file with slots 1..9 in order, half a second apart plus each sound's length, for
// listening to the default kit.
bool writeKitPreview(const std::filesystem::path& file, std::string& error);
} // namespace kiv::factory
