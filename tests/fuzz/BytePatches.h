#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kiv::test
{
// Applies a fuzz script's patches to a valid block and undoes them when it
// goes: each patch is a 3-byte offset (taken modulo the block's size), a length
// byte and that many bytes to write there.
class BytePatches
{
public:
    BytePatches(std::uint8_t* bytes, std::size_t size, const std::uint8_t* script, std::size_t scriptSize)
        : bytes_(bytes)
    {
        std::size_t pos = 0;
        while (pos + 4 <= scriptSize)
        {
            const std::size_t offset = (script[pos] | script[pos + 1] << 8 | script[pos + 2] << 16) % size;
            std::size_t length = script[pos + 3];
            pos += 4;
            length = std::min({ length, scriptSize - pos, size - offset });
            undo_.push_back({ offset, std::vector<std::uint8_t>(bytes + offset, bytes + offset + length) });
            std::memcpy(bytes + offset, script + pos, length);
            pos += length;
        }
    }

    ~BytePatches()
    {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
            std::memcpy(bytes_ + it->offset, it->bytes.data(), it->bytes.size());
    }

    BytePatches(const BytePatches&) = delete;
    BytePatches& operator=(const BytePatches&) = delete;

private:
    struct Undo
    {
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    std::uint8_t* bytes_;
    std::vector<Undo> undo_;
};
} // namespace kiv::test
