#pragma once

#include <string>
#include <string_view>

namespace kiv::synth
{
// One zone row of pcm-map.csv: wave,file,root,low,high[,loop start,loop end].
struct PcmMapRow
{
    int wave = 0;
    std::string file;
    int root = -1;
    int low = 0;
    int high = 127;
    int loopStart = 0;
    int loopEnd = 0;
};

enum class PcmMapLineKind
{
    Skipped, // empty, a comment or the header
    Row, // a row that passed the parse and range rules
    Invalid, // a field missing or not an integer
    OutOfRange, // a value or the file path outside the rules
};

struct PcmMapLine
{
    PcmMapLineKind kind = PcmMapLineKind::Skipped;
    PcmMapRow row;
};

// Parses one line of pcm-map.csv (without its newline; a trailing carriage return is
// ignored). Checks only what the text itself shows: that the file is a relative path
// without "..". Whether it stays inside the folder on disk is the loader's concern.
PcmMapLine parsePcmMapLine(std::string_view line);

// Parses a decimal integer with optional leading blanks and sign, ignoring text after the
// digits. False when no digit follows or the value does not fit an int.
bool parsePcmMapInt(std::string_view field, int& value) noexcept;
} // namespace kiv::synth
