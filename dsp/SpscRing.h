#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kiv::dsp
{

// Fixed-size single-producer single-consumer queue: one thread pushes, one other
// pops, neither locks or allocates. It holds up to Capacity unread entries.
template <typename T, std::size_t Capacity>
class SpscRing
{
    static_assert(Capacity > 0 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
    static_assert(Capacity <= (std::size_t(1) << 31), "indices wrap at 2^32");

public:
    // Producer side; false (nothing stored) while Capacity entries are unread.
    bool push(const T& value)
    {
        const std::uint32_t write = writeIndex_.load(std::memory_order_relaxed);
        const std::uint32_t read = readIndex_.load(std::memory_order_acquire);
        if (write - read >= Capacity)
            return false;
        slots_[write % Capacity] = value;
        writeIndex_.store(write + 1, std::memory_order_release);
        return true;
    }

    // Consumer side; false when empty.
    bool pop(T& value)
    {
        const std::uint32_t read = readIndex_.load(std::memory_order_relaxed);
        const std::uint32_t write = writeIndex_.load(std::memory_order_acquire);
        if (read == write)
            return false;
        value = slots_[read % Capacity];
        readIndex_.store(read + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: drops every unread entry.
    void discardAll() { readIndex_.store(writeIndex_.load(std::memory_order_acquire), std::memory_order_release); }

    // Unread entries; exact only on a quiet ring, a snapshot otherwise.
    std::size_t size() const
    {
        // Read index first: the write index loaded after it can only be at or past it.
        const std::uint32_t read = readIndex_.load(std::memory_order_acquire);
        return writeIndex_.load(std::memory_order_acquire) - read;
    }

    static constexpr std::size_t capacity() { return Capacity; }

private:
    std::array<T, Capacity> slots_ {};
    std::atomic<std::uint32_t> writeIndex_ { 0 };
    std::atomic<std::uint32_t> readIndex_ { 0 };
};

} // namespace kiv::dsp
