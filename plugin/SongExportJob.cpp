/*
 * Runs one renderCapturedSong call on a thread the job owns, while other threads follow it through
 * atomics. The settings' cancel flag and counters are pointed at the job's members, so the thread
 * is joined before they go.
 */
#include "plugin/SongExportJob.h"

#include <algorithm>

namespace kiv::plugin
{
SongExportJob::SongExportJob(ExportCapture capture, const juce::File& folder, ExportSettings settings)
{
    settings.jobs = settings.jobs > 0 ? settings.jobs : defaultJobs();
    settings.cancel = &cancelled;
    settings.framesDone = &framesDone;
    settings.framesTotal = &framesTotal;
    thread = std::thread(
        [this, capture = std::move(capture), folder, settings]
        {
            // The result is stored before done is set, so whoever sees done can read it.
            result = renderCapturedSong(capture, folder, settings);
            done = true;
        });
}

SongExportJob::~SongExportJob()
{
    cancel();
    if (thread.joinable())
        thread.join();
}

double SongExportJob::progress() const
{
    const auto total = framesTotal.load();
    if (done.load())
        return 1.0;
    return total > 0 ? std::clamp(static_cast<double>(framesDone.load()) / static_cast<double>(total), 0.0, 1.0) : 0.0;
}

song::RenderResult SongExportJob::wait()
{
    if (thread.joinable())
        thread.join();
    return result;
}

// hardware_concurrency may return 0 when the count is unknown.
int SongExportJob::defaultJobs() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }
} // namespace kiv::plugin
