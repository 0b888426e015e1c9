#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::kit
{
// A sample folder may carry a small UTF-8 text file naming its sounds, one per
// line: the slot or wave number, spaces or a tab, the name.
//
//     # KIV Studio sound names
//     001 Kick 1
//     002 Snare Hard
//
// Blank lines and lines starting with '#' are skipped. A line that does not
// start with a number in range, or names a number a second time, is ignored;
// so is a file larger than maxNamesFileBytes. A folder without the file keeps
// its numbers.
inline constexpr const char* kitNamesFileName = "kit-names.txt";
inline constexpr const char* pcmNamesFileName = "pcm-names.txt";
inline constexpr std::size_t maxNamesFileBytes = 64 * 1024;
inline constexpr std::size_t maxNameBytes = 32;

// Names of numbers 1..count (index = number - 1; empty where none is given).
std::vector<std::string> parseSoundNames(std::string_view text, int count);

// Reads and parses a names file; a missing, unreadable or oversized file gives
// `count` empty names. Never throws.
std::vector<std::string> readSoundNames(const std::filesystem::path& file, int count) noexcept;

// The file's text for these names (index = number - 1), skipping empty ones;
// parseSoundNames reads it back to the same names.
std::string formatSoundNames(const std::vector<std::string>& names, std::string_view heading);

// Writes the text of formatSoundNames; false when the file cannot be written.
bool writeSoundNames(const std::filesystem::path& file, const std::vector<std::string>& names,
                     std::string_view heading);

// A name fit to show: valid UTF-8 only (stray bytes dropped), control
// characters as spaces, runs of spaces as one, trimmed, and cut at a character
// boundary to maxNameBytes.
std::string cleanSoundName(std::string_view raw);

// A name made from a file name without its extension: "Snare-Hard_02" gives
// "Snare Hard 02".
std::string nameFromFileStem(std::string_view stem);
} // namespace kiv::kit
