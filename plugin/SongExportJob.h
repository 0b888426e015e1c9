#pragma once

#include "plugin/ExportCapture.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace kiv::plugin
{
// One export on its own thread, started from a capture taken on the message
// thread. The editor polls progress and done on its timer; destroying the job
// (the editor closing) cancels it, and the workers stop within a block.
class SongExportJob
{
public:
    // Files render on up to `jobs` workers (0: one per core).
    SongExportJob(ExportCapture capture, const juce::File& folder, ExportSettings settings);
    ~SongExportJob();
    SongExportJob(const SongExportJob&) = delete;
    SongExportJob& operator=(const SongExportJob&) = delete;

    // 0..1 over all files of the export.
    double progress() const;
    bool isDone() const { return done.load(); }
    void cancel() { cancelled = true; }
    // Blocks until the export ends; then the result.
    song::RenderResult wait();

    static int defaultJobs();

private:
    std::atomic<bool> cancelled { false };
    std::atomic<bool> done { false };
    std::atomic<std::int64_t> framesDone { 0 };
    std::atomic<std::int64_t> framesTotal { 0 };
    song::RenderResult result;
    std::thread thread;
};
} // namespace kiv::plugin
