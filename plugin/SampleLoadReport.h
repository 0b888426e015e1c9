#pragma once

#include "drum/Bank.h"
#include "synth/PcmBank.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace kiv::plugin
{
// What became of the last load of a sample folder, in words for the editor.
// A load that finds no usable slot (or wave) publishes nothing: the bank that
// played before keeps playing, and `kept` says so.
struct SampleLoadReport
{
    std::uint64_t sequence = 0; // 0: no load has finished yet
    juce::String folder; // the folder asked for
    juce::String playingFolder; // the folder whose bank plays now
    int loaded = 0;
    int total = 0;
    bool kept = false;
    // Empty when everything loaded; else what happened, for a musician.
    juce::String message;
};

// The folder as the message names it: its parent's name and its own ("Kits/Foo").
juce::String shortFolderName(const juce::String& folder);

// The words for a finished drum or PCM load of `folder` (sequence and
// playingFolder are left to the caller).
SampleLoadReport describeDrumLoad(const juce::String& folder, const drum::Bank& bank);
SampleLoadReport describePcmLoad(const juce::String& folder, const synth::PcmBank& bank);
} // namespace kiv::plugin
