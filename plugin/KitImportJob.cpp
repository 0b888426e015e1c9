/*
 * Runs one import on a worker thread and hands over its result, which the worker writes before
 * setting `done`, so a caller that sees `done` can read it.
 */
#include "plugin/KitImportJob.h"

namespace kiv::plugin
{
KitImportJob::KitImportJob(Work work)
{
    thread = std::thread(
        [this, work = std::move(work)]
        {
            // An exception leaving a thread function would terminate the program.
            try
            {
                result = work(&cancelled);
            }
            catch (const std::exception&)
            {
                result = {};
                result.message = "The import ran out of memory; nothing was imported.";
            }
            done = true;
        });
}

KitImportJob::~KitImportJob()
{
    cancelled = true;
    if (thread.joinable())
        thread.join();
}

KitImportResult KitImportJob::wait()
{
    if (thread.joinable())
        thread.join();
    return result;
}
} // namespace kiv::plugin
