#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kiv::song
{
constexpr std::size_t kSongNameBytes = 8;

// The longest prefix of `name` of at most 8 bytes that ends on a UTF-8
// character boundary, so a cut never leaves half a character behind. Used both
// while a name is typed and when a song is written to the bank.
std::string fitSongName(std::string_view name);
} // namespace kiv::song
