// Store copies that share their patterns, published while the master keeps
// being edited: a reader never sees a published pattern change under it.
#include <gtest/gtest.h>

#include "core/Published.h"
#include "seq/CloneStore.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
using kiv::seq::Pattern;
using kiv::seq::Store;

int triggers(const Pattern& p)
{
    int n = 0;
    for (const auto& part : p.steps)
        for (const auto& step : part)
            n += step.trigger;
    return n;
}
} // namespace

TEST(SharedStore, AReaderNeverSeesAPublishedPatternChange)
{
    std::atomic<int> activeBlocks { 0 };
    std::mutex lock; // the store lock
    Store master;
    kiv::core::Published<Store> published;
    published.publish(kiv::seq::cloneStore(master), activeBlocks);

    // Every edit keeps a pattern's tempo at 60 plus its number of triggers, so
    // a pattern written while a reader holds it shows as a broken pair.
    std::atomic<bool> done { false };
    std::thread editor(
        [&]
        {
            for (int i = 0; i < 3000; ++i)
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (i % 50 == 49)
                {
                    master.write(master.current());
                    master.select((i / 50) % 4);
                }
                Pattern& edit = master.editPattern();
                edit.setTrigger(i % 16, (i / 16) % 128,
                                edit.steps[std::size_t(i % 16)][std::size_t((i / 16) % 128)].trigger == 0);
                edit.tempo = 60.0 + triggers(edit);
                published.publish(kiv::seq::cloneStore(master), activeBlocks);
            }
            done = true;
        });

    int blocks = 0;
    int brokenBlocks = 0;
    while (! done.load() || blocks < 100)
    {
        activeBlocks.fetch_add(1);
        const Store& store = *published.acquire()->value;
        bool whole = true;
        for (int p = 0; p < 4; ++p)
        {
            const Pattern& pattern = store.patternForPlay(p);
            const double tempo = pattern.tempo;
            const int count = triggers(pattern);
            whole &= (tempo == 120.0 && count == 0) || tempo == 60.0 + count;
            whole &= pattern.tempo == tempo;
        }
        activeBlocks.fetch_sub(1); // from here on the copy may be freed
        brokenBlocks += whole ? 0 : 1;
        ++blocks;
    }
    editor.join();
    EXPECT_EQ(brokenBlocks, 0) << "of " << blocks << " blocks";
}
