#pragma once

#include "song/Song.h"
#include "song/Timeline.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kiv::song
{
struct RenderOptions
{
    int sampleRate = 44100; // 8000..192000
    int bitsPerSample = 24; // 16 or 24 integer PCM, 32 IEEE float
    int blockSize = 512; // 1..65536 frames per engine call
    bool stems = false; // also write the fourteen part files
    double tailSeconds = 0.0; // rendered after the song's end
    // A measured tail: the tail above is rendered, then every file ends once
    // the output of all of them has stayed below `silenceDb` for
    // `silenceHoldSeconds` past the song's end (one length for all files).
    bool measuredTail = false;
    double silenceDb = -90.0;
    double silenceHoldSeconds = 0.25;
};

struct RenderResult
{
    bool ok = false;
    std::string message;
    std::int64_t frames = 0; // per file
    int files = 0; // files completed
    // Some file was above the silence level within the hold time before the
    // end of the rendered tail: the tail may have cut sound off.
    bool soundAtEnd = false;
};

// Renders one file: the mix (part -1) or one part alone (0..13).
class RenderEngine
{
public:
    virtual ~RenderEngine() = default;
    virtual bool prepare(const Song& song, const Timeline& timeline, int part, int sampleRate, int blockSize) = 0;
    // Fills both buffers with the next frames.
    virtual void render(float* left, float* right, int frames, std::int64_t startFrame) = 0;
};

// Makes a new engine for each file; may be called from several workers at once.
using RenderEngineFactory = std::function<std::unique_ptr<RenderEngine>()>;

// How a render runs, beside what it writes: the number of files rendered at
// once, a cancel flag checked before every block, and a counter of frames
// rendered over all files (progress = frames done / (frames × files)).
struct RenderControl
{
    int jobs = 1;
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<std::int64_t>* framesDone = nullptr;
    // Set once the frame count is known (before any file is written).
    std::atomic<std::int64_t>* framesTotal = nullptr;
};

inline constexpr const char* kRenderCancelledMessage = "Export cancelled";

// Writes "mix.wav" and, with stems, "part-01.wav" … "part-14.wav" into
// `folder`. Files are written under temporary names and replace earlier files
// only when all of them are complete: a failed or cancelled render changes no
// file. With several jobs the files render in parallel and the
// result (bytes and message) is the same as with one.
RenderResult renderWavs(const Song& song, const Timeline& timeline, const std::string& folder,
                        const RenderOptions& options, const RenderEngineFactory& factory,
                        const RenderControl& control = {});

// The file name of output index 0 (mix) .. 14 (part 14).
std::string renderFileName(int index);
} // namespace kiv::song
