/*
 * Serves bytes from memory through one cursor that read and skip share and that never passes the
 * end, so the subtraction in read cannot wrap.
 */
#include "drum/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace kiv::drum
{
std::size_t SpanByteSource::read(std::uint8_t* destination, std::size_t count) noexcept
{
    const std::size_t n = std::min<std::size_t>(count, bytes.size() - position);
    // An empty span may have a null data pointer, which memcpy must not get even for zero bytes.
    if (n > 0)
        std::memcpy(destination, bytes.data() + position, n);
    position += n;
    return n;
}

bool SpanByteSource::skip(std::uint64_t count) noexcept
{
    if (count > remaining())
    {
        position = bytes.size();
        return false;
    }
    position += static_cast<std::size_t>(count);
    return true;
}
} // namespace kiv::drum
