// Damaged or foreign documents: each is refused whole, and the running
// instrument keeps every setting, pattern and song it had.
#include <gtest/gtest.h>

#include "state/StateSupport.h"
#include "state/ValueTreeScan.h"
#include "support/ProcessorTestAccess.h"

#include <functional>

using Access = KIVStudioProcessorTestAccess;
using kiv::test::bytesOf;
using kiv::test::editedDocument;
using kiv::test::restoreState;
using kiv::test::saveState;

namespace
{
// An instance whose state differs from a fresh one everywhere a partial
// restore would show.
void makeDistinct(KIVStudioProcessor& p)
{
    // These values are saved in different places: the tempo and drum channel at the root, the
    // level in a part, the effect type, mutes and songs in children of their own. A reader that
    // applied the early ones before it met damage further on would be caught.
    p.settings.bpm = 171;
    p.settings.fxType[0] = 4;
    p.settings.level[2] = 0.3f;
    p.settings.midiDrumChannel = 3;
    p.toggleStep(1, 9);
    Access::setPatternMute(p, 7, 0x21);
    Access::editSongs(p, [](kiv::song::Bank& bank) { bank.songs[0].positions = { { 3, 2 } }; });
}

// Copies the first byte in memory of each int, which on a little-endian machine is the low one, so
// values must stay within 0 to 255. The raw documents follow JUCE's tree format: a count is a size
// byte and then that many bytes, low byte first, so 4, 0, 0, 0, 0x40 reads as 0x40000000, just
// over a billion.
juce::MemoryBlock raw(std::initializer_list<int> bytes)
{
    juce::MemoryBlock block;
    for (const int b : bytes)
        block.append(&b, 1);
    return block;
}
} // namespace

TEST(StateCorruption, EveryDamagedDocumentIsRefusedWithNothingChanged)
{
    // An edit that does nothing yields a complete document, so the cut cases fail for their length
    // and not for their content.
    const auto valid = editedDocument([](juce::ValueTree&) {});
    const auto truncated = [&](std::size_t size)
    { return juce::MemoryBlock(valid.getData(), std::min(size, valid.getSize())); };
    using Edit = std::function<void(juce::ValueTree&)>;
    // Returns a handle on the child inside t, so setting a property on the result edits the
    // document itself.
    const auto child = [](juce::ValueTree& t, const char* type) { return t.getChildWithName(type); };
    struct Case
    {
        const char* name;
        juce::MemoryBlock document;
    };
    const auto edited = [](const Edit& edit) { return editedDocument(edit); };
    // Most cases break a single rule and leave the rest of the document as it was. For the broken
    // song name, three placeholder bytes are swapped for three others after writing, which keeps
    // the sizes stored in the document right.
    const std::vector<Case> cases = {
        { "empty", juce::MemoryBlock() },
        { "one byte", truncated(1) },
        { "cut in the root", truncated(40) },
        { "cut in half", truncated(valid.getSize() / 2) },
        { "last byte missing", truncated(valid.getSize() - 1) },
        { "version 6", edited([](auto& t) { t.setProperty("version", 6, nullptr); }) },
        { "version 0", edited([](auto& t) { t.setProperty("version", 0, nullptr); }) },
        { "another type", edited([](auto& t) { t = juce::ValueTree("Other"); }) },
        { "13 parts", edited(
                          [](auto& t)
                          {
                              // Runs from the end so that removing a child doesn't shift those
                              // still to go: of 18 children, 17 down to 13 are removed and 0 to 12
                              // stay.
                              for (int c = t.getNumChildren() - 1; c >= 13; --c)
                                  t.removeChild(c, nullptr);
                          }) },
        { "a part of another type", edited(
                                        [](auto& t)
                                        {
                                            // Puts the stranger at the same index, so the number
                                            // of children stays right and the type alone can give
                                            // it away.
                                            t.removeChild(3, nullptr);
                                            t.addChild(juce::ValueTree("Prat"), 3, nullptr);
                                        }) },
        { "version 5 without store", edited([&](auto& t) { t.removeChild(child(t, "Sequencer"), nullptr); }) },
        { "store version 3", edited([&](auto& t) { child(t, "Sequencer").setProperty("version", 3, nullptr); }) },
        { "store without data", edited([&](auto& t) { child(t, "Sequencer").removeProperty("data", nullptr); }) },
        { "store fails its checksum", edited(
                                          [&](auto& t)
                                          {
                                              // Works on a copy of the stored block and puts it
                                              // back. One flipped bit leaves size and version as
                                              // they were, so the content itself has to be
                                              // checked.
                                              juce::MemoryBlock data = *child(t, "Sequencer")["data"].getBinaryData();
                                              static_cast<char*>(data.getData())[100000] ^= 0x10;
                                              child(t, "Sequencer").setProperty("data", data, nullptr);
                                          }) },
        { "store labelled legacy", edited([&](auto& t) { child(t, "Sequencer").setProperty("version", 1, nullptr); }) },
        { "pattern mute above 0x3fff",
          edited([&](auto& t) { child(t, "PatternMutes").setProperty("p3", 16384, nullptr); }) },
        { "negative pattern mute", edited([&](auto& t) { child(t, "PatternMutes").setProperty("p9", -1, nullptr); }) },
        { "effect state of 16 children", edited([&](auto& t) { child(t, "EffectState").removeChild(16, nullptr); }) },
        { "effect state version 2",
          edited([&](auto& t) { child(t, "EffectState").setProperty("version", 2, nullptr); }) },
        { "effect and route swapped", edited(
                                          [&](auto& t)
                                          {
                                              // Children 0 to 2 are the effect slots and 3 to 16
                                              // the routes of the fourteen parts. The move swaps
                                              // the last effect with the first route and keeps the
                                              // count at 17.
                                              auto fx = child(t, "EffectState");
                                              fx.moveChild(2, 3, nullptr);
                                          }) },
        { "synth patch version 2",
          edited([](auto& t) { t.getChild(11).getChildWithName("SynthPatch").setProperty("version", 2, nullptr); }) },
        { "songs version 2", edited([&](auto& t) { child(t, "Songs").setProperty("version", 2, nullptr); }) },
        { "a song missing", edited([&](auto& t) { child(t, "Songs").removeChild(7, nullptr); }) },
        { "a song tempo above 300",
          edited([&](auto& t) { child(t, "Songs").getChild(2).setProperty("tempo", 300.5, nullptr); }) },
        { "a song name of broken UTF-8",
          kiv::test::withRawBytes(
              edited([&](auto& t) { child(t, "Songs").getChild(4).setProperty("name", "@@@", nullptr); }), "@@@",
              "\xf9\xf6G") },
        // Bytes that would make JUCE's reader ask for gigabytes or recurse
        // until the stack runs out.
        { "a billion children", raw({ 'K', 'I', 'V', 'S', 't', 'u', 'd', 'i', 'o', 0, 0, 4, 0, 0, 0, 0x40 }) },
        { "a two-gigabyte value", raw({ 'K', 0, 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 }) },
        { "an int of one byte", raw({ 'K', 0, 1, 1, 'v', 0, 1, 2, 1, 0 }) },
        { "an array value", raw({ 'K', 0, 1, 1, 'v', 0, 1, 3, 7, 0, 0, 0 }) },
    };

    KIVStudioProcessor p;
    makeDistinct(p);
    // Taken once and compared after each case on the same instance. A change let through by one
    // case therefore makes the later ones fail too; the first failure is the one to look at.
    const auto before = saveState(p);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restoreState(p, c.document);
        EXPECT_EQ(saveState(p), before);
    }

    // Deep nesting: each level is a one-letter tree holding one child.
    juce::MemoryBlock deep;
    for (int level = 0; level < 100000; ++level)
    {
        // Name "a" with its end byte, no properties, then a child count of one written as size 1
        // and value 1. That is 5 bytes a level, so half a megabyte holds 100000 levels.
        const char node[] = { 'a', 0, 0, 1, 1 };
        deep.append(node, sizeof(node));
    }
    // The scan has to refuse the bytes by itself, without recursing through all the levels; the
    // restore below then shows that the processor keeps its state.
    EXPECT_FALSE(kiv::state::isWellFormedValueTree(deep.getData(), deep.getSize(), 8));
    restoreState(p, deep);
    EXPECT_EQ(saveState(p), before);
}

// Counterpart of the refused mute 16384: 16383 is 0x3fff, fourteen set bits for fourteen parts,
// and must come back unchanged. A tempo of 300 is the top of its range and isn't altered either.
TEST(StateCorruption, LimitsThemselvesAreAccepted)
{
    KIVStudioProcessor p;
    restoreState(p, editedDocument(
                        [](juce::ValueTree& t)
                        {
                            t.getChildWithName("PatternMutes").setProperty("p3", 16383, nullptr);
                            t.setProperty("bpm", 300, nullptr);
                        }));
    EXPECT_EQ(Access::patternMute(p, 3), 16383);
    EXPECT_EQ(p.settings.bpm, 300);
}
