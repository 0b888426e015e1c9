#pragma once

#include "drum/Bank.h"
#include "synth/PcmBank.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kiv::plugin
{
// What a sample folder looked like: each entry's name relative to the folder,
// its kind, size and modification time, in name order. Two equal stamps mean
// the loader would read the same bytes, so a decoded bank can be reused.
struct FolderStamp
{
    struct Entry
    {
        std::string name;
        int kind = 0;
        std::uintmax_t size = 0;
        std::int64_t modified = 0;

        bool operator==(const Entry&) const = default;
    };

    std::vector<Entry> entries;
    // False when the folder could not be listed in full (missing, unreadable,
    // or too large to be worth stamping); such a folder is never cached.
    bool complete = false;

    bool operator==(const FolderStamp&) const = default;
};

// Subfolders are walked when recursive is set (a PCM map may name files in
// them). Stops, incomplete, after maxEntries entries.
FolderStamp stampFolder(const std::filesystem::path& folder, bool recursive, std::size_t maxEntries = 20000);

// Decoded banks shared by every instance in the process that loads the same
// unchanged folder. The cache only holds weak references: a bank goes with its
// last user. Runs on the loading threads, never on the audio thread. When two
// threads ask for the same folder at once, the second waits for the first's
// decode instead of decoding it again.
template <typename Bank>
class BankCache
{
public:
    using Decode = std::shared_ptr<const Bank> (*)(const std::filesystem::path& folder);

    BankCache(Decode decodeFolder, bool walkSubfolders) : decode(decodeFolder), recursive(walkSubfolders) { }
    BankCache(const BankCache&) = delete;
    BankCache& operator=(const BankCache&) = delete;

    std::shared_ptr<const Bank> load(const std::filesystem::path& folder)
    {
        std::error_code error;
        const auto canonical = std::filesystem::canonical(folder, error);
        if (error)
            return decodeCounted(folder);
        const auto stamp = stampFolder(canonical, recursive);
        if (! stamp.complete)
            return decodeCounted(folder);

        const std::string key = canonical.string();
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            const auto found = entries.find(key);
            if (found == entries.end())
                break;
            if (found->second.loading)
            {
                settled.wait(lock);
                continue;
            }
            if (found->second.stamp == stamp)
                if (auto bank = found->second.bank.lock())
                    return bank;
            break;
        }
        auto& entry = entries[key];
        entry.stamp = stamp;
        entry.bank.reset();
        entry.loading = true;
        lock.unlock();

        std::shared_ptr<const Bank> bank;
        try
        {
            bank = decodeCounted(folder);
        }
        catch (...)
        {
            lock.lock();
            entries.erase(key);
            settled.notify_all();
            throw;
        }

        // A file that changed while it was read may have given a mixed bank:
        // that bank is used, but not offered to anyone else.
        const bool unchanged = stampFolder(canonical, recursive) == stamp;
        lock.lock();
        if (unchanged)
        {
            auto& done = entries[key];
            done.bank = bank;
            done.loading = false;
        }
        else
        {
            entries.erase(key);
        }
        dropExpiredLocked();
        settled.notify_all();
        return bank;
    }

    // Folders decoded so far (cache misses), for tests and benchmarks.
    std::uint64_t decodeCount() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return decodes;
    }

private:
    struct Entry
    {
        FolderStamp stamp;
        std::weak_ptr<const Bank> bank;
        bool loading = false;
    };

    std::shared_ptr<const Bank> decodeCounted(const std::filesystem::path& folder)
    {
        auto bank = decode(folder);
        const std::lock_guard<std::mutex> lock(mutex);
        ++decodes;
        return bank;
    }

    void dropExpiredLocked()
    {
        for (auto it = entries.begin(); it != entries.end();)
            it = (! it->second.loading && it->second.bank.expired()) ? entries.erase(it) : std::next(it);
    }

    const Decode decode;
    const bool recursive;
    mutable std::mutex mutex;
    std::condition_variable settled;
    std::map<std::string, Entry> entries;
    std::uint64_t decodes = 0;
};

// The process-wide caches the sample workers and song export load through.
BankCache<drum::Bank>& drumBankCache();
BankCache<synth::PcmBank>& pcmBankCache();
} // namespace kiv::plugin
