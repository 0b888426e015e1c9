#pragma once

#include "drum/ByteSource.h"

#include <filesystem>
#include <fstream>

namespace kiv::drum
{
// A file opened for binary reading; its length is taken once at open so claimed chunk
// sizes can be compared with the bytes really there.
class FileByteSource final : public ByteSource
{
public:
    explicit FileByteSource(const std::filesystem::path& path);

    bool isOpen() const noexcept { return opened; }

    std::size_t read(std::uint8_t* destination, std::size_t count) noexcept override;
    bool skip(std::uint64_t count) noexcept override;
    std::uint64_t remaining() const noexcept override { return length - position; }

private:
    std::ifstream stream;
    std::uint64_t length = 0;
    std::uint64_t position = 0;
    bool opened = false;
};
} // namespace kiv::drum
