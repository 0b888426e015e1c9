// Feeds arbitrary bytes to the names file parser and checks what a display
// relies on: one entry per number, each short, valid UTF-8 without control
// characters; and that writing the names and reading them back keeps them.
#include "kit/SoundNames.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
bool soundNamesFuzzValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();)
    {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80)
                return false;
        if (n == 1 && (c < 0x20 || c == 0x7f))
            return false;
        i += n;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const int count : { 76, 207 })
    {
        const auto names = kiv::kit::parseSoundNames(text, count);
        if (names.size() != static_cast<std::size_t>(count))
            std::abort();
        for (const auto& name : names)
            if (name.size() > kiv::kit::maxNameBytes || ! soundNamesFuzzValidUtf8(name) || name.front() == ' '
                || name.back() == ' ')
                if (! name.empty())
                    std::abort();
        if (kiv::kit::parseSoundNames(kiv::kit::formatSoundNames(names, "fuzz"), count) != names)
            std::abort();
    }
    return 0;
}
