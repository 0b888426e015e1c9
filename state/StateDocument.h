#pragma once

#include "core/Settings.h"
#include "seq/Store.h"
#include "song/Bank.h"
#include "synth/Patch.h"
#include "synth/PartState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kiv::state
{
constexpr int kDocumentVersion = 5;

using StepGrid = std::array<std::array<bool, core::kGridSteps>, core::kParts>;
using PatternMutes = std::array<std::uint16_t, seq::kPatterns>;

// What the processor hands over to be saved, captured under its locks.
struct SavedState
{
    const core::Settings* settings = nullptr;
    std::array<synth::PartState, core::kSynthParts> synthParts {};
    StepGrid grid {};
    PatternMutes patternMutes {};
    juce::ValueTree songs; // the "Songs" tree
    std::vector<std::uint8_t> sequencer; // the "KIVSEQ01" block
    juce::String folder;
    juce::String synthPcmFolder;
    int editorZoom = 0; // the editor's zoom in percent; 0: none chosen (not written)
};

// A document read and checked completely, ready to be applied; nothing of the
// running instrument has changed while it was built.
struct RestoredState
{
    std::unique_ptr<core::Settings> settings; // root and part settings; effects only with hasEffectState
    bool hasEffectState = false;
    std::array<synth::Patch, core::kSynthParts> patches {};
    std::array<bool, core::kSynthParts> patchSaved {}; // the part's own patch was in the document
    StepGrid grid {};
    std::unique_ptr<seq::Store> store; // decoded, or rebuilt from the step grid of an old document
    PatternMutes patternMutes {};
    std::unique_ptr<song::Bank> songs; // null when the document holds none
    juce::String folder;
    juce::String synthPcmFolder;
    int editorZoom = 0; // one of the editor's zoom levels, or 0 when none was stored
};

// The editor's zoom levels in percent; a stored zoom is one of them.
bool isEditorZoom(int percent);

// The document as the host stores it: a "KIVStudio" value tree in JUCE's
// binary format.
juce::ValueTree buildStateDocument(const SavedState& state);
void writeStateDocument(const SavedState& state, juce::MemoryBlock& out);

// Reads and checks a whole document of version 1 to 5. False, with `out` of no
// use, when any check fails; never throws, even when memory runs out.
bool readStateDocument(const void* data, int size, RestoredState& out);
} // namespace kiv::state
