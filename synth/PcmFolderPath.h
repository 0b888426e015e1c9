#pragma once

#include <filesystem>
#include <string>

namespace kiv::synth
{
enum class PcmFolderPathCheck
{
    Inside, // the file exists and its real path lies under the folder
    Outside, // the name resolves, through links or otherwise, to a place outside the folder
    Missing, // the name does not resolve to anything
};

// Resolves a relative file name from pcm-map.csv against the folder's canonical path.
// Links are followed, so a link inside the folder cannot lead a map out of it. On Inside,
// resolved holds the canonical path to open. Never throws.
PcmFolderPathCheck locateInFolder(const std::filesystem::path& canonicalFolder, const std::string& file,
                                  std::filesystem::path& resolved) noexcept;
} // namespace kiv::synth
