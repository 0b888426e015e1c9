// The host parameters: their fixed list, the bindings to the processor's
// settings and synth parts, and how panel changes reach the host.
#include <gtest/gtest.h>

#include "plugin/HostParameters.h"
#include "plugin/KIVStudioProcessor.h"

#include <cmath>
#include <limits>
#include <set>

namespace
{
using kiv::synth::Parameter;

// What a host hears from the processor.
struct HostEar : juce::AudioProcessorListener
{
    // One reported change, with the value in normalised form as the host receives it.
    struct Change
    {
        int index;
        float value;
    };
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back({ index, value });
    }
    // Pure virtual in the JUCE listener, so it has to be defined even though these tests ignore
    // such changes.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { }
    // Begins and ends are kept in separate lists, so a test can tell a gesture still running (a
    // begin without an end) from a finished one.
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        begins.push_back(index);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ends.push_back(index); }
    std::vector<Change> changes;
    std::vector<int> begins;
    std::vector<int> ends;
};

// Each test gets its own processor with the settings it has at creation, which the tests of
// defaults and of untouched parts rely on.
class HostParameters : public ::testing::Test
{
protected:
    // On an unknown ID the test is marked as failed but goes on with the first parameter, so the
    // reference stays valid.
    KIVHostParameter& byId(const juce::String& id)
    {
        for (auto* p : params)
            if (p->getParameterID() == id)
                return *p;
        ADD_FAILURE() << "no parameter " << id;
        return *params.front();
    }

    KIVStudioProcessor processor;
    // Refers to the processor's own list, so it has to follow the processor in the declaration
    // order.
    const std::vector<KIVHostParameter*>& params = processor.getHostParameters();
};
} // namespace

TEST_F(HostParameters, ListsAllInRegistrationOrderAsTheProcessorHoldsThem)
{
    // 18 global parameters, 9 drums with 16 each and 5 synths with 25 each: 18 + 144 + 125 = 287.
    // The check is an ASSERT because the code below indexes up to 286 and must not run on a
    // shorter list.
    ASSERT_EQ(params.size(), 287u);
    const auto& held = processor.getParameters();
    // The processor may hold further parameters, provided that these 287 come first.
    ASSERT_GE(held.size(), 287);
    for (int i = 0; i < 287; ++i)
    {
        // Compares pointers, so the processor must hold the very same objects in the same order,
        // not just equal ones.
        ASSERT_EQ(held[i], params[static_cast<std::size_t>(i)]) << "index " << i;
        EXPECT_EQ(params[static_cast<std::size_t>(i)]->getParameterIndex(), i);
    }

    struct Row
    {
        int index;
        const char* id;
        const char* name;
        int steps; // 0: continuous
    };
    // Indexes follow from the block sizes: drum 2 starts at 18 + 16 = 34, synth 1 at 18 + 144 =
    // 162 and synth 2 at 162 + 25 = 187. Step counts are the integer range with both ends: tempo
    // from 20 to 300 has 281, edit2 from -63 to 127 has 191.
    const Row rows[] = {
        { 0, "master", "Master Volume", 0 },
        { 2, "audioInputLevel", "Audio Input Level", 0 },
        { 3, "audioInThru", "Audio Input Thru", 2 },
        { 4, "tempo", "Tempo", 281 },
        { 6, "synthAccentLevel", "Synth Accent Level", 128 },
        { 7, "fx1Type", "FX 1 Type", 16 },
        { 8, "fx1Edit1", "FX 1 Edit 1", 128 },
        { 15, "fx3Edit2", "FX 3 Edit 2", 128 },
        { 16, "fxChain12", "FX Chain 1-2", 2 },
        { 17, "fxChain23", "FX Chain 2-3", 2 },
        { 18, "drum1Level", "Drum 1 Level", 0 },
        { 19, "drum1Pan", "Drum 1 Pan", 0 },
        { 22, "drum1FxSelect", "Drum 1 FX Select", 3 },
        { 24, "drum1Wave", "Drum 1 Wave", 207 },
        { 26, "drum1EgTime", "Drum 1 EG Time", 128 },
        { 27, "drum1AmpEg", "Drum 1 Amp EG", 2 },
        { 29, "drum1ModType", "Drum 1 Mod Type", 5 },
        { 32, "drum1ModDepth", "Drum 1 Mod Depth", 127 },
        { 33, "drum1ModSync", "Drum 1 Mod Sync", 2 },
        { 34, "drum2Level", "Drum 2 Level", 0 },
        { 161, "drum9ModSync", "Drum 9 Mod Sync", 2 },
        { 162, "synth1Mute", "Synth 1 Mute", 2 },
        { 164, "synth1FxSelect", "Synth 1 FX Select", 3 },
        { 165, "synth1FxSend", "Synth 1 FX Send", 2 },
        { 166, "synth1mode", "Synth 1 mode", 16 },
        { 167, "synth1wave", "Synth 1 wave", 77 },
        { 169, "synth1edit2", "Synth 1 edit2", 191 },
        { 171, "synth1cutoff", "Synth 1 cutoff", 128 },
        { 172, "synth1egIntensity", "Synth 1 egIntensity", 127 },
        { 180, "synth1tuneCents", "Synth 1 tuneCents", 101 },
        { 183, "synth1modDest", "Synth 1 modDest", 6 },
        { 187, "synth2Mute", "Synth 2 Mute", 2 },
        { 286, "synth5modBpmSync", "Synth 5 modBpmSync", 2 },
    };
    for (const auto& row : rows)
    {
        const auto& p = *params[static_cast<std::size_t>(row.index)];
        EXPECT_EQ(p.getParameterID(), row.id) << row.index;
        EXPECT_EQ(p.getName(100), row.name) << row.id;
        EXPECT_EQ(p.getVersionHint(), 1) << row.id;
        EXPECT_EQ(p.isDiscrete(), row.steps > 0) << row.id;
        // A continuous parameter reports JUCE's default step count, not the 0 that marks it in
        // this table.
        EXPECT_EQ(p.getNumSteps(), row.steps > 0 ? row.steps : juce::AudioProcessor::getDefaultNumParameterSteps())
            << row.id;
        EXPECT_TRUE(p.isAutomatable()) << row.id;
    }
}

TEST_F(HostParameters, IdsStayDistinctAfterTheVst3WrapperHashesThem)
{
    // The VST3 wrapper names each parameter by a 31-bit hash of its ID; two
    // equal hashes would make a host confuse the parameters.
    std::set<juce::String> ids;
    std::set<juce::uint32> hashes;
    for (auto* p : params)
    {
        ids.insert(p->getParameterID());
        // hashCode() is signed, so it is made unsigned before the mask drops the top bit. Two
        // hashes that differ in that bit alone thus count as equal.
        hashes.insert(static_cast<juce::uint32>(p->getParameterID().hashCode()) & 0x7fffffffu);
    }
    // A set drops duplicates, so equal sizes prove that no two entries coincide. The IDs are
    // checked on their own so that a repeated ID can be told from a mere hash collision.
    EXPECT_EQ(ids.size(), params.size());
    EXPECT_EQ(hashes.size(), params.size());
}

TEST_F(HostParameters, DefaultsAreTheSettingsAtCreationAndStayFixed)
{
    struct Row
    {
        const char* id;
        float value;
    };
    // Integer settings are normalised from their lowest value: wave 3 on a scale of 1 to 207 is
    // 2/206, and 128 bpm is 108/280.
    const Row rows[] = {
        { "master", 0.8f },          { "tempo", (128.0f - 20.0f) / 280.0f },
        { "drum1Level", 0.72f },     { "drum1Pan", 0.5f },
        { "audioInputLevel", 0.5f }, { "drum3Wave", 2.0f / 206.0f },
        { "synth1cutoff", 1.0f },    { "synth1level", 91.0f / 127.0f },
        { "synth1pan", 0.5f },
    };
    for (const auto& row : rows)
    {
        auto& p = byId(row.id);
        EXPECT_NEAR(p.getDefaultValue(), row.value, 1e-6f) << row.id;
        // The remembered value starts at the default, so the first panel notification finds no
        // change to report.
        EXPECT_FLOAT_EQ(p.lastValue.load(), p.getDefaultValue()) << row.id;
        EXPECT_FALSE(p.inGesture);
        EXPECT_EQ(p.quietCount, 0);
    }

    // Writes the setting after the parameters exist: the default must keep the value from
    // creation, while getValue() follows the live setting.
    processor.settings.master = 0.2f;
    EXPECT_FLOAT_EQ(byId("master").getDefaultValue(), 0.8f);
    EXPECT_FLOAT_EQ(byId("master").getValue(), 0.2f);
}

TEST_F(HostParameters, MasterVolumeReadsInDecibelsAndTakesTheOldNormalisedText)
{
    auto& p = byId("master");
    // 20 log10(0.41) is about -7.74. The length limit of 2 is shorter than the text, yet the whole
    // text is expected.
    EXPECT_EQ(p.getText(0.41f, 2), "-7.7 dB");
    EXPECT_EQ(p.getText(1.0f, 100), "0.0 dB");
    EXPECT_EQ(p.getLabel(), "dB");
    const float unchanged = p.getValue();
    struct Row
    {
        const char* text;
        float value;
    };
    // "1.7" is too high both as decibels, where master ends at 0 dB, and as a normalised value, so
    // it changes nothing. "-3" is a valid level and gives a gain of about 0.708.
    const Row rows[] = {
        { "0.25", 0.25f }, // no master volume reads +0.25 dB: the old normalised form
        { "1.7", unchanged },
        { "-3", std::pow(10.0f, -3.0f / 20.0f) },
        { "junk", unchanged },
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(p.getValueForText(row.text), row.value) << row.text;
}

TEST_F(HostParameters, IntSettingsRoundToNearestEvenAndRememberWhatTheyHold)
{
    auto& s = processor.settings;
    struct Row
    {
        const char* id;
        float n;
        // A reference to the live setting, so the load after setValue() sees the new value; a
        // std::atomic could not be copied into the row anyway.
        const std::atomic<int>& setting;
        int expected;
    };
    // The stored value is the low end plus n times the range, rounded: for the drum wave 1 + 206 =
    // 207 at the top. Numbers outside 0 to 1 stop at the ends, so 1.5 gives 300 bpm and not 440.
    const Row rows[] = {
        { "tempo", 0.5f, s.bpm, 160 },
        { "tempo", 1.0f, s.bpm, 300 },
        { "tempo", 0.0f, s.bpm, 20 },
        { "tempo", 0.301f, s.bpm, 104 }, // 20 + 84.28
        { "tempo", 1.5f, s.bpm, 300 },
        { "tempo", -0.5f, s.bpm, 20 },
        { "drum1FxSelect", 0.25f, s.select[0], 0 }, // a tie 0.5 goes to the even 0
        { "drum1FxSelect", 0.75f, s.select[0], 2 }, // and 1.5 to 2
        { "drum4ModDepth", 0.0f, s.drumModDepth[3], -63 },
        { "drum4ModDepth", 1.0f, s.drumModDepth[3], 63 },
        { "fx2Type", 1.0f, s.fxType[1], 15 },
        { "drum9Wave", 1.0f, s.sample[8], 207 },
    };
    for (const auto& row : rows)
    {
        auto& p = byId(row.id);
        p.setValue(row.n);
        EXPECT_EQ(row.setting.load(), row.expected) << row.id << " " << row.n;
        // The stored value, not the host's number, so the panel notification
        // sees no change.
        EXPECT_FLOAT_EQ(p.lastValue.load(), p.getValue()) << row.id << " " << row.n;
    }

    HostEar ear;
    processor.addListener(&ear);
    // 0.301 is stored as 104 bpm, which reads back as 84/280 = 0.3. If 0.301 were remembered
    // instead, the next notification would take the rounding for a panel move and send it back to
    // the host.
    byId("tempo").setValue(0.301f);
    // One call would be enough to report a change; the four after it would also let a gesture
    // begin and end, so an echo of either kind would show.
    for (int i = 0; i < 5; ++i)
        notifyHostParametersFromUi(params);
    // The listener is a local of this test and is destroyed before the processor, so it must be
    // detached first.
    processor.removeListener(&ear);
    EXPECT_TRUE(ear.changes.empty());
    EXPECT_TRUE(ear.begins.empty());
}

TEST_F(HostParameters, FloatAndBoolSettingsFollowTheirRanges)
{
    auto& s = processor.settings;
    byId("master").setValue(0.41f);
    EXPECT_FLOAT_EQ(s.master.load(), 0.41f);
    byId("drum2Pan").setValue(0.25f);
    // Pan runs from -1 to 1, so 0.25 becomes -1 + 0.25 * 2 = -0.5.
    EXPECT_FLOAT_EQ(s.pan[1].load(), -0.5f);
    byId("audioInputLevel").setValue(1.0f);
    EXPECT_FLOAT_EQ(s.audioInputLevel.load(), 2.0f);
    EXPECT_FLOAT_EQ(byId("audioInputLevel").getValue(), 1.0f);

    struct Row
    {
        const char* id;
        float n;
        const std::atomic<bool>& setting;
        bool expected;
    };
    // A switch turns on from 0.5 upwards. The mute flags hold the nine drums first, at 0 to 8, so
    // synth 2 is at 9 + 1 = 10.
    const Row rows[] = {
        { "audioInThru", 0.5f, s.audioInThru, true },
        { "audioInThru", 0.49f, s.audioInThru, false },
        { "fxChain23", 1.0f, s.chain23, true },
        { "drum5Solo", 0.5f, s.solo[4], true },
        { "synth2Mute", 0.7f, s.mute[10], true },
        { "synth2Mute", 0.2f, s.mute[10], false },
        { "drum1Accent", 0.0f, s.drumAccentEnabled[0], false },
    };
    for (const auto& row : rows)
    {
        auto& p = byId(row.id);
        p.setValue(row.n);
        EXPECT_EQ(row.setting.load(), row.expected) << row.id << " " << row.n;
        // The parameter reads back the stored state, so 0.7 from the host becomes 1 and 0.2
        // becomes 0.
        EXPECT_FLOAT_EQ(p.getValue(), row.expected ? 1.0f : 0.0f) << row.id;
    }
}

TEST_F(HostParameters, ANanFromTheHostChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Tempo covers the integer path and master the float path. Converting NaN to an int is
    // undefined in C++, and clamping does not reliably remove it, so it has to be turned away
    // before either step.
    byId("tempo").setValue(nan);
    byId("master").setValue(nan);
    EXPECT_EQ(processor.settings.bpm.load(), 128);
    EXPECT_FLOAT_EQ(processor.settings.master.load(), 0.8f);
    // The text goes through the parser instead of setValue(), and the answer there is the current
    // value.
    EXPECT_FLOAT_EQ(byId("master").getValueForText("nan"), 0.8f);
}

TEST_F(HostParameters, SynthPartsGoThroughTheModeDependentStore)
{
    auto& parts = processor.synthParts;
    byId("synth1cutoff").setValue(1.0f);
    EXPECT_EQ(parts.get(0, Parameter::Cutoff), 127);
    byId("synth1edit2").setValue(0.0f);
    EXPECT_EQ(parts.get(0, Parameter::Edit2), -63);

    // Mode 2 narrows edit2 to -3..3: the host's top value is stored as 3, and
    // the parameter then reports and remembers what was stored.
    byId("synth3mode").setValue(2.0f / 15.0f);
    // The mode has to be stored before edit2 is set, because it decides the range that edit2 is
    // held to.
    EXPECT_EQ(parts.get(2, Parameter::Mode), 2);
    auto& edit2 = byId("synth3edit2");
    edit2.setValue(1.0f);
    EXPECT_EQ(parts.get(2, Parameter::Edit2), 3);
    // The parameter's scale stays at -63 to 127 even in mode 2, so the stored 3 reads as (3 +
    // 63)/190.
    EXPECT_FLOAT_EQ(edit2.getValue(), 66.0f / 190.0f);
    EXPECT_FLOAT_EQ(edit2.lastValue.load(), edit2.getValue());

    // Pan and level also move the part's mixer values.
    byId("synth5pan").setValue(1.0f);
    EXPECT_EQ(parts.get(4, Parameter::Pan), 63);
    // The mixer index is the nine drums plus the synth's own index, 9 + 4 = 13. The part's pan of
    // 63 is the mixer's 1.0.
    EXPECT_FLOAT_EQ(processor.settings.pan[13].load(), 1.0f);
    byId("synth5level").setValue(0.0f);
    EXPECT_FLOAT_EQ(processor.settings.level[13].load(), 0.0f);

    // Other parts are left alone.
    EXPECT_EQ(parts.get(1, Parameter::Cutoff), 127);
    EXPECT_EQ(parts.get(1, Parameter::Edit2), 0);
}

TEST_F(HostParameters, APanelChangeReachesTheHostAsOneGesture)
{
    HostEar ear;
    processor.addListener(&ear);
    // Writes the setting directly, as a panel change does, and not through setValue(). The
    // remembered value therefore stays at 0.8, and that difference is what the first notification
    // finds.
    processor.settings.master = 0.41f;
    // The first call begins the gesture and reports the value; the other four are quiet, and the
    // last of them ends it.
    for (int i = 0; i < 5; ++i)
        notifyHostParametersFromUi(params);
    processor.removeListener(&ear);

    // An ASSERT, since the lines below read the first element.
    ASSERT_EQ(ear.changes.size(), 1u);
    EXPECT_EQ(ear.changes[0].index, 0);
    EXPECT_FLOAT_EQ(ear.changes[0].value, 0.41f);
    EXPECT_EQ(ear.begins, std::vector<int> { 0 });
    EXPECT_EQ(ear.ends, std::vector<int> { 0 });
    // Reporting to the host must leave the panel's value as it was.
    EXPECT_FLOAT_EQ(processor.settings.master.load(), 0.41f);
}

TEST_F(HostParameters, AGestureLastsUntilTheFourthQuietCall)
{
    HostEar ear;
    processor.addListener(&ear);
    auto& tempo = processor.settings.bpm;
    const int index = byId("tempo").getParameterIndex();

    tempo = 140;
    notifyHostParametersFromUi(params);
    notifyHostParametersFromUi(params); // quiet
    // This move also restarts the count of quiet calls. Had the earlier quiet call still counted,
    // the third one in the loop below would be the fourth and would end the gesture too soon.
    tempo = 150; // a further move joins the running gesture
    notifyHostParametersFromUi(params);
    for (int quiet = 1; quiet <= 3; ++quiet)
        notifyHostParametersFromUi(params);
    EXPECT_TRUE(ear.ends.empty());
    // The fourth quiet call in a row since the move to 150, and the one that ends the gesture.
    notifyHostParametersFromUi(params);
    processor.removeListener(&ear);

    ASSERT_EQ(ear.changes.size(), 2u);
    EXPECT_EQ(ear.changes[0].index, index);
    // 140 bpm is (140 - 20)/280 and 150 bpm is (150 - 20)/280. Both fall within one begin and one
    // end.
    EXPECT_FLOAT_EQ(ear.changes[0].value, 120.0f / 280.0f);
    EXPECT_FLOAT_EQ(ear.changes[1].value, 130.0f / 280.0f);
    EXPECT_EQ(ear.begins, std::vector<int> { index });
    EXPECT_EQ(ear.ends, std::vector<int> { index });
    EXPECT_EQ(tempo.load(), 150);
}
