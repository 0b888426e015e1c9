#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kiv::seq::bytes
{

// Little-endian reads over bytes that belong to someone else. A read past the
// end yields 0 and marks the reader, so one check after parsing catches it.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return size_ - position_; }
    bool overrun() const { return overrun_; }

    std::uint8_t u8()
    {
        if (position_ >= size_)
        {
            overrun_ = true;
            return 0;
        }
        return data_[position_++];
    }

    std::uint16_t u16()
    {
        const unsigned lo = u8();
        const unsigned hi = u8();
        return std::uint16_t(lo | (hi << 8));
    }

    std::int16_t i16() { return std::int16_t(u16()); }

    std::uint32_t u32()
    {
        const std::uint32_t lo = u16();
        const std::uint32_t hi = u16();
        return lo | (hi << 16);
    }

    std::uint64_t u64()
    {
        const std::uint64_t lo = u32();
        const std::uint64_t hi = u32();
        return lo | (hi << 32);
    }

    double f64()
    {
        const std::uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool overrun_ = false;
};

// Little-endian appends to a byte vector.
class Writer
{
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(unsigned v) { out_.push_back(std::uint8_t(v)); }

    void u16(unsigned v)
    {
        u8(v & 0xffu);
        u8((v >> 8) & 0xffu);
    }

    void i16(int v) { u16(unsigned(std::uint16_t(std::int16_t(v)))); }

    void u32(std::uint32_t v)
    {
        u16(v & 0xffffu);
        u16(v >> 16);
    }

    void u64(std::uint64_t v)
    {
        u32(std::uint32_t(v & 0xffffffffu));
        u32(std::uint32_t(v >> 32));
    }

    void f64(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u64(bits);
    }

private:
    std::vector<std::uint8_t>& out_;
};

} // namespace kiv::seq::bytes
