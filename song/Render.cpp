/*
 * Renders a song offline to WAV files: a mix and, with stems on, one further file per stem.
 * renderWavs checks its input, fixes one frame count for the whole export and starts workers that
 * draw file indices from an atomic counter. For each index, Job::renderFile makes an engine and
 * pulls blocks from it into that file's writer, noting the last audible frame. The workers share
 * one Job but touch only their own file's slots, apart from the atomics and the locked engine
 * setup. Once they have joined, renderWavs reads the outcomes in file order, settles the final
 * length and commits the writers.
 */
#include "song/Render.h"

#include "song/Duration.h"
#include "song/WavFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace kiv::song
{
namespace
{
constexpr int kStemCount = 14;

bool validOptions(const RenderOptions& o)
{
    // A negative tail passes here; renderWavs rejects it only when song and tail together come to
    // zero or less.
    return o.sampleRate >= 8000 && o.sampleRate <= 192000
           && (o.bitsPerSample == 16 || o.bitsPerSample == 24 || o.bitsPerSample == 32) && o.blockSize >= 1
           && o.blockSize <= 65536 && std::isfinite(o.tailSeconds) && std::isfinite(o.silenceDb)
           && std::isfinite(o.silenceHoldSeconds) && o.silenceHoldSeconds >= 0.0;
}

// A default outcome, not ok and without a message, marks a file that no worker started.
struct FileOutcome
{
    bool ok = false;
    std::string message;
};

// The references point into renderWavs and its caller, so a job must not outlive that call. It is
// brace-initialised by position, so the order of the members up to `frames` matters.
struct Job
{
    const Song& song;
    const Timeline& timeline;
    std::filesystem::path folder;
    const RenderOptions& options;
    const RenderEngineFactory& factory;
    const RenderControl& control;
    std::int64_t frames = 0;
    float silence = 0.0f; // linear level below which a sample counts as silent
    std::vector<WavFileWriter> writers {};
    std::vector<std::int64_t> lastSound {}; // per file: last frame above the silence level, -1 none
    std::mutex prepareMutex {};
    std::atomic<bool> failed { false };

    // Polled before each file and each block, so one failed file soon ends the others too.
    bool stopped() const { return failed.load() || (control.cancel != nullptr && control.cancel->load()); }

    FileOutcome renderFile(int index)
    {
        const std::string name = renderFileName(index);
        std::unique_ptr<RenderEngine> engine;
        {
            // Making a whole instrument is the one step that touches shared
            // objects; the rendering itself runs without any lock.
            const std::lock_guard<std::mutex> lock(prepareMutex);
            engine = factory();
            // File 0, the mix, is passed as -1, and files 1 to 14 as 0 to 13.
            if (engine == nullptr
                || ! engine->prepare(song, timeline, index - 1, options.sampleRate, options.blockSize))
                return { false, "Engine could not prepare" };
        }

        auto& writer = writers[static_cast<std::size_t>(index)];
        auto& loud = lastSound[static_cast<std::size_t>(index)];
        // Opened for the full frame count; the length that is kept is given later, at commit.
        if (! writer.open(folder / name, options.sampleRate, options.bitsPerSample, static_cast<std::uint64_t>(frames)))
            return { false, "Cannot write WAV header: " + name };

        std::vector<float> left(static_cast<std::size_t>(options.blockSize));
        std::vector<float> right(static_cast<std::size_t>(options.blockSize));
        for (std::int64_t at = 0; at < frames;)
        {
            if (stopped())
                return { false, kRenderCancelledMessage };
            // The last block may be shorter: 1000 frames in blocks of 512 give 512 and then 488.
            const int n = static_cast<int>(std::min<std::int64_t>(options.blockSize, frames - at));
            // Cleared for each block, so samples the engine leaves untouched are silent instead of
            // repeating the previous block.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            engine->render(left.data(), right.data(), n, at);
            if (! writer.write(left.data(), right.data(), n))
                return { false, "WAV write failed: " + name };
            // Searched backwards, so the first hit is the block's last audible frame. A silent
            // block leaves the earlier value standing, and a sample exactly at the level counts as
            // silent.
            for (int i = n - 1; i >= 0; --i)
                if (std::abs(left[static_cast<std::size_t>(i)]) > silence
                    || std::abs(right[static_cast<std::size_t>(i)]) > silence)
                {
                    loud = at + i;
                    break;
                }
            at += n;
            if (control.framesDone != nullptr)
                control.framesDone->fetch_add(n);
        }
        // Files replace earlier ones only once all are written (and a measured
        // tail has settled their length), so an export never leaves a mix of
        // old and new files behind.
        if (! writer.close())
            return { false, "WAV close failed: " + name };
        return { true, {} };
    }
};
} // namespace

std::string renderFileName(int index)
{
    if (index <= 0)
        return "mix.wav";
    const std::string number = std::to_string(index);
    return "part-" + std::string(number.size() < 2 ? "0" : "") + number + ".wav";
}

RenderResult renderWavs(const Song& songIn, const Timeline& timelineIn, const std::string& folder,
                        const RenderOptions& options, const RenderEngineFactory& factory, const RenderControl& control)
{
    RenderResult result;
    // The starts hold one entry more than the positions, the last being the end of the song.
    if (! factory || songIn.positions.empty() || timelineIn.starts.size() != songIn.positions.size() + 1)
    {
        result.message = "Song, timeline, or engine factory unavailable";
        return result;
    }
    if (! validOptions(options))
    {
        result.message = "Invalid render settings";
        return result;
    }

    try
    {
        // The workers read these copies, so later changes to the caller's song do not reach a
        // running render.
        const Song song = songIn;
        const Timeline timeline = timelineIn;
        const double length = durationSeconds(song, timeline).seconds + options.tailSeconds;
        if (! std::isfinite(length) || length <= 0.0)
        {
            result.message = "Invalid song duration";
            return result;
        }

        // In double first: a huge length must not overflow the integer frame count.
        const double bytesPerFrame = 2.0 * options.bitsPerSample / 8.0;
        const auto limit = options.bitsPerSample == 32 ? kMaxFloatDataBytes : kMaxPcmDataBytes;
        // Rounded up, so a started frame counts whole: 48000.48 becomes 48001.
        const double framesExact = std::ceil(length * options.sampleRate);
        if (! (framesExact * bytesPerFrame <= static_cast<double>(limit)) || framesExact < 1.0)
        {
            result.message = "WAV exceeds 4 GB RIFF limit";
            return result;
        }
        const auto frames = static_cast<std::int64_t>(framesExact);

        std::error_code error;
        const std::filesystem::path dir(folder);
        std::filesystem::create_directories(dir, error);
        if (error || ! std::filesystem::is_directory(dir))
        {
            result.message =
                "Cannot create output directory: " + (error ? error.message() : std::string("not a directory"));
            return result;
        }

        const int fileCount = options.stems ? 1 + kStemCount : 1;
        // The total covers all files, because every worker adds its blocks to the same progress
        // counter.
        if (control.framesTotal != nullptr)
            control.framesTotal->store(frames * fileCount);

        const double songSeconds = durationSeconds(song, timeline).seconds;
        Job job { song, timeline, dir, options, factory, control, frames };
        // Decibels to linear amplitude: -60 dB gives 0.001.
        job.silence = static_cast<float>(std::pow(10.0, options.silenceDb / 20.0));
        // These vectors get their full size before any thread starts, since workers hold
        // references into them that a reallocation would break.
        job.writers = std::vector<WavFileWriter>(static_cast<std::size_t>(fileCount));
        job.lastSound.assign(static_cast<std::size_t>(fileCount), -1);
        std::vector<FileOutcome> outcomes(static_cast<std::size_t>(fileCount));
        std::atomic<int> nextFile { 0 };
        const auto worker = [&]
        {
            for (;;)
            {
                const int index = nextFile.fetch_add(1);
                if (index >= fileCount || job.stopped())
                    return;
                auto& outcome = outcomes[static_cast<std::size_t>(index)];
                // An exception leaving a thread function would terminate the process, so it
                // becomes this file's outcome instead.
                try
                {
                    outcome = job.renderFile(index);
                }
                catch (const std::exception&)
                {
                    outcome = { false, "Engine could not prepare" };
                }
                if (! outcome.ok)
                    job.failed = true;
            }
        };

        const int jobs = std::clamp(control.jobs, 1, fileCount);
        std::vector<std::thread> threads;
        // Counts from 1 because the calling thread works as well: four jobs start three threads.
        for (int j = 1; j < jobs; ++j)
            threads.emplace_back(worker);
        worker();
        for (auto& t : threads)
            t.join();

        // Reported in file order, so the outcome does not depend on the number of jobs.
        result.frames = frames;
        for (const auto& outcome : outcomes)
        {
            if (outcome.ok)
            {
                ++result.files;
                continue;
            }
            // Cancelled files are passed over, so the error that stopped the export is reported
            // and not the cancellations it caused.
            if (! outcome.message.empty() && outcome.message != kRenderCancelledMessage)
            {
                result.message = outcome.message;
                return result;
            }
        }
        if (result.files < fileCount)
        {
            result.message = kRenderCancelledMessage;
            return result;
        }

        // The latest sound in any file decides, which keeps all files the same length.
        const auto last = *std::max_element(job.lastSound.begin(), job.lastSound.end());
        const auto hold = static_cast<std::int64_t>(std::ceil(options.silenceHoldSeconds * options.sampleRate));
        // True when sound reaches into the final hold period: with 1000 frames and a hold of 100,
        // a last sound at frame 900 counts and one at 899 does not.
        result.soundAtEnd = last >= 0 && last + 1 > frames - hold;
        if (options.measuredTail)
        {
            const auto songEnd =
                std::min(frames, static_cast<std::int64_t>(std::ceil(songSeconds * options.sampleRate)));
            // Never cuts into the song itself, even if it ends silently. With the song ending at
            // 48000, a last sound at 59999 and a hold of 4800, the result is 64800, or `frames` if
            // that is less.
            result.frames = std::clamp(std::max(songEnd, last + 1) + hold, std::int64_t { 1 }, frames);
        }
        for (int i = 0; i < fileCount; ++i)
            if (! job.writers[static_cast<std::size_t>(i)].commit(static_cast<std::uint64_t>(result.frames)))
            {
                // Files before this one are already committed, so their number is what gets
                // reported.
                result.files = i;
                result.message = "WAV close failed: " + renderFileName(i);
                return result;
            }
        result.ok = true;
        result.message = "Rendered";
        return result;
    }
    catch (const std::exception&)
    {
        result.message = "Engine could not prepare";
        return result;
    }
}
} // namespace kiv::song
