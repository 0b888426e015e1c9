/*
 * Drives the metronome one sample at a time and checks when beats start, how the clicks sound and
 * which output they reach. A test prepares a sample rate, sets the mode, then arms or starts it,
 * and after that each processSample call advances the beat clock and returns the main and
 * individual pairs with flags for a beat start and a finished count-in. Because the clock moves
 * only with these calls, beat positions can be checked to the exact sample.
 */
#include "dsp/Metronome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kiv::dsp::Metronome;
using kiv::dsp::MetronomeMode;

namespace
{

// At 120 bpm this rate gives 24000 samples per beat, the spacing used in many of the checks below.
constexpr double kRate = 48000.0;

// Returns a metronome that is armed for playback without recording, so its next sample is the
// first beat of a bar.
Metronome makeMetronome(MetronomeMode mode, int beatsPerBar = 4)
{
    Metronome m;
    m.prepare(kRate);
    m.mode = std::uint8_t(mode);
    m.armForPlay();
    m.beatsPerBar = beatsPerBar;
    return m;
}

struct ClickShape
{
    // Largest absolute sample value, so a negative half-wave counts as much as a positive one.
    float peak = 0.0f;
    int signChanges = 0;
};

// Renders one full click from a beat start and measures it.
ClickShape measureClick(Metronome& m, double tempo)
{
    // The metronome must stand at the start of a beat. Afterwards it is kClickLength samples into
    // that beat, and the caller has to run the rest before measuring the next one.
    ClickShape shape;
    float last = 0.0f;
    for (int n = 0; n < Metronome::kClickLength; ++n)
    {
        const float v = m.processSample(tempo).main.left;
        shape.peak = std::max(shape.peak, std::fabs(v));
        if ((v > 0.0f && last < 0.0f) || (v < 0.0f && last > 0.0f))
            ++shape.signChanges;
        // Keeps the last non-zero value, so a sample of exactly 0 between two half-waves neither
        // hides a crossing nor counts as one. The opening sin(0) is ignored in the same way.
        if (v != 0.0f)
            last = v;
    }
    return shape;
}

} // namespace

TEST(Metronome, AlwaysModeClicksOnEveryBeatWithAccentedBarStarts)
{
    Metronome m = makeMetronome(MetronomeMode::On, 4);
    std::vector<long> beatSamples;
    std::vector<bool> accents;
    for (long n = 0; n < 9 * 24000; ++n)
    {
        const auto out = m.processSample(120.0);
        if (out.beatStarted)
        {
            beatSamples.push_back(n);
            // The flag is read in the sample that starts the beat, so it belongs to this click.
            // Beats 0, 4 and 8 are expected to be accented.
            accents.push_back(m.accentClick);
        }
        EXPECT_FALSE(out.countInFinished);
    }
    ASSERT_EQ(beatSamples.size(), 9u);
    for (std::size_t k = 0; k < beatSamples.size(); ++k)
    {
        EXPECT_EQ(beatSamples[k], long(k) * 24000) << "beat " << k;
        EXPECT_EQ(accents[k], k % 4 == 0) << "beat " << k;
    }
}

TEST(Metronome, AccentClickIsHigherAndLouder)
{
    Metronome m = makeMetronome(MetronomeMode::On, 2);
    const ClickShape accent = measureClick(m, 120.0);
    // Runs out the first beat so that the second measurement starts on beat 1, which is plain in a
    // bar of two.
    for (int n = Metronome::kClickLength; n < 24000; ++n)
        m.processSample(120.0);
    const ClickShape plain = measureClick(m, 120.0);

    // 2048 samples at 48 kHz: a sine crosses zero twice per cycle.
    const double seconds = Metronome::kClickLength / kRate;
    // The click lasts about 0.0427 s, so 1800 Hz gives about 154 crossings and the plain 1300 Hz
    // about 111. The margin of 2 covers the ends of the click.
    EXPECT_NEAR(accent.signChanges, 2 * 1800 * seconds, 2.0);
    EXPECT_NEAR(plain.signChanges, 2 * 1300 * seconds, 2.0);
    EXPECT_GT(accent.peak, 0.14f);
    EXPECT_LT(accent.peak, 0.17f);
    EXPECT_GT(plain.peak, 0.09f);
    EXPECT_LT(plain.peak, 0.12f);
}

TEST(Metronome, ClickSoundsFromTheBeatSampleForAtMost2048Samples)
{
    // 100 bpm: a beat every 28800 samples.
    Metronome m = makeMetronome(MetronomeMode::On);
    for (long n = 0; n < 3 * 28800; ++n)
    {
        const auto out = m.processSample(100.0);
        const long intoBeat = n % 28800;
        EXPECT_EQ(out.beatStarted, intoBeat == 0) << n;
        EXPECT_EQ(out.main.left, out.main.right);
        if (intoBeat == 0)
        {
            EXPECT_EQ(out.main.left, 0.0f) << "sin(0) at the beat sample";
        }
        else if (intoBeat == 1)
        {
            EXPECT_GT(out.main.left, 0.0f) << n;
        }
        else if (intoBeat >= Metronome::kClickLength)
        {
            ASSERT_EQ(out.main.left, 0.0f) << n;
        }
    }
}

TEST(Metronome, ClickIsCutShortByTheNextBeat)
{
    // 300 bpm at 8 kHz: a beat every 1600 samples, shorter than a click.
    Metronome m;
    m.prepare(8000.0);
    m.mode = std::uint8_t(MetronomeMode::On);
    m.armForPlay();
    for (int n = 0; n < 1600; ++n)
        m.processSample(300.0);
    // clickSample counts the samples already played of the current click. The next beat restarts
    // it at 0 and plays one sample, which leaves 1 instead of 1601.
    EXPECT_EQ(m.clickSample, 1600);
    EXPECT_TRUE(m.processSample(300.0).beatStarted);
    EXPECT_EQ(m.clickSample, 1);
}

TEST(Metronome, ModesRouteClicksByRecordingState)
{
    struct Case
    {
        MetronomeMode mode;
        bool recording;
        bool mainClicks;
        bool individualClicks;
    };
    // Each mode appears with and without recording. The Rec modes click only while recording, the
    // On modes in both states, and the two outputs never click together.
    const Case cases[] = {
        { MetronomeMode::Off, false, false, false },         { MetronomeMode::Off, true, false, false },
        { MetronomeMode::Rec0, false, false, false },        { MetronomeMode::Rec0, true, true, false },
        { MetronomeMode::Rec1, false, false, false },        { MetronomeMode::Rec1, true, true, false },
        { MetronomeMode::Rec2, false, false, false },        { MetronomeMode::Rec2, true, true, false },
        { MetronomeMode::On, false, true, false },           { MetronomeMode::On, true, true, false },
        { MetronomeMode::OnIndividual, false, false, true }, { MetronomeMode::OnIndividual, true, false, true },
    };
    for (const Case& c : cases)
    {
        Metronome m;
        m.prepare(kRate);
        m.mode = std::uint8_t(c.mode);
        if (c.recording)
            m.armForRecording(4);
        else
            m.armForPlay();
        float mainEnergy = 0.0f;
        float individualEnergy = 0.0f;
        int beats = 0;
        for (int n = 0; n < 30000; ++n)
        {
            const auto out = m.processSample(120.0);
            mainEnergy += std::fabs(out.main.left) + std::fabs(out.main.right);
            individualEnergy += std::fabs(out.individual.left) + std::fabs(out.individual.right);
            beats += out.beatStarted ? 1 : 0;
        }
        const int mode = int(c.mode);
        EXPECT_EQ(mainEnergy > 0.0f, c.mainClicks) << "mode " << mode << " recording " << c.recording;
        EXPECT_EQ(individualEnergy > 0.0f, c.individualClicks) << "mode " << mode << " recording " << c.recording;
        // 30000 samples hold the beats at 0 and 24000. A mode that makes no click in the current
        // state reports no beat starts either.
        EXPECT_EQ(beats, (c.mainClicks || c.individualClicks) ? 2 : 0) << "mode " << mode;
    }
}

TEST(Metronome, CountInFinishesOnTheBeatThatReachesItsLengthAndClickingGoesOn)
{
    struct Case
    {
        MetronomeMode mode;
        int beatsPerBar;
        long finishBeat; // -1: no count-in
    };
    // The finishing beat is the number of count-in bars times the beats per bar, counted from 0:
    // Rec2 in a bar of 3 ends on beat 6, at sample 144000. Rec0 and On have no count-in and record
    // from the start.
    const Case cases[] = {
        { MetronomeMode::Rec0, 4, -1 }, { MetronomeMode::Rec1, 4, 4 }, { MetronomeMode::Rec2, 4, 8 },
        { MetronomeMode::Rec2, 3, 6 },  { MetronomeMode::On, 4, -1 },
    };
    for (const Case& c : cases)
    {
        Metronome m;
        m.prepare(kRate);
        m.mode = std::uint8_t(c.mode);
        m.startWithCountIn(c.beatsPerBar);
        EXPECT_EQ(m.countingIn, c.finishBeat >= 0);
        EXPECT_EQ(m.recording, c.finishBeat < 0);

        long finishedAt = -1;
        int beats = 0;
        // Twelve beats reach past the longest count-in of eight, so clicking after the switch to
        // recording is covered too.
        for (long n = 0; n < 12 * 24000; ++n)
        {
            const auto out = m.processSample(120.0);
            if (out.countInFinished)
            {
                EXPECT_EQ(finishedAt, -1) << "count-in finished twice";
                finishedAt = n;
                EXPECT_TRUE(out.beatStarted);
            }
            beats += out.beatStarted ? 1 : 0;
        }
        const int mode = int(c.mode);
        EXPECT_EQ(finishedAt, c.finishBeat < 0 ? -1 : c.finishBeat * 24000) << "mode " << mode;
        EXPECT_EQ(beats, 12) << "every beat clicks, during and after the count-in; mode " << mode;
        EXPECT_TRUE(m.recording);
        EXPECT_FALSE(m.countingIn);
    }
}

TEST(Metronome, TempoIsClampedAndNonFiniteTempoRunsAt120)
{
    struct Case
    {
        double tempo;
        long samplesPerBeat;
    };
    // Finite tempos are held to 20..300 bpm: 1000 runs at 300, which is 9600 samples per beat, and
    // 0 or -50 at 20, which is 144000. Infinity is not held to 300 but falls back to 120 like NaN.
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 24000 },
        { std::numeric_limits<double>::infinity(), 24000 },
        { -std::numeric_limits<double>::infinity(), 24000 },
        { 150.0, 19200 },
        { 1000.0, 9600 },
        { 0.0, 144000 },
        { -50.0, 144000 },
    };
    for (const Case& c : cases)
    {
        Metronome m = makeMetronome(MetronomeMode::On);
        long second = -1;
        // Consumes the beat at sample 0, so the loop finds the second beat and its index equals
        // the beat length. The limit of 150000 lies just above the slowest case.
        m.processSample(c.tempo);
        for (long n = 1; n <= 150000 && second < 0; ++n)
            if (m.processSample(c.tempo).beatStarted)
                second = n;
        EXPECT_EQ(second, c.samplesPerBeat) << "tempo " << c.tempo;
    }
}

TEST(Metronome, StoppedMetronomeIsSilentAndKeepsItsState)
{
    Metronome m = makeMetronome(MetronomeMode::On);
    for (int n = 0; n < 100; ++n)
        m.processSample(120.0);
    m.stop();
    EXPECT_FALSE(m.running);
    // Taken 100 samples into a click, so both values are in mid-course. The 30000 samples that
    // follow exceed one beat, and a clock still running would start another.
    const double position = m.beatPosition;
    const int click = m.clickSample;
    for (int n = 0; n < 30000; ++n)
    {
        const auto out = m.processSample(120.0);
        ASSERT_EQ(out.main.left, 0.0f);
        ASSERT_FALSE(out.beatStarted);
    }
    EXPECT_EQ(m.beatPosition, position);
    EXPECT_EQ(m.clickSample, click);
}

TEST(Metronome, SwitchingToOffCutsARunningClick)
{
    Metronome m = makeMetronome(MetronomeMode::On);
    for (int n = 0; n < 10; ++n)
        m.processSample(120.0);
    // The mode is read while a click is sounding, so the very next sample has to be 0, with no
    // fade.
    m.mode = std::uint8_t(MetronomeMode::Off);
    for (int n = 10; n < Metronome::kClickLength; ++n)
        ASSERT_EQ(m.processSample(120.0).main.left, 0.0f) << n;
}

TEST(Metronome, BarOfNoBeatsAccentsEveryClick)
{
    // A bar of 0 has no beat count to take a remainder by. Each beat is then treated as a bar
    // start.
    Metronome m = makeMetronome(MetronomeMode::On, 0);
    int beats = 0;
    for (long n = 0; n < 3 * 24000; ++n)
    {
        if (m.processSample(120.0).beatStarted)
        {
            ++beats;
            EXPECT_TRUE(m.accentClick) << n;
        }
    }
    EXPECT_EQ(beats, 3);
}

TEST(Metronome, BeatsPerBarFollowsThePatternBar)
{
    // The result follows step length in beats times steps: 0.25 x 16 = 4, and 16 thirds, about
    // 5.33, give 5. Half a beat gives 1, 32 beats give 16, and a NaN step length gives 4.
    EXPECT_EQ(Metronome::beatsPerBarFor(0.25, 16), 4);
    EXPECT_EQ(Metronome::beatsPerBarFor(0.25, 12), 3);
    EXPECT_EQ(Metronome::beatsPerBarFor(1.0 / 3.0, 16), 5);
    EXPECT_EQ(Metronome::beatsPerBarFor(0.125, 4), 1);
    EXPECT_EQ(Metronome::beatsPerBarFor(0.25, 128), 16);
    EXPECT_EQ(Metronome::beatsPerBarFor(std::numeric_limits<double>::quiet_NaN(), 16), 4);
}

TEST(Metronome, ModeNamesAreClamped)
{
    EXPECT_STREQ(kiv::dsp::metronomeModeName(0), "Off");
    EXPECT_STREQ(kiv::dsp::metronomeModeName(3), "Rec2");
    EXPECT_STREQ(kiv::dsp::metronomeModeName(5), "On->3/4");
    // Values outside 0..5 take the nearest end: -2 reads as mode 0 and 9 as mode 5.
    EXPECT_STREQ(kiv::dsp::metronomeModeName(-2), "Off");
    EXPECT_STREQ(kiv::dsp::metronomeModeName(9), "On->3/4");
}
