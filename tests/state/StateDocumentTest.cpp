// The saved state through the processor: what a fresh instance writes, how
// each stored value comes back (with its clamp), a full round trip that gives
// back the same bytes and the same sound, and the documents of older versions.
#include <gtest/gtest.h>

#include "seq/StorePatterns.h"
#include "state/StateSupport.h"
#include "support/DawPlayHead.h"
#include "support/ProcessorRig.h"
#include "support/ProcessorTestAccess.h"

#include <cmath>
#include <random>

using Access = KIVStudioProcessorTestAccess;
using kiv::test::editedDocument;
using kiv::test::restoreState;
using kiv::test::saveState;
using kiv::test::treeOf;

// The tree is checked by position as well as by name, so adding, dropping or moving a child or
// property fails here even if a restore would still work. Whoever changes the layout has to update
// the counts and the order on purpose.
TEST(StateDocument, AFreshInstanceWritesTheWholeDocument)
{
    KIVStudioProcessor p;
    const auto tree = treeOf(saveState(p));
    ASSERT_TRUE(tree.hasType("KIVStudio"));
    EXPECT_EQ(static_cast<int>(tree["version"]), 5);

    // Fourteen parts, then the pattern mutes, songs, store and effects.
    const char* children[] = { "PatternMutes", "Songs", "Sequencer", "EffectState" };
    // Stops the test on a wrong count, because the checks below address children by index: 0 to 13
    // are parts and 14 to 17 are the four named above.
    ASSERT_EQ(tree.getNumChildren(), 18);
    for (int c = 0; c < 14; ++c)
        EXPECT_TRUE(tree.getChild(c).hasType("Part")) << c;
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(tree.getChild(14 + c).hasType(children[c])) << children[c];
    EXPECT_EQ(tree.getChildWithName("Songs").getNumChildren(), 65);
    EXPECT_EQ(tree.getChildWithName("Sequencer")["data"].getBinaryData()->getSize(), 4241419u);
    EXPECT_EQ(tree.getChildWithName("EffectState").getNumChildren(), 17);
    // Part 9 is the first synth part and part 8 the last drum, so this pair pins the border: a
    // patch exists from index 9 on, and drum keys such as drumEgTime are not written there.
    EXPECT_TRUE(tree.getChild(9).getChildWithName("SynthPatch").isValid());
    EXPECT_FALSE(tree.getChild(8).getChildWithName("SynthPatch").isValid());
    EXPECT_FALSE(tree.getChild(9).hasProperty("drumEgTime"));

    // Root properties in the document's order, each with its type and default.
    struct Row
    {
        const char* key;
        juce::var value;
    };
    // The literal decides the var's type, so 0.0 and 0 are different expectations: "tube" must be
    // stored as a double and "page" as an int. Changing a literal's form changes what is tested.
    const Row rows[] = {
        { "version", 5 },
        { "bpm", 128 },
        { "tube", 0.0 },
        { "master", 0.8 },
        { "audioInputLevel", 1.0 },
        { "audioInThru", false },
        { "globalMasterTune", 0 },
        { "globalProtect", false },
        { "globalArpReverse", false },
        { "page", 0 },
        { "patternLength", 16 },
        { "songMode", false },
        { "midiClockMode", 0 },
        { "midiDrumChannel", 10 },
        { "midiBendRange", 0 },
        { "midiNoteEnabled", true },
        { "midiProgramEnabled", true },
        { "midiControlEnabled", true },
        { "midiExclusiveEnabled", false },
        { "midiSynthChannel1", 1 },
        { "midiSynthChannel2", 2 },
        { "midiSynthChannel3", 3 },
        { "midiSynthChannel4", 4 },
        { "midiSynthChannel5", 5 },
        { "exportTailSeconds", 2 },
        { "drumAccentLevel", 64 },
        { "synthAccentLevel", 64 },
        { "drumAccentMotion", false },
        { "synthAccentMotion", false },
        { "arpRibbonPosition", 0.5 },
        { "arpSliderPosition", 0.5 },
        { "folder", juce::String() },
        { "synthPcmFolder", juce::String() },
    };
    // Must be an assertion that ends the test: the loop runs over the tree's properties and uses
    // the same index in rows, so a surplus property would read past the array.
    ASSERT_EQ(tree.getNumProperties(), static_cast<int>(std::size(rows)));
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(tree.getPropertyName(i).toString(), juce::String(row.key));
        const auto& stored = tree[row.key];
        // The types are compared separately because juce::var's equality converts between kinds: a
        // stored int 0 equals false, so the value check alone would accept a flag written as a
        // number.
        EXPECT_EQ(stored.isDouble(), row.value.isDouble());
        EXPECT_EQ(stored.isBool(), row.value.isBool());
        EXPECT_EQ(stored.isInt(), row.value.isInt());
        // A double that passed through a float is slightly off, 0.8 becoming about 0.80000001, so
        // it needs a tolerance. Ints, bools and strings have to match exactly.
        if (row.value.isDouble())
            EXPECT_NEAR(static_cast<double>(stored), static_cast<double>(row.value), 1e-6);
        else
            EXPECT_EQ(stored, row.value);
    }

    // A drum part's tree, in order.
    const auto drum = tree.getChild(3);
    // Fourteen settings and then the first step key, so the loop also proves that the steps begin
    // right after the settings. The remaining steps are covered only by the total of 14 + 128
    // below.
    const char* partKeys[] = { "level",        "pitch",          "sample",
                               "pan",          "mute",           "solo",
                               "drumEgTime",   "drumAmpEg",      "drumAccentEnabled",
                               "drumModType",  "drumModDest",    "drumModSpeed",
                               "drumModDepth", "drumModBpmSync", "s0" };
    for (int i = 0; i < static_cast<int>(std::size(partKeys)); ++i)
        EXPECT_EQ(drum.getPropertyName(i).toString(), juce::String(partKeys[i]));
    EXPECT_EQ(static_cast<int>(drum["sample"]), 4);
    EXPECT_EQ(drum.getNumProperties(), 14 + 128);
}

// Each row writes one root property into an otherwise unedited document and reads the setting it
// ends up in. Out of range does not always mean the nearest limit: some values snap to a permitted
// one, and NaN falls back to the default.
TEST(StateDocument, StoredValuesAreClampedAsDeclaredWhenRead)
{
    struct Row
    {
        const char* key;
        juce::var stored;
        double restored;
        std::function<double(KIVStudioProcessor&)> read;
    };
    // The readers in the table capture this helper by reference, so it has to stay alive as long
    // as they are called. Binding the lambda to a const reference extends its life to the end of
    // the test.
    const auto& s = [](KIVStudioProcessor& p) -> kiv::core::Settings& { return p.settings; };
    // The export tail moves up to the next permitted value, 1 to 2 and 3 to 4, while 100 and -3
    // both give 8, so a negative tail does not become 0. NaN gives the default instead of a limit:
    // 0.8 for the master, 3 for synth channel 3. One stored globalMasterTune feeds two settings,
    // hence its two rows.
    const Row rows[] = {
        { "bpm", 999, 300, [&](auto& p) { return s(p).bpm.load(); } },
        { "bpm", 5, 20, [&](auto& p) { return s(p).bpm.load(); } },
        { "patternLength", 5, 16, [&](auto& p) { return s(p).patternLength.load(); } },
        { "exportTailSeconds", 0, 0, [&](auto& p) { return s(p).exportTailSeconds.load(); } },
        { "exportTailSeconds", 1, 2, [&](auto& p) { return s(p).exportTailSeconds.load(); } },
        { "exportTailSeconds", 3, 4, [&](auto& p) { return s(p).exportTailSeconds.load(); } },
        { "exportTailSeconds", 100, 8, [&](auto& p) { return s(p).exportTailSeconds.load(); } },
        { "exportTailSeconds", -3, 8, [&](auto& p) { return s(p).exportTailSeconds.load(); } },
        { "tube", 1.5, 1, [&](auto& p) { return s(p).tube.load(); } },
        { "audioInputLevel", 3.0, 2, [&](auto& p) { return s(p).audioInputLevel.load(); } },
        { "master", std::nan(""), 0.8, [&](auto& p) { return s(p).master.load(); } },
        { "globalMasterTune", -99, -50, [&](auto& p) { return s(p).globalMasterTune.load(); } },
        { "globalMasterTune", -99, -50, [&](auto& p) { return s(p).masterTune.load(); } },
        { "globalProtect", true, 1, [&](auto& p) { return s(p).protect.load() ? 1.0 : 0.0; } },
        { "midiDrumChannel", 0, 1, [&](auto& p) { return s(p).midiDrumChannel.load(); } },
        { "midiSynthChannel3", 40, 16, [&](auto& p) { return s(p).midiSynthChannel[2].load(); } },
        { "midiSynthChannel3", std::nan(""), 3, [&](auto& p) { return s(p).midiSynthChannel[2].load(); } },
        { "midiBendRange", 13, 12, [&](auto& p) { return s(p).midiBendRange.load(); } },
        { "arpSliderPosition", -1.0, 0, [&](auto& p) { return s(p).arpSliderPosition.load(); } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.key << " stored as " << static_cast<double>(row.stored));
        // A new processor for each row, so a value left by an earlier row cannot make a later one
        // pass.
        KIVStudioProcessor p;
        restoreState(p, editedDocument([&](juce::ValueTree& t) { t.setProperty(row.key, row.stored, nullptr); }));
        EXPECT_NEAR(row.read(p), row.restored, 1e-6);
    }

    // Per part, per effect slot and per route.
    KIVStudioProcessor p;
    // Sample numbers count from 1, so 0 is raised to 1 while 300 drops to 207. Under EffectState
    // the three effect slots come first and the fourteen part routes after them, which is why the
    // route of part 5 is child 3 + 5.
    restoreState(p, editedDocument(
                        [](juce::ValueTree& t)
                        {
                            auto drum = t.getChild(2);
                            drum.setProperty("sample", 300, nullptr);
                            drum.setProperty("pan", -2.0, nullptr);
                            drum.setProperty("drumAmpEg", 5, nullptr);
                            drum.setProperty("drumModDepth", 100, nullptr);
                            t.getChild(4).setProperty("sample", 0, nullptr);
                            auto effects = t.getChildWithName("EffectState");
                            effects.setProperty("selected", 7, nullptr);
                            effects.getChild(1).setProperty("type", 20, nullptr);
                            effects.getChild(3 + 5).setProperty("bus", 3, nullptr);
                            effects.getChild(3 + 5).setProperty("select", 9, nullptr);
                        }));
    EXPECT_EQ(p.settings.sample[2], 207);
    EXPECT_EQ(p.settings.sample[4], 1);
    EXPECT_EQ(p.settings.pan[2], -1.0f);
    EXPECT_EQ(p.settings.drumAmpEg[2], 1);
    EXPECT_EQ(p.settings.drumModDepth[2], 63);
    EXPECT_EQ(p.settings.selectedEffect, 2);
    EXPECT_EQ(p.settings.fxType[1], 15);
    EXPECT_EQ(p.settings.bus[5], 1);
    EXPECT_EQ(p.settings.select[5], 2);
}

TEST(StateDocument, APartsOwnOutputIsAKeyThatOlderAndNewerReadersCanDoWithout)
{
    // A document from before parts had outputs of their own (no "ownBus")
    // restores every part on its usual route; one with a route key this
    // version does not know restores as if it were not there.
    KIVStudioProcessor p;
    // Set to the opposite of the expected result first. Otherwise the flags would be false anyway
    // and the test could not tell a reset from a key that was ignored.
    for (int part = 0; part < 14; ++part)
        p.settings.ownBus[part] = true;
    restoreState(p, editedDocument(
                        [](juce::ValueTree& t)
                        {
                            auto effects = t.getChildWithName("EffectState");
                            for (int part = 0; part < 14; ++part)
                            {
                                auto route = effects.getChild(3 + part);
                                // A failure here leaves only the lambda, not the test, so the
                                // restore and the checks after it still run on a partly edited
                                // document.
                                ASSERT_TRUE(route.hasProperty("ownBus"));
                                route.removeProperty("ownBus", nullptr);
                                route.setProperty("surroundBus", 5, nullptr);
                            }
                            // A known key beside the unknown one: it has to arrive, which shows
                            // that surroundBus does not make the reader drop the rest of the
                            // route.
                            effects.getChild(3 + 4).setProperty("bus", 1, nullptr);
                        }));
    for (int part = 0; part < 14; ++part)
        EXPECT_FALSE(p.settings.ownBus[part]) << part;
    EXPECT_EQ(p.settings.bus[4], 1);

    restoreState(
        p, editedDocument([](juce::ValueTree& t)
                          { t.getChildWithName("EffectState").getChild(3 + 6).setProperty("ownBus", 7, nullptr); }));
    // Any non-zero number counts as set, here 7. The bus of part 4 returns to 0 because this
    // second document holds the default again, so a restore replaces earlier routing and does not
    // merge with it.
    EXPECT_TRUE(p.settings.ownBus[6]);
    EXPECT_EQ(p.settings.bus[4], 0);
}

namespace
{
// Every host parameter at a value of its own, busy patterns with motion and
// ties, sets and chains, songs with events, mutes and effect routing.
void makeBusy(KIVStudioProcessor& p, bool withFolders)
{
    // The fixed seed gives every run the same values, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // setValue takes the normalised range 0 to 1, whatever the parameter's own units are, so one
    // distribution serves them all. The direct settings below come after this loop so that it
    // cannot overwrite them.
    for (auto* parameter : p.getHostParameters())
        parameter->setValue(unit(random));
    p.settings.bus[3] = 1;
    p.settings.ownBus[1] = p.settings.ownBus[9] = true;
    p.settings.globalMasterTune = 12;
    // Some parts must be heard.
    for (int part = 0; part < 14; ++part)
        p.settings.solo[part] = false;
    // Two drums and the first synth part are unmuted, and the master is fixed, because random
    // values could leave the mix nearly silent and the sound comparison would then prove nothing.
    p.settings.mute[0] = p.settings.mute[2] = p.settings.mute[9] = false;
    p.settings.master = 0.8f;
    p.settings.arpRibbonPosition = 0.25f;
    Access::editStore(p,
                      [](kiv::seq::Store& store)
                      {
                          // Twelve patterns at 0, 20 and so on up to 220, spread over the store so
                          // that an error in addressing far slots shows up. Each has to be
                          // selected, edited and then written, since the edit alone changes only
                          // the working pattern.
                          for (int n = 0; n < 12; ++n)
                          {
                              store.select(n * 20);
                              store.editPattern() = kiv::seq::test::featurePattern(n);
                              store.write(n * 20);
                          }
                          store.assignSet(2, 3, 40);
                          store.select(0);
                      });
    Access::setPatternMute(p, 20, 0x1234);
    Access::editSongs(p,
                      [](kiv::song::Bank& bank)
                      {
                          auto& song = bank.songs[5];
                          song.name = "Verse";
                          song.tempo = 133.5;
                          song.nextSongEnabled = true;
                          song.nextSong = 6;
                          song.positions = { { 0, 0 }, { 20, -3 }, { 40, 7 } };
                          // The moduli differ so that positions, types and parts combine in many
                          // ways. Event 39, for example, lands in position 0 at beat 4.875 with
                          // type 7, part 4, parameter 117 and value 39.5. Parts run from -1 to 15.
                          for (int e = 0; e < 40; ++e)
                              song.addEvent({ 0.125 * e, static_cast<std::uint16_t>(e % 3), kiv::song::EventType(e % 8),
                                              static_cast<std::int16_t>(e % 17 - 1), static_cast<std::int16_t>(e * 3),
                                              0.5f + e });
                          // Copied only after the events are in, so that the working song matches
                          // the stored one. With the dirty flag set, the state also has to carry
                          // an edit in progress.
                          bank.edit = song;
                          bank.selected = 5;
                          bank.dirty = true;
                      });
    if (withFolders)
    {
        p.loadDrumFolder("/nonexistent/kiv/drums");
        p.loadSynthPcmFolder("/nonexistent/kiv/pcm");
    }
}
} // namespace

// Saving, restoring and saving again must reach the same bytes, so reading may not round, clamp or
// reorder anything that was written.
TEST(StateDocument, ARestoredInstanceSavesTheSameBytes)
{
    KIVStudioProcessor original;
    makeBusy(original, true);
    const auto saved = saveState(original);

    KIVStudioProcessor restored;
    restoreState(restored, saved);
    const auto again = saveState(restored);
    EXPECT_EQ(again, saved) << kiv::test::firstDifference(treeOf(saved), treeOf(again));
    // Equal bytes cannot reveal a value that saving leaves out, since both documents would lack
    // it. These reads check a few values directly in the restored instance. The folder does not
    // exist, so its path has to survive without the files being found.
    EXPECT_EQ(Access::drumFolder(restored), "/nonexistent/kiv/drums");
    EXPECT_EQ(Access::patternMute(restored, 20), 0x1234);
    EXPECT_EQ(restored.settings.bus[3], 1);
    for (int part = 0; part < 14; ++part)
        EXPECT_EQ(restored.settings.ownBus[part], part == 1 || part == 9) << part;
    EXPECT_EQ(restored.settings.masterTune, 12);
    // Each synth part keeps the master tune its saved patch holds.
    EXPECT_EQ(restored.synthParts.get(2, kiv::synth::Parameter::MasterTuneCents),
              original.synthParts.get(2, kiv::synth::Parameter::MasterTuneCents));
}

TEST(StateDocument, ARestoredInstanceSoundsLikeTheOneThatSavedIt)
{
    const auto render = [](KIVStudioProcessor& p)
    {
        // The play head gives both instances the same tempo and timeline. 400 blocks of 500
        // samples at 48000 Hz are about 4.2 seconds, or roughly eight quarters at 117 bpm.
        kiv::test::DawPlayHead head;
        head.startBpm = head.endBpm = 117.0;
        p.setPlayHead(&head);
        p.prepareToPlay(48000.0, 500);
        juce::AudioBuffer<float> buffer(2, 500);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int b = 0; b < 400; ++b)
        {
            // The buffer is both input and output, so without clearing it the previous block's
            // sound would be fed back in as audio input.
            buffer.clear();
            midi.clear();
            p.processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 500);
            head.advance(500);
        }
        // The head lives only inside this lambda while the processor lives on, so the pointer has
        // to be taken back before returning.
        p.setPlayHead(nullptr);
        return out;
    };
    KIVStudioProcessor original;
    makeBusy(original, false);
    KIVStudioProcessor restored;
    // The state is taken before either instance renders, so both start from the same point.
    // Rendering the original first could move its state on.
    restoreState(restored, saveState(original));

    const auto a = render(original);
    const auto b = render(restored);
    ASSERT_EQ(a.size(), b.size());
    double loudest = 0.0;
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        loudest = std::max(loudest, static_cast<double>(std::abs(a[i])));
        worst = std::max(worst, static_cast<double>(std::abs(a[i] - b[i])));
    }
    // Two silent renders would agree perfectly, so the comparison below counts only if something
    // was heard.
    EXPECT_GT(loudest, 0.01);
    EXPECT_LE(worst, 1e-6);
}

TEST(StateDocument, TextAndFlagsOfAnotherKindReadAsMissing)
{
    KIVStudioProcessor p;
    // Real paths are loaded first, so the empty strings expected below prove that unreadable text
    // clears a folder and does not leave the old one in place.
    p.loadDrumFolder("/nonexistent/kiv/drums");
    p.loadSynthPcmFolder("/nonexistent/kiv/pcm");
    // "\xf9\xf6G" is broken UTF-8 that JUCE reads past the end of when it
    // trims it or takes a file name from it. The steps are read from the
    // grid of an old document without a store.
    restoreState(p, kiv::test::withRawBytes(editedDocument(
                                                [](juce::ValueTree& t)
                                                {
                                                    // The placeholder @@@ is three bytes long, as is the
                                                    // broken sequence put in its place, so the length of
                                                    // the stored text still fits. The valid bpm and step
                                                    // 7 show that the bad neighbours do not stop the
                                                    // rest from being read. Step 5 holds the text "1",
                                                    // which does not count as a flag, while the int 1
                                                    // does.
                                                    t.setProperty("version", 3, nullptr);
                                                    t.removeChild(t.getChildWithName("Sequencer"), nullptr);
                                                    t.setProperty("folder", "/x/@@@", nullptr);
                                                    t.setProperty("synthPcmFolder", std::nan(""), nullptr);
                                                    t.setProperty("bpm", 97, nullptr);
                                                    t.getChild(0).setProperty("s5", "1", nullptr);
                                                    t.getChild(0).setProperty("s6", "@@@", nullptr);
                                                    t.getChild(0).setProperty("s7", 1, nullptr);
                                                }),
                                            "@@@", "\xf9\xf6G"));
    EXPECT_EQ(p.settings.bpm, 97);
    EXPECT_EQ(Access::drumFolder(p), "");
    EXPECT_EQ(treeOf(saveState(p))["synthPcmFolder"], juce::var(juce::String()));
    EXPECT_FALSE(p.stepEnabled(0, 5));
    EXPECT_FALSE(p.stepEnabled(0, 6));
    EXPECT_TRUE(p.stepEnabled(0, 7));
}

// Without a Sequencer child the steps come from the s0 to s127 flags of each part. The pattern's
// length is not in steps: 40 steps are two and a half groups of 16, which gives 3.
TEST(StateDocument, AnOldDocumentWithoutAStoreIsRebuiltFromTheStepGrid)
{
    KIVStudioProcessor p;
    restoreState(p, editedDocument(
                        [](juce::ValueTree& t)
                        {
                            t.setProperty("version", 3, nullptr);
                            t.setProperty("patternLength", 40, nullptr);
                            t.removeChild(t.getChildWithName("Sequencer"), nullptr);
                            for (int step = 0; step < 128; ++step)
                                t.getChild(0).setProperty("s" + juce::String(step), step == 0 || step == 4, nullptr);
                            t.getChild(1).setProperty("s2", false, nullptr);
                        }));
    // The pattern reference below points into this copy, so the copy has to be kept for the rest
    // of the test.
    const auto store = p.copyPatternStore();
    const auto& pattern = store->editPattern(0);
    EXPECT_EQ(pattern.length, 3);
    for (int step = 0; step < 16; ++step)
    {
        const auto& cell = pattern.steps[0][static_cast<std::size_t>(step)];
        EXPECT_EQ(cell.trigger, step == 0 || step == 4 ? 1 : 0) << step;
        if (cell.trigger != 0)
        {
            // The grid only knows on and off, so a rebuilt hit needs a note and a gate from
            // elsewhere: 60 and 75.
            EXPECT_EQ(cell.note, 60);
            EXPECT_EQ(cell.gate, 75);
        }
    }
    EXPECT_EQ(p.stepEnabled(0, 4), 1);
}

TEST(StateDocument, SynthPartsWithoutASavedPatchTakeTheGlobalMasterTune)
{
    KIVStudioProcessor p;
    restoreState(p, editedDocument(
                        [](juce::ValueTree& t)
                        {
                            // Tree children 10 and 11 are synth parts 1 and 2, because the nine
                            // drums come first. The first loses its patch and takes -7 from the
                            // global tune; the second keeps the 20 in its own patch, so the global
                            // value is only a fallback.
                            t.setProperty("globalMasterTune", -7, nullptr);
                            t.getChild(10).removeChild(t.getChild(10).getChildWithName("SynthPatch"), nullptr);
                            t.getChild(11).getChildWithName("SynthPatch").setProperty("masterTuneCents", 20, nullptr);
                        }));
    EXPECT_EQ(p.synthParts.get(1, kiv::synth::Parameter::MasterTuneCents), -7);
    EXPECT_EQ(p.synthParts.get(2, kiv::synth::Parameter::MasterTuneCents), 20);
}

TEST(StateDocument, MissingChildrenKeepWhatTheInstanceHas)
{
    KIVStudioProcessor p;
    // All three differ from a fresh instance, so a restore that reset the missing sections to
    // defaults would be noticed. The new bpm proves that the document was applied at all.
    p.settings.fxType[2] = 9;
    p.settings.chain23 = true;
    Access::editSongs(p, [](kiv::song::Bank& bank) { bank.songs[1].name = "Keep"; });
    restoreState(p, editedDocument(
                        [](juce::ValueTree& t)
                        {
                            t.removeChild(t.getChildWithName("EffectState"), nullptr);
                            t.removeChild(t.getChildWithName("Songs"), nullptr);
                            t.setProperty("bpm", 99, nullptr);
                        }));
    EXPECT_EQ(p.settings.bpm, 99);
    EXPECT_EQ(p.settings.fxType[2], 9);
    EXPECT_TRUE(p.settings.chain23);
    EXPECT_EQ(treeOf(saveState(p)).getChildWithName("Songs").getChild(1)["name"].toString(), "Keep");
}

TEST(StateDocument, TheHostHearsTheRestoredParameterValues)
{
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        // JUCE passes the normalised value here, not the tempo in bpm.
        void parameterValueChanged(int index, float value) override { changes.push_back({ index, value }); }
        void parameterGestureChanged(int, bool) override { ++gestures; }
        std::vector<std::pair<int, float>> changes;
        int gestures = 0;
    };
    KIVStudioProcessor p;
    Listener listener;
    auto* tempo = p.getHostParameters()[4];
    tempo->addListener(&listener);
    p.getHostParameters()[0]->addListener(&listener);
    restoreState(p, editedDocument([](juce::ValueTree& t) { t.setProperty("bpm", 200, nullptr); }));
    ASSERT_EQ(listener.changes.size(), 1u); // the master volume did not change
    EXPECT_EQ(listener.changes[0].first, tempo->getParameterIndex());
    // The tempo range is 20 to 300, so 200 bpm is (200 - 20) / (300 - 20), about 0.643.
    EXPECT_FLOAT_EQ(listener.changes[0].second, 180.0f / 280.0f);
    // Gestures mark a user holding a control, so a restore may report new values but must not
    // begin or end one.
    EXPECT_EQ(listener.gestures, 0);
    // The listener is declared after the processor and so is destroyed before it. Without removal,
    // the parameters would be left holding a dangling pointer.
    tempo->removeListener(&listener);
    p.getHostParameters()[0]->removeListener(&listener);
}
