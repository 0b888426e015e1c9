#include "song/SongName.h"

namespace kiv::song
{
namespace
{

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::string fitSongName(std::string_view name)
{
    if (name.size() <= kSongNameBytes)
        return std::string(name);
    // A UTF-8 character is at most four bytes, so at most three continuation
    // bytes are stepped back over; bytes that are not UTF-8 are cut where they lie.
    std::size_t cut = kSongNameBytes;
    for (int back = 0; back < 3 && cut > 0 && continuationByte(name[cut]); ++back)
        --cut;
    if (continuationByte(name[cut]))
        cut = kSongNameBytes;
    return std::string(name.substr(0, cut));
}

} // namespace kiv::song
