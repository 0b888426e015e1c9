/*
 * Turns the program's arguments into a CommandLine in one pass from left to right. Options may
 * stand before, between or after the two paths, and a repeated option overrides the earlier one.
 * The first problem ends the parse with a message in error and no result, so a caller does not see
 * half-filled settings.
 */
#include "tools/render/CommandLine.h"

#include <cmath>
#include <cstdlib>

namespace kiv::render
{
namespace
{
// Accepts the text when all of it is a decimal number within the limits, which must themselves fit
// an int. On failure out keeps its old value.
bool wholeNumber(const std::string& text, long minimum, long maximum, int& out)
{
    // Needed because strtol on an empty string also stops at the terminator, which would pass for
    // a valid 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The terminator test refuses trailing text such as "12x". A number too large for long comes
    // back as the largest long, which the range test then refuses.
    if (*end != '\0' || v < minimum || v > maximum)
        return false;
    out = static_cast<int>(v);
    return true;
}
} // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    CommandLine line;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Fetches the option's value and moves i past it, so the loop does not read it again as an
        // argument. The value is taken even if it starts with a dash: "--song --midi" fails as a
        // bad number.
        const auto value = [&](std::string& out)
        {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--stems")
            line.stems = true;
        else if (arg == "--midi")
            line.midi = true;
        else if (arg == "--midi-pattern")
            line.midiPattern = true;
        else if (arg == "--song")
        {
            int n = 0;
            if (! value(text) || ! wholeNumber(text, 1, 64, n))
            {
                error = "--song takes a song number 1..64";
                return std::nullopt;
            }
            // Songs count from 1 for the user and from 0 inside, so "--song 3" stores 2 and stays
            // distinct from the -1 default.
            line.song = n - 1;
        }
        else if (arg == "--tail")
        {
            if (! value(text))
            {
                error = "--tail takes auto or a number of seconds up to 120";
                return std::nullopt;
            }
            // Stored as 0.0, the automatic setting, which is why a typed 0 is refused below.
            if (text == "auto")
                line.tailSeconds = 0.0;
            else
            {
                char* end = nullptr;
                const double s = std::strtod(text.c_str(), &end);
                // The finite test is what stops "nan", since both comparisons with it are false.
                if (text.empty() || *end != '\0' || ! std::isfinite(s) || s <= 0.0 || s > 120.0)
                {
                    error = "--tail takes auto or a number of seconds up to 120";
                    return std::nullopt;
                }
                line.tailSeconds = s;
            }
        }
        else if (arg == "--rate")
        {
            if (! value(text) || ! wholeNumber(text, 8000, 192000, line.sampleRate))
            {
                error = "--rate takes a sample rate of 8000..192000 Hz";
                return std::nullopt;
            }
        }
        else if (arg == "--bits")
        {
            // The range check runs first and fills the field, then the three permitted depths are
            // compared. 20 passes the first and fails the second.
            if (! value(text) || ! wholeNumber(text, 16, 32, line.bitsPerSample)
                || (line.bitsPerSample != 16 && line.bitsPerSample != 24 && line.bitsPerSample != 32))
            {
                error = "--bits takes 16, 24 or 32";
                return std::nullopt;
            }
        }
        else if (arg == "--jobs")
        {
            if (! value(text) || ! wholeNumber(text, 1, 1024, line.jobs))
            {
                error = "--jobs takes a number of threads of 1 or more";
                return std::nullopt;
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        else
            positional.push_back(arg);
    }
    // Too many paths are refused as well as too few, with the same message.
    if (positional.size() != 2)
    {
        error = "a state file and an output folder are needed";
        return std::nullopt;
    }
    line.stateFile = positional[0];
    line.outputFolder = positional[1];
    return line;
}
} // namespace kiv::render
