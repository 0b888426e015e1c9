#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace kiv::plugin
{
// The block's MIDI output with a fixed byte budget reserved when playback is
// prepared: a message that does not fit is refused and counted, so the audio
// thread never grows the buffer.
class MidiOutput
{
public:
    static constexpr std::size_t kBudgetBytes = 1 << 20;

    void prepare(std::size_t budgetBytes = kBudgetBytes)
    {
        budget = budgetBytes;
        buffer.clear();
        buffer.ensureSize(budget);
        used = 0;
        // Notes still on at MIDI out survive a re-preparation, so the next
        // block can release them.
        for (const int n : lastSynthNote)
            notesOffPending |= n >= 0;
    }

    void clear()
    {
        buffer.clear();
        used = 0;
    }

    // False when the message is refused; the caller counts the loss.
    bool add(const juce::uint8* bytes, int size, int offset)
    {
        // Each event costs its sample position and size fields besides its bytes.
        const std::size_t cost = sizeof(juce::int32) + sizeof(juce::uint16) + static_cast<std::size_t>(size);
        if (size <= 0 || used + cost > budget)
            return false;
        buffer.addEvent(bytes, size, offset);
        used += cost;
        return true;
    }

    const juce::MidiBuffer& messages() const { return buffer; }

    std::array<int, 5> lastSynthNote { -1, -1, -1, -1, -1 };
    // Voices were silenced outside a block; their notes go off at the next one.
    bool notesOffPending = false;

private:
    juce::MidiBuffer buffer;
    std::size_t budget = kBudgetBytes;
    std::size_t used = 0;
};
} // namespace kiv::plugin
