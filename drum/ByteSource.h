#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kiv::drum
{
// Sequential bytes for the WAV slot reader, so the same reader runs over a file or over a
// buffer in memory. remaining() lets the reader check a claimed size before allocating.
class ByteSource
{
public:
    virtual ~ByteSource() = default;

    // Copies up to count bytes into destination; returns how many were copied.
    virtual std::size_t read(std::uint8_t* destination, std::size_t count) noexcept = 0;
    // Moves count bytes ahead; false (and positioned at the end) when fewer were left.
    virtual bool skip(std::uint64_t count) noexcept = 0;
    // Bytes between the current position and the end.
    virtual std::uint64_t remaining() const noexcept = 0;
};

class SpanByteSource final : public ByteSource
{
public:
    explicit SpanByteSource(std::span<const std::uint8_t> source) noexcept : bytes(source) {}

    std::size_t read(std::uint8_t* destination, std::size_t count) noexcept override;
    bool skip(std::uint64_t count) noexcept override;
    std::uint64_t remaining() const noexcept override { return bytes.size() - position; }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};
} // namespace kiv::drum
