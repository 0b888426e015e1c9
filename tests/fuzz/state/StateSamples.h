#pragma once

// Valid saved state built in code, for the state fuzz targets to edit: a song
// bank with every field in use, and whole documents around it (current, old
// without a pattern store, and one holding a legacy store block).
#include "integration/LegacyBlockFixture.h"
#include "core/SettingTable.h"
#include "seq/StoreCodec.h"
#include "seq/StorePatterns.h"
#include "song/Bank.h"
#include "state/SongBankTree.h"
#include "state/StateDocument.h"
#include "synth/Parameter.h"

#include <cmath>
#include <string>

namespace kiv::fuzz
{
// Songs with names (one of them a full eight bytes with two-byte characters),
// tempos, flags, chains, positions up to the limit and events of every type.
inline song::Bank busyBank()
{
    song::Bank bank;
    for (int s = 0; s < song::kSongs; s += 9)
    {
        auto& song = bank.songs[static_cast<std::size_t>(s)];
        song.name = "Song " + std::to_string(s);
        song.tempo = 60.0 + s * 2.5;
        song.tempoLock = s % 2 == 0;
        song.muteHold = s % 3 == 0;
        // The tree keeps a chained song's number only while the chain is on.
        song.nextSongEnabled = s % 4 == 0;
        song.nextSong = static_cast<std::uint8_t>(song.nextSongEnabled ? (s + 1) % song::kSongs : 0);
        for (int i = 0; i < 1 + s % 5; ++i)
            song.positions.push_back(
                { static_cast<std::uint16_t>((s * 7 + i) % 256), static_cast<std::int8_t>((i * 5 + s) % 49 - 24) });
        for (int e = 0; e < 10; ++e)
            song.addEvent({ 0.25 * (e % 4), static_cast<std::uint16_t>(e % song.positions.size()),
                            song::EventType(e % song::kEventTypes), static_cast<std::int16_t>(e % 17 - 1),
                            static_cast<std::int16_t>(e * 3 - 5), 0.5f + static_cast<float>(e) });
    }
    bank.songs[1].name = "Gr\xc3\xbc\xc3\x9f"
                         "e!";
    bank.songs[63].positions.assign(song::kMaxPositions, { 255, 24 });
    bank.edit = bank.songs[18];
    bank.edit.tempo = 300.0;
    bank.selected = 18;
    bank.dirty = true;
    return bank;
}

// A bank unlike the busy one and a fresh one in every song, for telling that
// a refused tree left its target alone.
inline song::Bank otherBank()
{
    song::Bank bank;
    for (int s = 0; s < song::kSongs; ++s)
    {
        auto& song = bank.songs[static_cast<std::size_t>(s)];
        song.name = "Other";
        song.tempo = 99.0;
        song.positions = { { static_cast<std::uint16_t>(s), 1 } };
        song.addEvent({ 0.5, 0, song::EventType::Key, 3, 7, 1.0f });
    }
    bank.edit = bank.songs[40];
    bank.selected = 40;
    return bank;
}

// Every saved setting at a value of its own within its range.
inline void makeSettingsBusy(core::Settings& s)
{
    int k = 0;
    for (const auto* d : core::settingTable())
    {
        if (d->group == core::SettingGroup::Working)
            continue;
        for (int i = 0; i < d->copies(); ++i, ++k)
        {
            const double share = ((k * 7) % 11) / 10.0;
            const double v = d->min + (d->max - d->min) * share;
            core::storeClamped(s, *d, i, d->type == core::SettingType::Float ? v : std::round(v));
        }
    }
}

enum class DocumentKind
{
    Current, // version 5 with everything
    OldGrid, // version 3 without a pattern store: pattern 0 comes from the step grid
    Legacy // version 5 whose store is a legacy block
};

inline juce::ValueTree sampleDocument(DocumentKind kind)
{
    core::Settings settings;
    makeSettingsBusy(settings);
    state::SavedState saved;
    saved.settings = &settings;
    for (int s = 0; s < core::kSynthParts; ++s)
        for (int k = 0; k < synth::parameterCount; ++k)
        {
            auto& part = saved.synthParts[static_cast<std::size_t>(s)];
            const auto& spec = synth::parameterSpecs[static_cast<std::size_t>(k)];
            part.values[static_cast<std::size_t>(k)] = synth::clampForPart(
                part, static_cast<synth::Parameter>(k), spec.min + (spec.max - spec.min) * ((k + s) % 5) / 4);
        }
    for (int p = 0; p < core::kParts; ++p)
        for (int step = 0; step < core::kGridSteps; ++step)
            saved.grid[static_cast<std::size_t>(p)][static_cast<std::size_t>(step)] = (p + step) % 5 == 0;
    for (int p = 0; p < seq::kPatterns; ++p)
        saved.patternMutes[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>((p * 37) % 0x4000);
    saved.songs = song::toValueTree(busyBank());
    saved.sequencer = seq::encodePatternStore(*seq::test::featureStore(77, true));
    saved.folder = "/nonexistent/kiv/drums";
    saved.synthPcmFolder = juce::String::fromUTF8("/nonexistent/kiv/pcm \xc3\xbc");

    auto document = state::buildStateDocument(saved);
    auto sequencer = document.getChildWithName("Sequencer");
    switch (kind)
    {
        case DocumentKind::Current: break;
        case DocumentKind::OldGrid:
            document.setProperty("version", 3, nullptr);
            document.removeChild(sequencer, nullptr);
            break;
        case DocumentKind::Legacy:
        {
            integration::test::LegacyFields fields;
            fields.selected = 3;
            for (int p = 0; p < seq::kPatterns; p += 51)
                fields.stored[static_cast<std::size_t>(p)] = seq::test::featurePattern(p);
            const auto block = integration::test::writeLegacyBlock(fields);
            sequencer.setProperty("version", 1, nullptr);
            sequencer.setProperty("data", juce::MemoryBlock(block.data(), block.size()), nullptr);
            break;
        }
    }
    return document;
}
} // namespace kiv::fuzz
