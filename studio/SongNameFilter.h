#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kiv::studio
{
// Lets a song name grow to at most 8 bytes of UTF-8: typed or pasted text is
// cut before the first character that would not fit, so a name never ends in
// half a character and always fits the stored song.
class SongNameFilter : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;
};
} // namespace kiv::studio
