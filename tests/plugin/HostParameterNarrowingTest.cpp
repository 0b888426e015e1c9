// A host value that a setting narrows (a synth part's wave or edits outside
// its mode's range) is answered with the value the part really holds, from
// the message thread and without a change gesture; values the settings take
// as they are, or only round to a step, are never sent back.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/MessagePump.h"

#include <chrono>
#include <functional>
#include <vector>

namespace
{
using kiv::synth::Parameter;

// What the host hears from the instrument's parameters.
struct NarrowingHostEars : juce::AudioProcessorListener
{
    struct Change
    {
        int index;
        float value;
    };
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back({ index, value });
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }

    std::vector<Change> changes;
    int gestures = 0;
    bool onMessageThread = true;
};

struct NarrowingRig
{
    NarrowingRig() { processor.addListener(&ears); }
    ~NarrowingRig() { processor.removeListener(&ears); }

    KIVHostParameter& byId(const juce::String& id)
    {
        for (auto* p : processor.getHostParameters())
            if (p->getParameterID() == id)
                return *p;
        ADD_FAILURE() << "no parameter " << id;
        return *processor.getHostParameters().front();
    }

    KIVStudioProcessor processor;
    NarrowingHostEars ears;
};
} // namespace

TEST(HostParameterNarrowing, TheProcessorsTimerTellsTheHostTheValueThePartHolds)
{
    NarrowingRig rig;
    rig.processor.setSynthParameter(9, static_cast<int>(Parameter::Mode), 8); // waves 0..1
    auto& wave = rig.byId("synth1wave");
    wave.setValue(0.5f); // as host automation does, on any thread
    EXPECT_TRUE(rig.ears.changes.empty()) << "never from the thread that set it";
    EXPECT_EQ(rig.processor.synthParts.get(0, Parameter::Wave), 1);

    // The processor's update timer delivers it on the message thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rig.ears.changes.empty() && std::chrono::steady_clock::now() < deadline)
        juce::dispatchNextMessageOnSystemQueue(false);
    ASSERT_EQ(rig.ears.changes.size(), 1u);
    EXPECT_EQ(rig.ears.changes[0].index, wave.getParameterIndex());
    EXPECT_FLOAT_EQ(rig.ears.changes[0].value, 1.0f / 76.0f);
    EXPECT_TRUE(rig.ears.onMessageThread);
    EXPECT_EQ(rig.ears.gestures, 0);
    EXPECT_FLOAT_EQ(wave.getValue(), 1.0f / 76.0f);
}

TEST(HostParameterNarrowing, OnlyANarrowedValueIsSentBackAndOnlyOnce)
{
    struct Case
    {
        const char* name;
        int mode; // S1's mode
        const char* id;
        float sent;
        float told; // < 0: the host is told nothing
    };
    const std::vector<Case> cases = {
        { "wave above mode 0's 0..3", 0, "synth1wave", 1.0f, 3.0f / 76.0f },
        { "edit1 above mode 2's 0..15", 2, "synth1edit1", 0.5f, 15.0f / 127.0f },
        { "edit2 below mode 5's 0..127", 5, "synth1edit2", 0.0f, 63.0f / 190.0f },
        { "wave below PCM mode 13's 1..76", 13, "synth1wave", 0.0f, 1.0f / 76.0f },
        { "wave within mode 13's range", 13, "synth1wave", 0.5f, -1.0f },
        { "cutoff between two steps", 0, "synth1cutoff", 0.503f, -1.0f },
        { "tempo between two steps", 0, "tempo", 0.503f, -1.0f },
        { "a bool parameter half-way", 0, "synth1Mute", 0.7f, -1.0f },
        { "a continuous parameter", 0, "master", 0.3f, -1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NarrowingRig rig;
        rig.byId("synth1mode").setValue(static_cast<float>(c.mode) / 15.0f);
        auto& parameter = rig.byId(c.id);
        parameter.setValue(c.sent);
        announceNarrowedHostParameters(rig.processor.getHostParameters());
        if (c.told < 0.0f)
        {
            EXPECT_TRUE(rig.ears.changes.empty());
            continue;
        }
        ASSERT_EQ(rig.ears.changes.size(), 1u);
        EXPECT_NEAR(rig.ears.changes[0].value, c.told, 1.0e-6f);
        EXPECT_EQ(rig.ears.gestures, 0);

        // Told once; the panel's notification sees nothing new to report.
        announceNarrowedHostParameters(rig.processor.getHostParameters());
        rig.processor.notifyHostParametersFromUi();
        EXPECT_EQ(rig.ears.changes.size(), 1u);
        EXPECT_EQ(rig.ears.gestures, 0);

        // Automation that keeps sending the narrowed value is not answered on
        // every pass, which would make the host's display flicker.
        parameter.setValue(c.sent);
        announceNarrowedHostParameters(rig.processor.getHostParameters());
        EXPECT_EQ(rig.ears.changes.size(), 1u);

        // The host taking the held value back is no news either; setting the
        // narrowed value again after that is answered again.
        parameter.setValue(rig.ears.changes[0].value);
        announceNarrowedHostParameters(rig.processor.getHostParameters());
        EXPECT_EQ(rig.ears.changes.size(), 1u);
        parameter.setValue(c.sent);
        announceNarrowedHostParameters(rig.processor.getHostParameters());
        EXPECT_EQ(rig.ears.changes.size(), 2u);
        EXPECT_EQ(rig.ears.gestures, 0);
    }
}
