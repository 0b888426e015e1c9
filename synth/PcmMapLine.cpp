/*
 * Turns one line of the zone map into a row and a verdict, without touching the disk. The line is
 * split at commas, the numbers are parsed, and only then are the ranges checked, so a malformed
 * number is reported as Invalid and a well-formed but unusable one as OutOfRange.
 */
#include "synth/PcmMapLine.h"

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>

namespace kiv::synth
{
namespace
{
constexpr std::size_t maxFields = 7;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool isAcceptedFile(const std::string& file)
{
    if (file.empty() || file.find("..") != std::string::npos)
        return false;
    // A name that starts at the root would ignore the bank's folder when joined to it.
    return ! std::filesystem::path(file).has_root_directory();
}
} // namespace

// "12abc" gives 12, while "-" and "abc" fail and leave value untouched.
bool parsePcmMapInt(std::string_view field, int& value) noexcept
{
    std::size_t i = 0;
    while (i < field.size() && isBlank(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    if (i >= field.size() || field[i] < '0' || field[i] > '9')
        return false;
    // The negative limit is one larger, so INT_MIN itself parses. Checking after every digit keeps
    // the 64-bit sum far from overflow.
    const std::int64_t limit = negative ? -std::int64_t(INT_MIN) : std::int64_t(INT_MAX);
    std::int64_t magnitude = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    {
        magnitude = magnitude * 10 + (field[i] - '0');
        if (magnitude > limit)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

PcmMapLine parsePcmMapLine(std::string_view line)
{
    // Maps saved with Windows line ends would otherwise turn blank lines into bad rows.
    if (! line.empty() && line.back() == '\r')
        line.remove_suffix(1);

    PcmMapLine result;
    if (line.empty() || line.front() == '#' || line.starts_with("wave,file,"))
        return result;

    std::array<std::string_view, maxFields> fields {};
    std::size_t count = 0;
    std::string_view rest = line;
    // Stops one short of maxFields, so the seventh field takes the rest of the line, further
    // commas included.
    while (count + 1 < maxFields)
    {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            break;
        fields[count++] = rest.substr(0, comma);
        rest.remove_prefix(comma + 1);
    }
    fields[count++] = rest;

    // Set in advance, so each early return below reports a malformed row.
    result.kind = PcmMapLineKind::Invalid;
    if (count < 5)
        return result;
    PcmMapRow& row = result.row;
    if (! parsePcmMapInt(fields[0], row.wave) || ! parsePcmMapInt(fields[2], row.root)
        || ! parsePcmMapInt(fields[3], row.low) || ! parsePcmMapInt(fields[4], row.high))
        return result;
    row.loopStart = 0;
    row.loopEnd = 0;
    // An empty loop field counts as 0 rather than as an error.
    if (count > 5 && ! fields[5].empty() && ! parsePcmMapInt(fields[5], row.loopStart))
        return result;
    if (count > 6 && ! fields[6].empty() && ! parsePcmMapInt(fields[6], row.loopEnd))
        return result;
    row.file.assign(fields[1]);

    // The root has no lower limit, because a negative one tells readWave() to use the file's own
    // key.
    const bool inRange = row.wave >= 1 && row.wave <= 76 && row.low >= 0 && row.low <= row.high && row.high <= 127
                         && row.root <= 127 && isAcceptedFile(row.file) && row.loopStart >= 0 && row.loopEnd >= 0;
    result.kind = inRange ? PcmMapLineKind::Row : PcmMapLineKind::OutOfRange;
    return result;
}
} // namespace kiv::synth
