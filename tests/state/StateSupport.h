#pragma once

#include "plugin/KIVStudioProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <functional>
#include <string>

namespace kiv::test
{
inline juce::MemoryBlock saveState(KIVStudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

inline void restoreState(KIVStudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

inline juce::ValueTree treeOf(const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData(block.getData(), block.getSize());
}

inline juce::MemoryBlock bytesOf(const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    tree.writeToStream(out);
    return block;
}

// The document with every copy of `placeholder` overwritten by raw bytes of
// the same length: JUCE re-encodes text as it writes it, so broken UTF-8 can
// only be put into a document afterwards.
inline juce::MemoryBlock withRawBytes(juce::MemoryBlock document, const std::string& placeholder,
                                      const std::string& bytes)
{
    auto* data = static_cast<char*>(document.getData());
    auto* end = data + document.getSize();
    for (auto* at = std::search(data, end, placeholder.begin(), placeholder.end()); at != end;
         at = std::search(at + placeholder.size(), end, placeholder.begin(), placeholder.end()))
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(placeholder.size()), at);
    return document;
}

// A fresh instance's document with one change made to its tree.
inline juce::MemoryBlock editedDocument(const std::function<void(juce::ValueTree&)>& edit)
{
    KIVStudioProcessor fresh;
    auto tree = treeOf(saveState(fresh));
    edit(tree);
    return bytesOf(tree);
}
} // namespace kiv::test

namespace kiv::test
{
// Where two documents first differ, for a readable failure.
inline juce::String firstDifference(const juce::ValueTree& a, const juce::ValueTree& b, const juce::String& path = {})
{
    const auto here = path + "/" + a.getType().toString();
    if (a.getType() != b.getType())
        return here + " type";
    for (int i = 0; i < std::max(a.getNumProperties(), b.getNumProperties()); ++i)
    {
        const auto name = a.getPropertyName(i);
        if (name != b.getPropertyName(i))
            return here + " property " + juce::String(i);
        if (! (a[name] == b[name]))
            return here + "." + name.toString() + ": " + a[name].toString() + " vs " + b[name].toString();
    }
    if (a.getNumChildren() != b.getNumChildren())
        return here + " children";
    for (int c = 0; c < a.getNumChildren(); ++c)
        if (const auto d = firstDifference(a.getChild(c), b.getChild(c), here + "[" + juce::String(c) + "]");
            d.isNotEmpty())
            return d;
    return {};
}
} // namespace kiv::test
