// Host parameter texts: what a DAW's automation lane and generic editor show,
// and how a typed value reads back.
#include <gtest/gtest.h>

#include "plugin/HostParameters.h"
#include "plugin/KIVStudioProcessor.h"
#include "core/SettingTable.h"
#include "support/KitFolder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{
using kiv::core::Display;

// Each test gets its own fixture and so its own processor, which is why tests can write to
// processor.settings without putting anything back.
class HostParameterText : public ::testing::Test
{
protected:
    // An unknown id records a failure but still returns the first parameter, since a reference has
    // to refer to something. The test then runs on, so later mismatches under the same id can be
    // ignored.
    KIVHostParameter& byId(const juce::String& id)
    {
        for (auto* p : params)
            if (p->getParameterID() == id)
                return *p;
        ADD_FAILURE() << "no parameter " << id;
        return *params.front();
    }

    KIVStudioProcessor processor;
    // Bound from processor, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    const std::vector<KIVHostParameter*>& params = processor.getHostParameters();
};

// Turns a normalised value into gain on a straight line from lo to hi, then into dB. With a range
// of 0..2, 0.5 is gain 1 and gives 0 dB, and 1.0 gives about +6 dB. A gain of 0 gives minus
// infinity, which callers must keep out of a tolerance check.
double decibels(float gainNormalised, const kiv::plugin::ValueText& t)
{
    return 20.0 * std::log10(t.lo + gainNormalised * (t.hi - t.lo));
}
} // namespace

TEST_F(HostParameterText, EveryParameterReadsBackWhatItsTextShows)
{
    // Effect 1 is a tempo-synced delay, so its edit 1 shows note values.
    processor.settings.fxType[0] = 1;
    for (auto* p : params)
    {
        const auto id = p->getParameterID();
        if (p->isDiscrete())
        {
            // Every step: the same step back, and a text no other step has,
            // so a host's list of value names is unambiguous.
            const int steps = p->getNumSteps();
            // Named values take their text from a list, so a list of the wrong length would leave
            // a step without a name or a name without a step.
            if (p->valueText.display == Display::Named)
            {
                EXPECT_EQ(p->valueText.names.size(), static_cast<std::size_t>(steps))
                    << id << ": a name for every value";
            }
            // Fresh for each parameter: two parameters may share a text such as "On", but two
            // steps of one parameter may not.
            std::set<juce::String> texts;
            for (int k = 0; k < steps; ++k)
            {
                // Dividing by steps - 1 puts the first step at 0 and the last at exactly 1. With
                // 16 effect types, step 9 is 9/15. A discrete parameter needs at least two steps
                // here, or this would be 0/0.
                const float v = static_cast<float>(k) / static_cast<float>(steps - 1);
                const auto text = p->getText(v, 100);
                EXPECT_TRUE(texts.insert(text).second) << id << " repeats " << text;
                EXPECT_FLOAT_EQ(p->getValueForText(text), v) << id << " " << text;
            }
            continue;
        }
        // A continuous parameter has no steps to list, so 1001 evenly spaced values stand in for
        // its range, both ends included. Its text is rounded, so the value read back may differ a
        // little from the one shown.
        const auto& t = p->valueText;
        for (int k = 0; k <= 1000; ++k)
        {
            const float v = static_cast<float>(k) / 1000.0f;
            const auto text = p->getText(v, 100);
            const float back = p->getValueForText(text);
            if (t.display == Display::Decibels)
            {
                // The bottom of the range must come back as exactly 0. Its level is minus
                // infinity, and the difference of two infinities is not a number, so the dB
                // comparison below would fail even for a correct answer. Elsewhere the comparison
                // is in dB because the text is rounded in dB: one decimal is at most 0.05 dB off,
                // within the 0.1 allowed.
                if (k == 0)
                    EXPECT_EQ(back, 0.0f) << id << " " << text;
                else
                    EXPECT_NEAR(decibels(back, t), decibels(v, t), 0.1) << id << " " << text;
            }
            else
            {
                // The tolerance is one unit of the shown range. For a tempo of 20..300 that is
                // 1/280, enough for a text rounded to whole bpm.
                EXPECT_NEAR(back, v, 1.0 / (t.hi - t.lo)) << id << " " << text;
            }
        }
    }
}

TEST_F(HostParameterText, ValuesShowInTheirOwnTerms)
{
    // The index counts from 0, so these are the types of fx2 and fx3, while fx1 keeps the type it
    // starts with. The same edit value, 99/127, then has to show as a note value for fx2 and as a
    // plain number for the other two.
    processor.settings.fxType[1] = 3; // tempo-synced delay with modulation
    processor.settings.fxType[2] = 2; // free delay: edit 1 is a time
    struct Row
    {
        const char* id;
        float n;
        const char* text;
    };
    // Most fractions are written as step over span. Tempo 108/280 is 20 + 108 = 128 bpm, and a mod
    // depth of 51/126 is 51 - 63 = -12. The others test rounding: 0.72 of 127 is 91.44 and shows
    // 91, pan 0.75 is 94.5 - 63 = 31.5 and shows R32, and a switch turns on at 0.5 but not at
    // 0.49.
    const Row rows[] = {
        { "tempo", 108.0f / 280.0f, "128 bpm" },
        { "tempo", 0.0f, "20 bpm" },
        { "master", 0.8f, "-1.9 dB" },
        { "master", 0.0f, "-inf dB" },
        { "audioInputLevel", 0.5f, "0.0 dB" },
        { "audioInputLevel", 1.0f, "+6.0 dB" },
        { "tubeGain", 1.0f, "127" },
        { "drumAccentLevel", 64.0f / 127.0f, "64" },
        { "drum1Level", 0.72f, "91" },
        { "drum1Pitch", 0.5f, "0" },
        { "drum1Pitch", 0.0f, "-63" },
        { "drum1ModDepth", 51.0f / 126.0f, "-12" },
        { "synth1tuneCents", 0.0f, "-50" },
        { "drum1Wave", 0.0f, "1" },
        // Pan as the drum engine rounds it: -0.5 is step -32.
        { "drum1Pan", 0.25f, "L32" },
        { "drum1Pan", 0.5f, "C" },
        { "drum1Pan", 0.75f, "R32" },
        { "synth1pan", 0.0f, "L63" },
        { "synth1pan", 95.0f / 126.0f, "R32" },
        { "audioInThru", 1.0f, "On" },
        { "audioInThru", 0.49f, "Off" },
        { "drum1Mute", 0.5f, "On" },
        { "drum1AmpEg", 1.0f, "On" },
        { "drum1AmpEg", 0.0f, "Off" },
        { "synth1ampEgDecay", 1.0f, "On" },
        { "synth1modBpmSync", 0.0f, "Off" },
        { "synth1mode", 0.0f, "Two oscillators" },
        { "synth1mode", 2.0f / 15.0f, "Chord" },
        { "synth1mode", 7.0f / 15.0f, "FM by sine" },
        { "synth1mode", 1.0f, "Input comb" },
        { "synth1filter", 0.0f, "Low-pass" },
        { "synth1filter", 1.0f, "Band-pass added to the input" },
        { "synth1modType", 0.75f, "Random sample-and-hold" },
        { "synth1modDest", 0.6f, "Edit1" },
        { "synth1modDest", 1.0f, "Cutoff" },
        { "drum1ModType", 0.75f, "Sample-and-hold" },
        { "drum1ModType", 1.0f, "Envelope" },
        { "drum1ModDest", 1.0f, "Pan" },
        { "fx1Type", 0.0f, "Two-tap feedback room" },
        { "fx1Type", 1.0f / 15.0f, "Tempo-synced cross-feedback delay" },
        { "fx1Type", 9.0f / 15.0f, "Pitch shifter" },
        { "fx1Type", 1.0f, "Resonant high-pass filter" },
        // Edit 1 of a synced delay: the note value that the edit chooses.
        { "fx2Edit1", 0.0f, "1/16 beat (0)" },
        { "fx2Edit1", 99.0f / 127.0f, "1 beat (99)" },
        { "fx2Edit1", 1.0f, "4 beats (127)" },
        { "fx3Edit1", 99.0f / 127.0f, "99" },
        { "fx1Edit1", 99.0f / 127.0f, "99" },
        { "synth1wave", 1.0f, "76" },
        { "synth1edit2", 0.0f, "-63" },
        { "drum1FxSelect", 1.0f, "2" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(byId(row.id).getText(row.n, 100), row.text) << row.id << " " << row.n;

    EXPECT_EQ(byId("tempo").getLabel(), "bpm");
    EXPECT_EQ(byId("audioInputLevel").getLabel(), "dB");
    EXPECT_EQ(byId("drum1Pan").getLabel(), "");
    EXPECT_EQ(byId("synth1mode").getLabel(), "");
}

TEST_F(HostParameterText, TypedTextsReadInTheParametersOwnTerms)
{
    // These current values are what a rejected text must give back. The switch is on and the pan
    // off centre, so a parser that fell back to 0 or to the centre would be noticed.
    processor.settings.fxType[0] = 1;
    processor.settings.bpm = 100;
    processor.settings.master = 0.5f;
    processor.settings.audioInThru = true;
    processor.settings.pan[0] = 0.25f;
    // Normalised values lie in 0..1, so -1 cannot be mistaken for an expected result.
    const float unchanged = -1.0f;
    struct Row
    {
        const char* id;
        const char* text;
        float n; // unchanged: the parameter's current value
    };
    // The input level spans gain 0..2, so 0.5 dB is a gain of about 1.059 and a normalised value
    // of about 0.530. That is far enough from 0.5 to tell a reading in dB from a normalised one.
    const float inputGain = std::pow(10.0f, 0.5f / 20.0f);
    // A number is tried in the parameter's own terms first. A decimal that does not fit there,
    // such as 0.5 for a tempo, is taken as normalised, but not if it carries a unit, and a bare
    // "1" is not taken so either. For a synced delay "4" is edit 4 while "4 BEATS" is a note
    // value, and an edit in brackets decides over the fraction before it. The typeset minus is a
    // literal of its own because a hex escape would swallow the digits after it.
    const Row rows[] = {
        { "tempo", "140", 120.0f / 280.0f },
        { "tempo", "140 BPM", 120.0f / 280.0f },
        { "tempo", " 140bpm ", 120.0f / 280.0f },
        { "tempo", "140.0", 120.0f / 280.0f },
        { "tempo", "0.5", 0.5f }, // the old normalised text
        { "tempo", "1.000", 1.0f }, // likewise: the old text of the top
        { "tempo", "0.5 bpm", unchanged },
        { "tempo", "1", unchanged },
        { "tempo", "301", unchanged },
        { "tempo", "12abc", unchanged },
        { "tempo", "", unchanged },
        { "tempo", "inf", unchanged },
        { "tempo", "1e2", unchanged },
        { "master", "-6 dB", std::pow(10.0f, -6.0f / 20.0f) },
        { "master", "-6.0db", std::pow(10.0f, -6.0f / 20.0f) },
        { "master", "0", 1.0f },
        { "master", "-INF dB", 0.0f },
        { "master", "0.41", 0.41f },
        { "master", "+3 dB", unchanged },
        { "master", "0.41 dB", unchanged },
        // Any level up to +6 dB is a value of the input level's range, so a
        // decimal there is read as dB.
        { "audioInputLevel", "0.5", inputGain / 2.0f },
        { "audioInputLevel", "+6.0 dB", std::pow(10.0f, 0.3f) / 2.0f },
        { "audioInputLevel", "+6.1 dB", unchanged },
        { "drum1Pan", "L32", 31.0f / 126.0f },
        { "drum1Pan", "l 32", 31.0f / 126.0f },
        { "drum1Pan", "c", 0.5f },
        { "drum1Pan", "R63", 1.0f },
        { "drum1Pan", "-32", 31.0f / 126.0f },
        { "drum1Pan",
          "\xe2\x88\x92"
          "32",
          31.0f / 126.0f }, // a typeset minus
        { "drum1Pan", "0.75", 0.75f },
        { "drum1Pan", "L64", unchanged },
        { "drum1Pan", "L-3", unchanged },
        { "drum1Pan", "left", unchanged },
        { "drum1Level", "91", 91.0f / 127.0f },
        { "drum1Level", "0.5", 0.5f },
        { "drum1Level", "128", unchanged },
        { "audioInThru", "off", 0.0f },
        { "audioInThru", "ON", 1.0f },
        { "audioInThru", "0", 0.0f },
        { "audioInThru", "0.7", 0.7f },
        { "audioInThru", "2", unchanged },
        { "audioInThru", "yes", unchanged },
        { "fx1Type", "pitch shifter", 9.0f / 15.0f },
        { "fx1Type", "  DECIMATOR ", 12.0f / 15.0f },
        { "fx1Type", "9", 9.0f / 15.0f },
        { "fx1Type", "0.6", 0.6f },
        { "fx1Type", "16", unchanged },
        { "fx1Type", "pitch", unchanged },
        { "synth1mode", "chord", 2.0f / 15.0f },
        { "synth1modDest", "edit2", 0.8f },
        { "drum1ModType", "sample-and-hold", 0.75f },
        { "synth1modDepth", "-12", 51.0f / 126.0f },
        { "fx1Edit1", "1/8 beat (20)", 20.0f / 127.0f },
        { "fx1Edit1", "1/4 beat", 43.0f / 127.0f }, // the first edit that gives a quarter beat
        { "fx1Edit1", "1/4", 43.0f / 127.0f },
        { "fx1Edit1", "4 BEATS", 113.0f / 127.0f },
        { "fx1Edit1", "4", 4.0f / 127.0f },
        { "fx1Edit1", "1/5 beat", unchanged },
        { "fx1Edit1", "1/8 beat (200)", unchanged },
    };
    for (const auto& row : rows)
    {
        auto& p = byId(row.id);
        // The current value is read from the parameter itself, so the rows need not repeat how
        // each setting is normalised.
        const float expected = row.n == unchanged ? p.getValue() : row.n;
        // The texts are decoded as UTF-8 because the typeset minus takes three bytes, which would
        // not arrive as one character otherwise.
        EXPECT_FLOAT_EQ(p.getValueForText(juce::CharPointer_UTF8(row.text)), expected)
            << row.id << " '" << row.text << "'";
    }
    // Digits beyond a double's range are no number, not 0 (which is centre).
    auto& pan = byId("drum1Pan");
    EXPECT_FLOAT_EQ(pan.getValueForText(juce::String::repeatedString("9", 400)), pan.getValue());
}

TEST_F(HostParameterText, ClockModesShowByTheirNames)
{
    // Not a host parameter, but declared with its names like the others.
    const auto t = kiv::plugin::valueTextOf(kiv::core::declared::midiClockMode, processor.settings, 0);
    EXPECT_EQ(t.text(0.0f), "INTERNAL");
    EXPECT_EQ(t.text(0.5f), "EXTERNAL");
    EXPECT_EQ(t.text(1.0f), "AUTO");
    EXPECT_EQ(t.valueFor("auto"), 1.0f);
    EXPECT_EQ(t.valueFor("automatic"), std::nullopt);
}

TEST_F(HostParameterText, WaveParametersShowTheNamesOfTheirSounds)
{
    auto& drumWave = byId("drum2Wave");
    auto& synthWave = byId("synth1wave");
    // Drum sounds count from 1 and synth waves from 0: slot(1) is 0 and slot(2) is 1/206, while
    // wave(1) is already 1/76.
    const auto slot = [](int n) { return static_cast<float>(n - 1) / 206.0f; };
    const auto wave = [](int n) { return static_cast<float>(n) / 76.0f; };
    // Without a names file: the numbers, as before.
    EXPECT_EQ(drumWave.getText(slot(2), 100), "2");
    EXPECT_EQ(synthWave.getText(wave(1), 100), "1");

    const auto dir = kiv::test::kitWith("kiv-value-text-kit", 3, 10);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the loads below read them. The leading zeros of "001" are not shown later:
    // the text is "1 Kick 1".
    std::ofstream(dir / "kit-names.txt") << "001 Kick 1\n002 Snare Hard\n";
    std::ofstream(dir / "pcm-names.txt") << "1 Saw\n";
    processor.loadDrumFolder(dir.string());
    processor.loadSynthPcmFolder(dir.string());
    // The names appear only once the banks are published, so the test waits for both and stops
    // here if they do not come; the checks below would otherwise see bare numbers.
    ASSERT_TRUE(kiv::test::waitFor(
        [&] { return processor.drumBankPublications() == 1 && processor.pcmBankPublications() == 1; }));

    EXPECT_EQ(drumWave.getText(slot(1), 100), "1 Kick 1");
    EXPECT_EQ(drumWave.getText(slot(2), 100), "2 Snare Hard");
    EXPECT_EQ(drumWave.getText(slot(3), 100), "3"); // loaded, but not named
    // A sound can be typed as the full text, as its name alone in any case, or as its number,
    // which also works for a slot without a name.
    EXPECT_FLOAT_EQ(drumWave.getValueForText("2 Snare Hard"), slot(2));
    EXPECT_FLOAT_EQ(drumWave.getValueForText("snare hard"), slot(2));
    EXPECT_FLOAT_EQ(drumWave.getValueForText("3"), slot(3));
    EXPECT_FLOAT_EQ(drumWave.getValueForText("Cowbell"), drumWave.getValue()); // no such sound: unchanged

    // A synth part's wave names a PCM wave only in the PCM modes.
    EXPECT_EQ(synthWave.getText(wave(1), 100), "1");
    // Part 9 here is the one behind synth1wave. Nothing is loaded again after the mode change: the
    // text follows the mode the part has when it is asked.
    processor.setSynthParameter(9, static_cast<int>(kiv::synth::Parameter::Mode), 14);
    EXPECT_EQ(synthWave.getText(wave(1), 100), "1 Saw");
    EXPECT_FLOAT_EQ(synthWave.getValueForText("saw"), wave(1));
    std::filesystem::remove_all(dir);
}
