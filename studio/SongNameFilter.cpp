/*
 * Cuts text entered into an editor so that the resulting song name stays within kSongNameBytes of
 * UTF-8, without splitting a character.
 */
#include "studio/SongNameFilter.h"

#include "song/SongName.h"

namespace kiv::studio
{
juce::String SongNameFilter::filterNewText(juce::TextEditor& editor, const juce::String& newInput)
{
    // The typed text replaces the selection, so only the rest counts.
    const auto text = editor.getText();
    const auto selection = editor.getHighlightedRegion();
    const auto kept = text.substring(0, selection.getStart()) + text.substring(selection.getEnd());
    const auto keptBytes = kept.getNumBytesAsUTF8();
    if (keptBytes >= song::kSongNameBytes)
        return {};

    // Counted in bytes but cut in characters: with 3 bytes left, "éé" needs 4, so only the first é
    // is let in.
    auto budget = song::kSongNameBytes - keptBytes;
    int fitting = 0;
    for (auto p = newInput.getCharPointer(); ! p.isEmpty(); ++p, ++fitting)
    {
        const auto bytes = juce::CharPointer_UTF8::getBytesRequiredFor(*p);
        if (bytes > budget)
            break;
        budget -= bytes;
    }
    return newInput.substring(0, fitting);
}
} // namespace kiv::studio
