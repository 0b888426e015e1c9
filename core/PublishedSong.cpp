/*
 * Takes each song slot in turn, lays out its timeline afresh, then either shares the previous
 * snapshot's entry or fills a newly numbered one.
 */
#include "core/PublishedSong.h"

#include "song/AutomationPlan.h"
#include "song/Timeline.h"

namespace kiv::core
{
std::shared_ptr<const PublishedSong> buildPublishedSong(const song::Bank& bank, const song::Catalogue& catalogue,
                                                        const PublishedSong* previous, std::uint64_t& counter)
{
    auto snapshot = std::make_shared<PublishedSong>();
    snapshot->catalog = catalogue;
    // A selection past the end is capped: with 64 songs, 70 is stored as 63.
    snapshot->selectedSong = static_cast<std::uint8_t>(std::min<int>(bank.selected, song::kSongs - 1));

    for (int i = 0; i < song::kSongs; ++i)
    {
        const song::Song& source = i == bank.selected ? bank.edit : bank.songs[static_cast<std::size_t>(i)];
        const PublishedSongEntry* before =
            previous != nullptr ? previous->entries[static_cast<std::size_t>(i)].get() : nullptr;

        // Built even for an unedited song, since a changed catalogue alone can alter the timeline
        // and so rule out sharing.
        song::Timeline timeline = song::buildTimeline(source, catalogue);
        if (before != nullptr && before->entry.song == source && before->entry.timeline == timeline)
        {
            snapshot->entries[static_cast<std::size_t>(i)] = previous->entries[static_cast<std::size_t>(i)];
            continue;
        }

        auto fresh = std::make_shared<PublishedSongEntry>();
        fresh->generation = ++counter;
        // With the counter at 9 and the old layout 5, a tempo edit gives generation 10, layout 5;
        // a changed event gives 10 for both.
        const bool sameLayout = before != nullptr && before->entry.song.positions == source.positions
                                && before->entry.song.events == source.events;
        fresh->layout = sameLayout ? before->layout : fresh->generation;
        fresh->entry.song = source;
        // The plan reads the timeline, so it must come before the move below empties it.
        fresh->entry.plan = song::buildAutomationPlan(source, timeline);
        fresh->entry.timeline = std::move(timeline);
        snapshot->entries[static_cast<std::size_t>(i)] = std::move(fresh);
    }
    return snapshot;
}
} // namespace kiv::core
