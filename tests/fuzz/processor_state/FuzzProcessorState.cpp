// Restores state documents into a running processor and saves it again. A
// document the reader refuses must leave the saved bytes exactly as they were;
// one it accepts must save a document that restores to the same bytes again.
// The input is raw document bytes or an edit script (see
// fuzz/state/DocumentInput.h); it shares the state document target's corpus.
#include "plugin/KIVStudioProcessor.h"
#include "state/StateDocument.h"

#include "fuzz/state/BankChecks.h"
#include "fuzz/state/DocumentInput.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace
{
using namespace kiv;
using fuzz::require;

juce::MemoryBlock save(KIVStudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

void restore(KIVStudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// The processor holds the busy sample document's state before every input.
struct Rig
{
    const juce::ScopedJuceInitialiser_GUI juce;
    KIVStudioProcessor processor;
    juce::MemoryBlock reference;

    Rig()
    {
        restore(processor, fuzz::bytesOf(fuzz::sampleDocument(fuzz::DocumentKind::Current)));
        reference = save(processor);
        restore(processor, reference);
        require(reference.getSize() > 0 && save(processor) == reference);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    const auto document = fuzz::documentFrom(data, size);
    bool accepted = false;
    {
        state::RestoredState probe;
        accepted = state::readStateDocument(document.getData(), static_cast<int>(document.getSize()), probe);
    }
    restore(rig.processor, document);
    const auto saved = save(rig.processor);
    if (! accepted)
    {
        require(saved == rig.reference);
        return 0;
    }
    restore(rig.processor, saved);
    require(save(rig.processor) == saved);
    restore(rig.processor, rig.reference);
    return 0;
}
