/*
 * Supplies the two process-wide bank caches and the folder stamps that tell them whether a decoded
 * bank can be reused. BankCache::load stamps the folder before decoding and again afterwards, and
 * shares the bank when both stamps agree. A listing that fails part way or grows too large gives
 * an empty, incomplete stamp, which makes load decode without caching.
 */
#include "plugin/BankCache.h"

#include <algorithm>

namespace kiv::plugin
{
namespace
{
template <typename Iterator>
bool stampEntries(Iterator it, const std::filesystem::path& folder, std::size_t maxEntries, FolderStamp& stamp)
{
    std::error_code error;
    for (const Iterator end; it != end; it.increment(error))
    {
        // Exactly maxEntries entries still pass; one more gives up.
        if (error || stamp.entries.size() >= maxEntries)
            return false;
        FolderStamp::Entry entry;
        entry.name = it->path().lexically_relative(folder).generic_string();
        // Kind, size and time follow links, as the loaders' reads do.
        const auto status = it->status(error);
        if (error)
            return false;
        entry.kind = static_cast<int>(status.type());
        // Folders and other kinds keep size and time 0, so they are compared by name and kind.
        if (std::filesystem::is_regular_file(status))
        {
            entry.size = it->file_size(error);
            if (error)
                return false;
            entry.modified = static_cast<std::int64_t>(it->last_write_time(error).time_since_epoch().count());
            if (error)
                return false;
        }
        stamp.entries.push_back(std::move(entry));
    }
    // A failed increment can end the loop by itself, so its error is tested once more here.
    return ! error;
}

std::shared_ptr<const drum::Bank> decodeDrumFolder(const std::filesystem::path& folder)
{
    auto bank = std::make_shared<drum::Bank>();
    bank->loadFolder(folder);
    return bank;
}

std::shared_ptr<const synth::PcmBank> decodePcmFolder(const std::filesystem::path& folder)
{
    return synth::PcmBank::loadFolder(folder).bank;
}
} // namespace

FolderStamp stampFolder(const std::filesystem::path& folder, bool recursive, std::size_t maxEntries)
{
    FolderStamp stamp;
    std::error_code error;
    bool listed = false;
    if (recursive)
    {
        std::filesystem::recursive_directory_iterator it(folder, error);
        listed = ! error && stampEntries(std::move(it), folder, maxEntries, stamp);
    }
    else
    {
        std::filesystem::directory_iterator it(folder, error);
        listed = ! error && stampEntries(std::move(it), folder, maxEntries, stamp);
    }
    if (! listed)
        return {};
    // Directory order is unspecified; without sorting, two listings of an unchanged folder could
    // differ.
    std::sort(stamp.entries.begin(), stamp.entries.end(),
              [](const FolderStamp::Entry& a, const FolderStamp::Entry& b) { return a.name < b.name; });
    stamp.complete = true;
    return stamp;
}

BankCache<drum::Bank>& drumBankCache()
{
    // Drum slots are read from the folder itself, never from subfolders.
    static BankCache<drum::Bank> cache(&decodeDrumFolder, false);
    return cache;
}

BankCache<synth::PcmBank>& pcmBankCache()
{
    // Created at the first call, which the language makes thread-safe, and then shared by later
    // callers.
    static BankCache<synth::PcmBank> cache(&decodePcmFolder, true);
    return cache;
}
} // namespace kiv::plugin
