// Parts played and released from the panel reach the audio thread through a
// queue: every request of a block is taken, in order, each with its own note.
#include "integration/IntegratedModel.h"
#include "support/ProcessorRig.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct NoteOn
{
    int channel;
    int note;
    int offset;
};

// Events come out in the buffer's order, by sample and, within one sample, as they were added, so
// an index into the result is a place in the playing order. JUCE counts a note-on with velocity 0
// as a note-off, so it is left out here.
std::vector<NoteOn> noteOns(const juce::MidiBuffer& midi)
{
    std::vector<NoteOn> out;
    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        if (m.isNoteOn())
            out.push_back({ m.getChannel(), m.getNoteNumber(), meta.samplePosition });
    }
    return out;
}

TEST(PanelRequests, EveryRequestOfABlockIsPlayedInOrderWithItsOwnNote)
{
    kiv::test::ProcessorRig rig;
    auto& p = rig.processor;
    // Part 9 is asked for twice with different notes: were only the latest request of a part kept,
    // 64 would be lost and the count below would be 2.
    ASSERT_TRUE(p.requestPanelTrigger(9, 64));
    ASSERT_TRUE(p.requestPanelTrigger(10, 67));
    ASSERT_TRUE(p.requestPanelTrigger(9, 71));
    juce::MidiBuffer midi;
    rig.run(512, midi);
    const auto played = noteOns(midi);
    // Must stop the test on failure, since the lines below index the vector.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].note, 64);
    EXPECT_EQ(played[0].channel, p.settings.midiSynthChannel[0].load());
    EXPECT_EQ(played[1].note, 67);
    EXPECT_EQ(played[1].channel, p.settings.midiSynthChannel[1].load());
    EXPECT_EQ(played[2].note, 71);
    EXPECT_EQ(p.panelRequestsDropped(), 0);
}

TEST(PanelRequests, AFullQueueDropsAndCountsTheRequest)
{
    KIVStudioProcessor p; // no block runs: nothing takes the requests
    for (std::size_t i = 0; i < kiv::core::kPanelRequestSlots; ++i)
        ASSERT_TRUE(p.requestPanelTrigger(9, 60)) << i;
    // Triggers and releases share the one queue, so each of these two refusals adds to the same
    // count, giving 2.
    EXPECT_FALSE(p.requestPanelTrigger(9, 60));
    EXPECT_FALSE(p.requestPanelRelease(9));
    EXPECT_EQ(p.panelRequestsDropped(), 2);

    // Parts outside the instrument are refused without taking a slot.
    kiv::test::ProcessorRig rig;
    EXPECT_FALSE(rig.processor.requestPanelTrigger(14, 60));
    EXPECT_FALSE(rig.processor.requestPanelTrigger(-1, 60));
    EXPECT_FALSE(rig.processor.requestPanelRelease(3)); // drum parts are not held
    EXPECT_EQ(rig.processor.panelRequestsDropped(), 0);
}

TEST(PanelRequests, AReleaseInItsTriggersBlockEndsTheNoteLater)
{
    // At 48 kHz a block of 4096 samples lasts about 85 ms, so the delayed release (30 ms, 1440
    // samples) still falls inside it.
    kiv::test::ProcessorRig rig(48000.0, 4096);
    auto& p = rig.processor;
    p.requestPanelTrigger(9, 64);
    p.requestPanelRelease(9);
    // Queued behind the release, to show that holding the release back does not hold up later
    // requests: both note-ons must come out.
    p.requestPanelTrigger(10, 62);
    juce::MidiBuffer midi;
    rig.run(4096, midi);
    // Stays -1 when no note-off for 64 is found, which fails the range check below.
    int offAt = -1;
    for (const auto meta : midi)
        if (meta.getMessage().isNoteOff() && meta.getMessage().getNoteNumber() == 64)
            offAt = meta.samplePosition;
    // Carried out about 30 ms later, so the note sounds.
    EXPECT_NEAR(offAt, 1440, 2);
    EXPECT_EQ(noteOns(midi).size(), 2u);
}
TEST(PanelRequests, TakingRequestsNeitherLocksNorAllocates)
{
    kiv::test::ProcessorRig rig;
    auto& p = rig.processor;
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Reserved ahead, so that adding events in the guarded block need not grow the buffer;
    // clearing it keeps the storage.
    midi.ensureSize(4096);
    p.processBlock(buffer, midi); // first block settles the published copies
    midi.clear();
    p.requestPanelTrigger(9, 64);
    p.requestPanelTrigger(2, 38);
    p.requestPanelRelease(9);
    kiv::test::RealtimeCounts counts;
    {
        kiv::test::RealtimeGuard guard;
        p.processBlock(buffer, midi);
        // Copied out while the guard lives, so the checks run after its scope and their own
        // allocations are not counted.
        counts = guard.counts();
    }
    EXPECT_EQ(counts.locks, 0);
    EXPECT_EQ(counts.allocations, 0);
}

TEST(PanelSnapshotReads, TheStoreLockIsTakenOncePerSnapshot)
{
    KIVStudioProcessor p;
    kiv::integration::IntegratedModel<KIVStudioProcessor> model(p);
    using kiv::ui::Control;
    struct Case
    {
        std::vector<Control> keys;
        const char* name;
    };
    const Case cases[] = {
        { {}, "drum part" },
        { { Control::SynthPart, Control::StepEdit }, "step edit" },
        { { Control::Motion, Control::DrumAccent }, "motion edit with accent" },
        { { Control::Keyboard }, "keyboard" },
    };
    for (const auto& c : cases)
    {
        // The model is shared and presses are not undone, so each case builds on the earlier ones;
        // the case without keys has to come first.
        for (auto key : c.keys)
            model.press(key, 0, true);
        kiv::test::RealtimeCounts counts;
        {
            kiv::test::RealtimeGuard guard;
            const auto snap = model.snapshot();
            counts = guard.counts();
        }
        // Exactly one: between two locks an edit could slip in, and the snapshot would mix two
        // states.
        EXPECT_EQ(counts.locks, 1) << c.name;
    }
}
} // namespace
