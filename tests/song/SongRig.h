#pragma once

#include "seq/Pattern.h"
#include "seq/Store.h"
#include "song/AutomationPlan.h"
#include "song/Catalogue.h"
#include "song/Playback.h"
#include "song/Song.h"
#include "song/Timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kiv::song::test
{

constexpr double kRate = 48000.0; // at 120 bpm a quarter is 24000 samples

// Collects the song player's outputs in order.
struct OutputLog
{
    std::vector<Playback::Output> outputs;

    static void record(void* context, const Playback::Output& output)
    {
        static_cast<OutputLog*>(context)->outputs.push_back(output);
    }

    std::vector<Playback::Output> ofKind(std::uint8_t kind) const
    {
        std::vector<Playback::Output> out;
        for (const auto& o : outputs)
            if (o.kind == kind)
                out.push_back(o);
        return out;
    }

    // Pattern triggers of a part.
    std::vector<Playback::Output> triggers(int part) const
    {
        std::vector<Playback::Output> out;
        for (const auto& o : outputs)
            if (o.kind == Playback::kPatternEvent && o.patternEvent.type == seq::EventType::Trigger
                && o.patternEvent.part == part)
                out.push_back(o);
        return out;
    }

    static std::vector<int> offsets(const std::vector<Playback::Output>& list)
    {
        std::vector<int> out;
        for (const auto& o : list)
            out.push_back(o.offset);
        return out;
    }
};

// A store, a song over it and a player, driven one sample per call as the
// audio block does, with every output stamped with its sample since the start.
class SongRig : public ::testing::Test
{
protected:
    std::unique_ptr<seq::Store> store = std::make_unique<seq::Store>();
    Song song;
    Catalogue catalogue {};
    Timeline timeline;
    AutomationPlan plan;
    Playback player;
    OutputLog log;
    int clock = 0;

    // Commits an edit into stored pattern p, leaving pattern 0 selected.
    template <typename Edit>
    void writePattern(int p, Edit&& change)
    {
        ASSERT_TRUE(store->select(p));
        change(store->editPattern());
        ASSERT_TRUE(store->write(p));
        ASSERT_TRUE(store->select(0));
    }

    void addPosition(int pattern, int noteOffset = 0)
    {
        song.positions.push_back({ std::uint16_t(pattern), std::int8_t(noteOffset) });
    }

    void addEvent(int position, double beat, EventType type, int part, int parameter, float value)
    {
        ASSERT_TRUE(
            song.addEvent({ beat, std::uint16_t(position), type, std::int16_t(part), std::int16_t(parameter), value }));
    }

    // Publishes the song as the processor does: catalogue (its mutes filled
    // by the caller beforehand through `mutesOf`), timeline and plan.
    void prepare(const std::array<std::uint16_t, seq::kPatterns>& mutesOf = {})
    {
        catalogue = catalogFromStore(*store);
        for (std::size_t p = 0; p < catalogue.size(); ++p)
            catalogue[p].mutes = mutesOf[p];
        timeline = buildTimeline(song, catalogue);
        plan = buildAutomationPlan(song, timeline);
        player.plan = &plan;
        player.catalogue = &catalogue;
    }

    void startAt(std::size_t position)
    {
        player.start(song, *store, position);
        log = {};
        clock = 0;
    }

    void run(int samples, double tempoOverride = 0.0)
    {
        for (int i = 0; i < samples; ++i)
            player.renderAtOffset(song, *store, 1, clock + i, kRate, tempoOverride, &OutputLog::record, &log);
        clock += samples;
    }
};

} // namespace kiv::song::test
