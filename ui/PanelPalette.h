#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kiv::ui::palette
{
// The panel's colours, shared by the drawn surface, the overlays and the
// artwork generator.
inline const juce::Colour navy { 0xff09283c };
inline const juce::Colour blue { 0xff09678f };
inline const juce::Colour lightBlue { 0xff168ab5 };
inline const juce::Colour silver { 0xffb9bec0 };
inline const juce::Colour ink { 0xff081b27 };
inline const juce::Colour amber { 0xffffa333 };
inline const juce::Colour offWhite { 0xffd7dce0 };
inline const juce::Colour red { 0xfff06960 };
inline const juce::Colour green { 0xffa6ef61 };
} // namespace kiv::ui::palette
