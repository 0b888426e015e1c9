#pragma once

#include "plugin/KitImport.h"

#include <atomic>
#include <functional>
#include <thread>

namespace kiv::plugin
{
// One import on its own thread, so neither the message thread nor the audio
// thread waits for the decoding. The editor polls isDone on its timer;
// destroying the job cancels it and joins (between two files).
class KitImportJob
{
public:
    using Work = std::function<KitImportResult(const std::atomic<bool>* cancel)>;
    explicit KitImportJob(Work work);
    ~KitImportJob();
    KitImportJob(const KitImportJob&) = delete;
    KitImportJob& operator=(const KitImportJob&) = delete;

    bool isDone() const { return done.load(); }
    // Blocks until the import ends; then the result.
    KitImportResult wait();

private:
    std::atomic<bool> cancelled { false };
    std::atomic<bool> done { false };
    KitImportResult result;
    std::thread thread;
};
} // namespace kiv::plugin
