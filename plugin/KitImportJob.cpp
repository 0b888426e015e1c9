#include "plugin/KitImportJob.h"

namespace kiv::plugin
{
KitImportJob::KitImportJob(juce::Array<juce::File> sources, juce::File kitsRoot, juce::String kitName)
{
    thread = std::thread(
        [this, sources = std::move(sources), kitsRoot = std::move(kitsRoot), kitName = std::move(kitName)]
        {
            try
            {
                result = importKit(sources, kitsRoot, kitName, &cancelled);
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
