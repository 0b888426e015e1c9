#include "drum/FileByteSource.h"

#include <algorithm>

namespace kiv::drum
{
FileByteSource::FileByteSource(const std::filesystem::path& path) : stream(path, std::ios::binary)
{
    if (! stream.is_open())
        return;
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    stream.seekg(0, std::ios::beg);
    // A directory or other unreadable entry opens on some systems but has no length.
    if (! stream || end < 0)
    {
        stream.clear();
        length = 0;
    }
    else
        length = static_cast<std::uint64_t>(end);
    opened = true;
}

std::size_t FileByteSource::read(std::uint8_t* destination, std::size_t count) noexcept
{
    if (! opened || count == 0)
        return 0;
    stream.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(count));
    const auto got = stream.gcount();
    const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
    position = std::min(length, position + n);
    if (n < count)
        position = length; // a short read means the file ended (or shrank) here
    return n;
}

bool FileByteSource::skip(std::uint64_t count) noexcept
{
    if (! opened)
        return false;
    if (count > remaining())
    {
        position = length;
        return false;
    }
    position += count;
    stream.seekg(static_cast<std::streamoff>(position), std::ios::beg);
    return static_cast<bool>(stream);
}
} // namespace kiv::drum
