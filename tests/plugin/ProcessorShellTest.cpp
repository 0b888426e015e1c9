// The processor as a host first meets it: identity, defaults, the seeded
// groove, tail length and repeated preparation.
#include <gtest/gtest.h>

#include "dsp/EffectTail.h"
#include "plugin/KIVStudioProcessor.h"

#include <cmath>

namespace
{
// Lists the steps that are on as 1-based numbers in ascending order, so a result can be compared
// directly with a literal such as { 1, 5, 9, 13 }, where grid index 4 appears as 5. An untouched
// part gives an empty vector.
std::vector<int> gridSteps(const KIVStudioProcessor& p, int part)
{
    std::vector<int> steps;
    for (int s = 0; s < kiv::core::kGridSteps; ++s)
        if (p.stepGrid[part][s].load())
            steps.push_back(s + 1);
    return steps;
}

// Gives the same 1-based list for stored pattern 0. It scans up to kMaxSteps, the pattern's own
// bound, so a stray trigger in any stored step breaks the comparison.
std::vector<int> storedSteps(const kiv::seq::Store& store, int part)
{
    std::vector<int> steps;
    const auto& pattern = store.storedPattern(0);
    for (int s = 0; s < kiv::seq::kMaxSteps; ++s)
        if (pattern.steps[part][s].trigger)
            steps.push_back(s + 1);
    return steps;
}
} // namespace

TEST(ProcessorShell, SeedsTheDefaultGrooveIntoGridAndPatternZero)
{
    KIVStudioProcessor p;
    const auto store = p.copyPatternStore();
    struct Line
    {
        int part;
        std::vector<int> steps;
    };
    const Line lines[] = {
        { 0, { 1, 5, 9, 13 } },
        { 1, { 5, 13 } },
        { 2, { 1, 3, 5, 7, 9, 11, 13, 15 } },
        { 9, { 1, 4, 8, 11 } },
    };
    for (const auto& line : lines)
    {
        EXPECT_EQ(gridSteps(p, line.part), line.steps) << "part " << line.part;
        EXPECT_EQ(storedSteps(*store, line.part), line.steps) << "part " << line.part;
    }
    // The ten parts not listed above, which with 0, 1, 2 and 9 make up 0 to 13. They must be empty
    // in both places, so a groove seeded into the wrong part fails here.
    for (int part : { 3, 4, 5, 6, 7, 8, 10, 11, 12, 13 })
    {
        EXPECT_TRUE(gridSteps(p, part).empty()) << "part " << part;
        EXPECT_TRUE(storedSteps(*store, part).empty()) << "part " << part;
    }
    // Index 0 is step 1, which the table above lists as triggered for part 9, so note and gate are
    // read from a step that plays.
    const auto& step = store->storedPattern(0).steps[9][0];
    EXPECT_EQ(step.note, 60);
    EXPECT_EQ(step.gate, 75);
    EXPECT_EQ(store->current(), 0);
    EXPECT_EQ(store->editPattern(0), store->storedPattern(0));
}

TEST(ProcessorShell, ReportsIdentityAndAbilities)
{
    KIVStudioProcessor p;
    EXPECT_EQ(p.getName(), "KIV Studio");
    EXPECT_EQ(p.getNumPrograms(), 1);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    EXPECT_EQ(p.getProgramName(0), "Pattern 01");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_TRUE(p.producesMidi());
    EXPECT_FALSE(p.isMidiEffect());
    EXPECT_TRUE(p.hasEditor());

    // The caller owns the editor. Being declared after p, it is destroyed first, while its
    // processor still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->getWidth(), 0);
}

TEST(ProcessorShell, StartsWithTheDocumentedDefaults)
{
    KIVStudioProcessor p;
    const auto& s = p.settings;
    EXPECT_FLOAT_EQ(s.level[0], 0.72f);
    EXPECT_FLOAT_EQ(s.pitch[13], 0.5f);
    EXPECT_EQ(s.sample[0], 1);
    EXPECT_EQ(s.sample[8], 9);
    EXPECT_EQ(s.drumEgTime[4], 127);
    EXPECT_EQ(s.drumAmpEg[4], 1);
    EXPECT_TRUE(s.drumAccentEnabled[8]);
    EXPECT_EQ(s.midiDrumChannel, 10);
    EXPECT_EQ(s.midiSynthChannel[4], 5);
    EXPECT_TRUE(s.midiNoteEnabled);
    EXPECT_FALSE(s.midiExclusiveEnabled);
    EXPECT_EQ(s.bpm, 128);
    EXPECT_EQ(s.patternLength, 16);
    EXPECT_EQ(s.motionRecordPart, -1);
    EXPECT_FLOAT_EQ(s.master, 0.8f);
    EXPECT_FLOAT_EQ(s.audioInputLevel, 1.0f);
    EXPECT_EQ(s.exportTailSeconds, 2);
    EXPECT_EQ(p.status.playingStep, -1);
    EXPECT_FALSE(p.status.running);
}

// The expected values come from the same tail functions, so this checks how settings are handed to
// them and that 22.1 s is added on top, not the tail model itself.
TEST(ProcessorShell, TailLengthFollowsTheEffectChain)
{
    KIVStudioProcessor p;
    const std::array<kiv::dsp::EffectSettings, 3> plain {};
    EXPECT_DOUBLE_EQ(p.getTailLengthSeconds(),
                     kiv::dsp::effectChainTailSeconds(plain, false, false, 128.0, -60.0) + 22.1);

    // A long room on effect 1 chained through 2 and 3 is heard at the end of the chain.
    p.settings.fxEdit1[0] = 127;
    p.settings.fxEdit2[0] = 127;
    p.settings.chain12 = true;
    p.settings.chain23 = true;
    std::array<kiv::dsp::EffectSettings, 3> chained {};
    chained[0].edit1 = 127;
    chained[0].edit2 = 127;
    EXPECT_DOUBLE_EQ(p.getTailLengthSeconds(),
                     kiv::dsp::effectChainTailSeconds(chained, true, true, 128.0, -60.0) + 22.1);
    // The 1e-9 leaves room for a chained tail exactly equal to that of effect 1 alone; a shorter
    // one fails.
    EXPECT_GT(p.getTailLengthSeconds(), kiv::dsp::effectTailSeconds(chained[0], 128.0, -60.0) + 22.1 - 1e-9);

    // Out-of-range settings are clamped before they reach the effects.
    p.settings.fxType[1] = 99;
    p.settings.fxEdit2[2] = -5;
    EXPECT_TRUE(std::isfinite(p.getTailLengthSeconds()));

    // Tempo is not clamped as the effect settings are: 10 and 301 each turn the whole result into
    // zero, the 22.1 s included.
    p.settings.bpm = 10;
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
    p.settings.bpm = 301;
    EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
}

TEST(ProcessorShell, PreparingTwiceLeavesItStoppedSilentAndKeepsSettings)
{
    KIVStudioProcessor p;
    p.settings.bpm = 97;
    p.settings.level[3] = 0.25f;
    p.prepareToPlay(48000.0, 256);
    p.prepareToPlay(96000.0, 64);
    EXPECT_EQ(p.currentSampleRate(), 96000.0);
    EXPECT_EQ(p.status.playingStep, -1);
    EXPECT_FALSE(p.status.hostSynced);
    EXPECT_EQ(p.settings.bpm, 97);
    EXPECT_FLOAT_EQ(p.settings.level[3], 0.25f);

    // JUCE leaves the samples of a new buffer undefined, so the zero magnitude relies on
    // processBlock overwriting both channels.
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 64), 0.0f);
    // Exactly one block is counted; neither preparation adds to the total.
    EXPECT_EQ(p.samplesProcessed(), 64u);
}

TEST(ProcessorShell, BrokenSampleRatesAreReplaced)
{
    // NaN fails every ordered comparison and infinity passes a plain "greater than zero" test, so
    // each needs its own case beside zero and a negative rate.
    for (double rate :
         { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        // A new processor per rate, so a fallback left by the previous case cannot hide a failure.
        KIVStudioProcessor p;
        p.prepareToPlay(rate, 128);
        EXPECT_EQ(p.currentSampleRate(), 44100.0) << rate;
    }
}
