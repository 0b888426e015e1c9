#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace kiv::core
{
// The block's MIDI output with a fixed byte budget reserved when playback is
// prepared: a message that does not fit is refused and counted, so the audio
// thread never grows the buffer. Messages stay in the order they were added.
class MidiOutput
{
public:
    static constexpr std::size_t kBudgetBytes = 1 << 20;
    // What a message costs besides its bytes: its sample offset and its size.
    static constexpr std::size_t kHeaderBytes = sizeof(std::int32_t) + sizeof(std::uint16_t);

    void prepare(std::size_t budgetBytes = kBudgetBytes)
    {
        // Left uninitialised: the pages cost memory only once messages use them.
        if (bytes == nullptr || budgetBytes != budget)
            bytes.reset(new std::uint8_t[budgetBytes]);
        budget = budgetBytes;
        used = 0;
        // Notes still on at MIDI out survive a re-preparation, so the next
        // block can release them.
        for (const int n : lastSynthNote)
            notesOffPending |= n >= 0;
    }

    void clear() { used = 0; }

    // False when the message is refused; the caller counts the loss.
    bool add(const std::uint8_t* message, int size, int offset)
    {
        const std::size_t cost = kHeaderBytes + static_cast<std::size_t>(size);
        if (size <= 0 || size > 0xffff || used + cost > budget)
            return false;
        const auto at = static_cast<std::int32_t>(offset);
        const auto length = static_cast<std::uint16_t>(size);
        std::memcpy(bytes.get() + used, &at, sizeof at);
        std::memcpy(bytes.get() + used + sizeof at, &length, sizeof length);
        std::memcpy(bytes.get() + used + kHeaderBytes, message, static_cast<std::size_t>(size));
        used += cost;
        return true;
    }

    // Calls visit(data, size, offset) for each message in order.
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (std::size_t at = 0; at < used;)
        {
            std::int32_t offset = 0;
            std::uint16_t size = 0;
            std::memcpy(&offset, bytes.get() + at, sizeof offset);
            std::memcpy(&size, bytes.get() + at + sizeof offset, sizeof size);
            visit(bytes.get() + at + kHeaderBytes, static_cast<int>(size), static_cast<int>(offset));
            at += kHeaderBytes + size;
        }
    }

    bool empty() const { return used == 0; }
    // Bytes the messages take, headers included.
    std::size_t usedBytes() const { return used; }

    std::array<int, 5> lastSynthNote { -1, -1, -1, -1, -1 };
    // Voices were silenced outside a block; their notes go off at the next one.
    bool notesOffPending = false;

private:
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t budget = kBudgetBytes;
    std::size_t used = 0;
};
} // namespace kiv::core
