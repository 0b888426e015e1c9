#pragma once

#include "dsp/EffectSettings.h"
#include "song/Render.h"
#include "song/Song.h"
#include "song/Timeline.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kiv::plugin
{
// What an export takes from the live instrument, all on the message thread,
// before its own thread starts: afterwards it never touches the live processor.
struct ExportCapture
{
    std::shared_ptr<const juce::MemoryBlock> state; // getStateInformation's bytes
    song::Song song; // the edit song
    song::Timeline timeline;
    juce::String drumFolder;
    juce::String pcmFolder;
    std::array<dsp::EffectSettings, 3> effects {};
    bool chain12 = false;
    bool chain23 = false;
    int currentPattern = 0; // the pattern the instrument had selected
};

struct ExportSettings
{
    bool stems = false;
    double tailSeconds = 0.0; // 0: automatic
    int sampleRate = 44100;
    int bitsPerSample = 24;
    int jobs = 1; // files rendered at once
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<std::int64_t>* framesDone = nullptr;
    std::atomic<std::int64_t>* framesTotal = nullptr;
};

inline constexpr int kExportBlockSize = 512;
inline constexpr double kMaxExportTailSeconds = 120.0;

// Reloads both sample folders, works out the tail and renders every file with
// a private offline processor restored from the captured state. Any thread.
song::RenderResult renderCapturedSong(const ExportCapture& capture, const juce::File& folder,
                                      const ExportSettings& settings);

// The captured state as a capture of its own: what kiv-render reads from a
// saved state file. False when the bytes are not a state this instrument
// restores.
bool captureFromState(const void* data, std::size_t size, int song, ExportCapture& capture);
} // namespace kiv::plugin
