#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kiv::core
{
// A read-only copy handed from the message thread (or a worker) to the audio
// thread. The audio thread loads one node per block and keeps using it until
// the block ends; replaced nodes are retired and freed only while no block
// runs. Each publication gets a new generation number, so the audio thread
// recognises a new copy even when it lands at the address of a freed one.
template <typename T>
class Published
{
public:
    struct Node
    {
        std::uint64_t generation = 0;
        const T* value = nullptr; // what the audio thread reads
        std::shared_ptr<const T> owner; // never touched by the audio thread
    };

    Published() = default;
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    // Audio thread: the node to use for this block (never null once something
    // was published).
    const Node* acquire() const { return current.load(); }

    // Publishing side; the caller serialises publications with its own lock.
    // Everything that can throw happens before the swap, so a failure leaves
    // the published copy as it was.
    void publish(std::shared_ptr<const T> value, const std::atomic<int>& activeBlocks)
    {
        auto node = std::make_unique<Node>();
        node->generation = ++lastGeneration;
        node->value = value.get();
        node->owner = std::move(value);
        retired.reserve(retired.size() + 1);

        if (owned != nullptr)
            retired.push_back(std::move(owned));
        owned = std::move(node);
        current.store(owned.get());
        freeRetiredIfQuiet(activeBlocks);
    }

    // Frees replaced copies when no audio block can still hold one. The
    // pointer swap in publish() comes before this check (both sequentially
    // consistent), and a block counts itself before it loads the pointer.
    void freeRetiredIfQuiet(const std::atomic<int>& activeBlocks)
    {
        if (! retired.empty() && activeBlocks.load() == 0)
            retired.clear();
    }

    // The owning pointer of the published copy, for other owners (e.g. an
    // offline export sharing a bank). Publishing side only.
    std::shared_ptr<const T> shared() const { return owned != nullptr ? owned->owner : nullptr; }

    std::size_t retiredCount() const { return retired.size(); }

private:
    std::atomic<const Node*> current { nullptr };
    std::unique_ptr<Node> owned;
    std::vector<std::unique_ptr<Node>> retired;
    std::uint64_t lastGeneration = 0;
};
} // namespace kiv::core
