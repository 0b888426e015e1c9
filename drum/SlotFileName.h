#pragma once

#include <filesystem>

namespace kiv::drum
{
// The file that holds slot n (1..207) in folder: "001.wav" when any entry of that name
// exists, else "1.wav". Only the lower-case extension is tried; no subfolders.
std::filesystem::path slotFilePath(const std::filesystem::path& folder, int slot);
} // namespace kiv::drum
