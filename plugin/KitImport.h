#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <vector>

namespace kiv::plugin
{
// What an import made of the chosen files.
struct KitImportResult
{
    bool ok = false; // a kit folder was written
    juce::File kitFolder;
    struct Slot
    {
        int slot = 0; // 1..207
        juce::String source; // file name
        juce::String name; // shown for the slot
    };
    std::vector<Slot> slots; // in slot order
    juce::StringArray skipped; // "file: reason", in name order
    juce::String message; // words for the editor
};

// Converts audio files into a new kit folder under `kitsRoot`, named after
// `kitName` (a number is added when that name is taken). Every file JUCE's
// basic formats read (WAV of any depth and channel count, AIFF, FLAC, Ogg)
// becomes a stereo 16-bit WAV at its own rate (mono doubled, more channels cut
// to the first two, deeper sources dithered); the slots are chosen by name
// (kit/SlotPlan.h) and the names file is written from the file names. `sources`
// are files, or folders whose audio files (subfolders included) are taken. The
// sources are only read. The folder appears whole or not at all. Runs on any
// thread but the audio thread; `cancel` stops it between files.
KitImportResult importKit(const juce::Array<juce::File>& sources, const juce::File& kitsRoot,
                          const juce::String& kitName, const std::atomic<bool>* cancel = nullptr);

// Files dropped on a drum part's key: a copy of the kit `basis` (its slot
// files and names, under `kitsRoot`, named after it) in which slot `slot`
// plays the first readable audio file instead. The basis is only read.
KitImportResult importIntoKit(const juce::File& basis, int slot, const juce::Array<juce::File>& sources,
                              const juce::File& kitsRoot, const std::atomic<bool>* cancel = nullptr);
} // namespace kiv::plugin
