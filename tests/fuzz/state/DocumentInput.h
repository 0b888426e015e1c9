#pragma once

// The bytes of a state document made from a fuzzer's input. Input that starts
// with "KIVStudio" is the document as it is. Any other input is an edit script
// (see ValueTreeEdits.h) for a valid document built in code, so that the 4 MB
// a current document takes need not sit in the corpus: byte 0 bits 0-1 pick
// the document (1: version 3 without a pattern store, 2: a legacy store
// block, otherwise the current version), the rest edits its tree, and the
// script's byte patches are applied to the bytes written from it.
#include "fuzz/state/BankChecks.h"
#include "fuzz/state/StateSamples.h"
#include "fuzz/state/ValueTreeEdits.h"

#include <cstdint>
#include <cstring>

namespace kiv::fuzz
{
inline juce::MemoryBlock documentFrom(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || (size >= 9 && std::memcmp(data, "KIVStudio", 9) == 0))
        return juce::MemoryBlock(data, size);

    struct Base
    {
        juce::ValueTree tree;
        TreeEditor editor;

        explicit Base(DocumentKind kind) : tree(sampleDocument(kind)), editor(namesIn(tree))
        {
            // Unedited, every sample must restore, or the edits would only ever meet refusals.
            const auto bytes = bytesOf(tree);
            state::RestoredState restored;
            require(state::readStateDocument(bytes.getData(), static_cast<int>(bytes.getSize()), restored));
        }
    };
    static const Base bases[] = { Base(DocumentKind::Current), Base(DocumentKind::OldGrid),
                                  Base(DocumentKind::Legacy) };
    const int kind = data[0] & 3;
    const Base& base = bases[kind == 3 ? 0 : kind];
    auto tree = base.tree.createCopy();
    ByteReader script(data + 1, size - 1);
    const auto patches = base.editor.apply(tree, script);
    auto bytes = bytesOf(tree);
    applyPatches(bytes, patches);
    return bytes;
}
} // namespace kiv::fuzz
