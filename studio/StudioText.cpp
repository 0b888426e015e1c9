/*
 * Turns the zero-based numbers and raw values behind the studio page into the short texts it
 * shows. Each function builds a new string from its arguments alone and keeps no state, and slots,
 * patterns and positions gain 1 on the way.
 */
#include "studio/StudioText.h"

#include <array>
#include <cmath>

namespace kiv::studio
{
namespace
{
juce::String twoDigits(int n) { return juce::String(n).paddedLeft('0', 2); }
} // namespace

juce::String songSlotName(int slot) { return "S." + twoDigits(slot + 1); }

juce::String patternName(int pattern)
{
    // Pattern 130 gives 130 / 64 = 2, so letter C, and 130 % 64 + 1 = 3, so "C.03".
    const auto letter = static_cast<juce::juce_wchar>('A' + pattern / 64);
    return juce::String::charToString(letter) + "." + twoDigits(pattern % 64 + 1);
}

juce::String positionLabel(int position, int pattern)
{
    return juce::String(position + 1).paddedLeft('0', 3) + "  " + patternName(pattern);
}

juce::String noteOffsetText(int offset) { return (offset > 0 ? "+" : "") + juce::String(offset); }

juce::String partLabel(int part)
{
    static constexpr std::array<const char*, 14> labels { "1",  "2",  "3",  "4",  "5",  "6A", "6B",
                                                          "7A", "7B", "S1", "S2", "S3", "S4", "S5" };
    // An index outside 0..13 gives an empty string instead of reading past the table.
    return part >= 0 && part < int(labels.size()) ? juce::String(labels[std::size_t(part)]) : juce::String();
}

juce::String panText(double pan)
{
    // Rounding comes before the centre test, so a pan of 0.004 shows "C" and not "R 0".
    const int amount = juce::roundToInt(std::abs(pan) * 100.0);
    if (amount == 0)
        return "C";
    return (pan < 0.0 ? "L " : "R ") + juce::String(amount);
}

juce::String eventRowText(const song::Event& event)
{
    const juce::String typeName = song::eventTypeName(event.type);
    // A negative part has no number to show, so a fixed mark takes its place.
    const auto part =
        event.part < 0 ? juce::String(juce::CharPointer_UTF8("\xe2\x80\x94")) : juce::String(event.part + 1);
    return juce::String(event.position + 1).paddedLeft('0', 3) + "    " + juce::String(event.beat, 3) + " beats    "
           + (typeName.isEmpty() ? juce::String("Event") : typeName) + "    Part " + part + "    Param "
           + juce::String(event.parameter) + "    Value " + juce::String(double(event.value), 3);
}
juce::String outputText(int output)
{
    switch (output)
    {
        case 1: return "3/4";
        case 2: return "Own";
        default: return "Main";
    }
}
} // namespace kiv::studio
