#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kiv::seq::bytes
{

// Little-endian loads and stores at a given address; the caller has checked
// that the bytes are there.
inline unsigned load16(const std::uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

inline std::uint32_t load32(const std::uint8_t* p)
{
    return std::uint32_t(load16(p)) | std::uint32_t(load16(p + 2)) << 16;
}

inline double loadDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = std::uint64_t(load32(p)) | std::uint64_t(load32(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void store16(std::uint8_t* p, unsigned v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

inline void store32(std::uint8_t* p, std::uint32_t v)
{
    store16(p, v & 0xffffu);
    store16(p + 2, v >> 16);
}

inline void storeDouble(std::uint8_t* p, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    store32(p, std::uint32_t(bits));
    store32(p + 4, std::uint32_t(bits >> 32));
}

// Reads in order over bytes that belong to someone else. A read past the end
// yields zeros (or no bytes) and marks the reader, so one check after parsing
// catches it.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }

    std::size_t remaining() const { return size_ - position_; }
    bool overrun() const { return overrun_; }

    // The next n bytes, or null (and marked) when fewer are left.
    const std::uint8_t* take(std::size_t n)
    {
        if (n > remaining())
        {
            overrun_ = true;
            position_ = size_;
            return nullptr;
        }
        const std::uint8_t* p = data_ + position_;
        position_ += n;
        return p;
    }

    unsigned u8()
    {
        const std::uint8_t* p = take(1);
        return p != nullptr ? p[0] : 0;
    }

    unsigned u16()
    {
        const std::uint8_t* p = take(2);
        return p != nullptr ? load16(p) : 0;
    }

    std::uint32_t u32()
    {
        const std::uint8_t* p = take(4);
        return p != nullptr ? load32(p) : 0;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool overrun_ = false;
};

} // namespace kiv::seq::bytes
