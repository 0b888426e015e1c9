// Loading the built plug-in bundles from disk through JUCE's own VST3 and LV2
// hosting, as a DAW does, and reading the instrument's state document out of
// what each host format saves.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>
#include <memory>
#include <ostream>

namespace kiv::test
{
enum class PluginFormat
{
    Vst3,
    Lv2
};

const char* nameOf(PluginFormat format);
inline std::ostream& operator<<(std::ostream& out, PluginFormat format) { return out << nameOf(format); }

// The identity the LV2 bundle declares; hosts store it in their projects.
inline constexpr const char* kLv2Uri = "urn:kiv-studio:instrument";

// The home the plug-in sees in these tests: a fresh folder per process, so
// that what this machine has installed never changes what they hear.
const std::filesystem::path& testHome();

struct HostedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

HostedPlugin loadBundle(PluginFormat format, double rate = 44100.0, int block = 512);

// The host's parameter for one of the instrument's parameter IDs, or null.
juce::AudioProcessorParameter* parameterWithId(PluginFormat format, juce::AudioProcessor& hosted, const juce::String& id);

// The instrument's own state document inside a host format's saved state
// (empty when there is none), and a host state with the document replaced.
juce::MemoryBlock documentIn(PluginFormat format, const juce::MemoryBlock& hostState);
juce::MemoryBlock withDocument(PluginFormat format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& document);
} // namespace kiv::test
