/*
 * Converts between the text of a names file and a list of sound names. Reading goes from
 * readSoundNames, which checks the size and loads the file, to parseSoundNames, which puts each
 * accepted line at its number; writing goes from writeSoundNames through formatSoundNames. Parsed
 * names, written names and names made from file stems all pass through cleanSoundName, so they
 * obey the same limits on bytes, spaces and length.
 */
#include "kit/SoundNames.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace kiv::kit
{
namespace
{
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a
// valid, shortest-form sequence of a character outside the surrogates.
std::size_t utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned int codePoint = 0;
    // The lead byte gives the length and the top bits. 0xc0 and 0xc1 could only start overlong
    // forms, and leads above 0xf4 lie beyond Unicode's range.
    if (lead >= 0xc2 && lead <= 0xdf)
    {
        length = 2;
        codePoint = lead & 0x1fu;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        codePoint = lead & 0x0fu;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        codePoint = lead & 0x07u;
    }
    else
        return 0;
    // A sequence cut off by the end of the text is rejected before its missing bytes are read.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
    {
        if ((byte(i + k) & 0xc0u) != 0x80u)
            return 0;
        // Each following byte adds six bits: 0xc3 0xa9 gives 3 * 64 + 41 = 0xe9.
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3fu);
    }
    const bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool outside = codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff);
    return overlong || outside ? 0 : length;
}
} // namespace

std::string cleanSoundName(std::string_view raw)
{
    std::string out;
    bool pendingSpace = false;
    for (std::size_t i = 0; i < raw.size();)
    {
        const std::size_t length = utf8Length(raw, i);
        // Only one byte is skipped, so good characters right after a broken lead byte are kept.
        if (length == 0)
        {
            ++i; // a stray byte
            continue;
        }
        const auto c = static_cast<unsigned char>(raw[i]);
        if (length == 1 && (c <= 0x20 || c == 0x7f))
        {
            // The space is only noted here and written with the next character, which removes
            // leading and trailing blanks and merges runs.
            pendingSpace = ! out.empty();
            ++i;
            continue;
        }
        // The space and its character fit together or not at all: at 31 bytes, a pending space and
        // "A" need 33, so the name ends there.
        const std::size_t needed = length + (pendingSpace ? 1 : 0);
        if (out.size() + needed > maxNameBytes)
            break;
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out.append(raw.substr(i, length));
        i += length;
    }
    return out;
}

std::vector<std::string> parseSoundNames(std::string_view text, int count)
{
    std::vector<std::string> names(static_cast<std::size_t>(std::max(count, 0)));
    if (text.size() > maxNamesFileBytes)
        return names;
    // Left in place, the mark would hide the first line's number and lose that line.
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3); // a byte-order mark some editors write
    while (! text.empty())
    {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The line is removed before any continue below, so every pass moves on, also for a last
        // line without a newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        std::size_t i = 0;
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i == line.size() || line[i] == '#')
            continue;
        // At most four digits: "0079" is slot 79, anything longer is no slot.
        int number = 0;
        // Stopping at the fifth digit keeps the number small enough not to overflow while still
        // showing that it is too long.
        std::size_t digits = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 5)
        {
            number = number * 10 + (line[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 4 || i == line.size() || ! isBlank(line[i]))
            continue;
        if (number < 1 || number > count)
            continue;
        auto& name = names[static_cast<std::size_t>(number - 1)];
        // A line whose name cleans to nothing leaves the entry empty, so a later line for that
        // number can still fill it.
        if (! name.empty())
            continue; // the first line for a number counts
        // Cleaning also drops the blanks after the number and the carriage return of a CRLF line.
        name = cleanSoundName(line.substr(i));
    }
    return names;
}

std::vector<std::string> readSoundNames(const std::filesystem::path& file, int count) noexcept
{
    try
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (error || size > maxNamesFileBytes)
            return std::vector<std::string>(static_cast<std::size_t>(std::max(count, 0)));
        // Binary mode keeps the bytes read equal to the file size; a short read counts as failure.
        std::ifstream in(file, std::ios::binary);
        std::string text(static_cast<std::size_t>(size), '\0');
        if (! in || ! in.read(text.data(), static_cast<std::streamsize>(text.size())))
            return std::vector<std::string>(static_cast<std::size_t>(std::max(count, 0)));
        return parseSoundNames(text, count);
    }
    catch (...)
    {
        return std::vector<std::string>(static_cast<std::size_t>(std::max(count, 0)));
    }
}

std::string formatSoundNames(const std::vector<std::string>& names, std::string_view heading)
{
    // The '#' makes the parser skip the heading line.
    std::string out = "# ";
    out += heading;
    out += "\n# One sound a line: its number, a space, its name.\n";
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const std::string name = cleanSoundName(names[i]);
        if (name.empty())
            continue;
        char number[16];
        // Pads to at least three digits: index 6 becomes "007 ".
        std::snprintf(number, sizeof number, "%03d ", static_cast<int>(i + 1));
        out += number;
        out += name;
        out += '\n';
    }
    return out;
}

bool writeSoundNames(const std::filesystem::path& file, const std::vector<std::string>& names, std::string_view heading)
{
    const std::string text = formatSoundNames(names, heading);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // After a failed open this writes nothing and the stream stays failed, which gives false.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

std::string nameFromFileStem(std::string_view stem)
{
    std::string spaced(stem);
    // Separators become spaces first, so cleaning merges runs: "kick__01" gives "kick 01".
    std::replace_if(
        spaced.begin(), spaced.end(), [](char c) { return c == '_' || c == '-' || c == '.'; }, ' ');
    return cleanSoundName(spaced);
}
} // namespace kiv::kit
