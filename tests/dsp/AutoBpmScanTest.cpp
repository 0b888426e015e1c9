/*
 * Drives a tempo scanner one sample at a time with synthetic hits and checks at which sample a
 * scan ends and what tempo it reports. Onset lists come from steadyOnsets or are built by hand,
 * and feed turns them into samples until the state leaves Scanning. A scan has to be prepared with
 * a rate and then started before it takes input. A result rests on six peaks, hence five
 * intervals, so several checks compare the end sample with the onset that closes the fifth good
 * interval.
 */
#include "dsp/AutoBpmScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using kiv::dsp::AutoBpmScan;
using kiv::dsp::AutoBpmState;

namespace
{

// A short decaying hit, loud enough to cross the fixed threshold on its first sample.
float hit(long sinceOnset)
{
    // Cut off at 400 samples, where the decay has fallen to 0.8 * e^-10, about 0.00004. The exact
    // zero after that is what lets feed switch to its filler value.
    return sinceOnset >= 0 && sinceOnset < 400 ? 0.8f * std::exp(-float(sinceOnset) / 40.0f) : 0.0f;
}

std::vector<long> steadyOnsets(double bpm, double rate, int count, long first = 1000)
{
    std::vector<long> onsets;
    const double period = 60.0 / bpm * rate;
    for (int k = 0; k < count; ++k)
        onsets.push_back(first + long(std::floor(k * period)));
    return onsets;
}

// endSample counts from the start of the feed call, not of the scan, which differs when one scan
// is fed in several calls. It stays -1 if the input runs out first.
struct Outcome
{
    AutoBpmState state = AutoBpmState::Scanning;
    long endSample = -1; // input sample at which the scan ended
};

// Feeds hits at the given onsets (with `between` filling the silence) until the
// scan ends or `length` samples have gone in.
Outcome feed(AutoBpmScan& scan, const std::vector<long>& onsets, long length, float between = 0.0f,
             float (*shape)(long) = hit)
{
    // Index of the latest onset at or before n, or 0 ahead of the first one; the onsets must be in
    // ascending order.
    std::size_t next = 0;
    for (long n = 0; n < length; ++n)
    {
        while (next + 1 < onsets.size() && onsets[next + 1] <= n)
            ++next;
        // The empty check has to come first, because onsets[next] would read outside an empty
        // list. Comparing the shape with zero puts the filler in the gaps without touching the
        // hits, even when the filler is NaN.
        const float x =
            onsets.empty() || n < onsets[next] || shape(n - onsets[next]) == 0.0f ? between : shape(n - onsets[next]);
        scan.processSample(x);
        if (scan.state != AutoBpmState::Scanning)
            return { scan.state, n };
    }
    return { scan.state, -1 };
}

AutoBpmScan scanningAt(double rate)
{
    AutoBpmScan scan;
    scan.prepare(rate);
    scan.start();
    return scan;
}

} // namespace

TEST(AutoBpmScan, SteadyHitsGiveTheirTempoInTenths)
{
    struct Case
    {
        double bpm;
        double rate;
        int tenths;
    };
    const Case cases[] = {
        { 128.5, 48000.0, 1285 }, { 128.5, 44100.0, 1285 },
        { 100.0, 44100.0, 1000 }, { 300.0, 48000.0, 3000 }, // 0.2 s apart: the shortest accepted interval
        { 20.0, 48000.0, 200 }, // 3 s apart: the longest
        { 87.3, 96000.0, 873 },
    };
    for (const Case& c : cases)
    {
        AutoBpmScan scan = scanningAt(c.rate);
        // Seven hits are one more than a result needs, so a late result shows up as a wrong end
        // sample. At 20 bpm the sixth hit comes 15 s after the first, still inside the 24 s scan.
        const auto onsets = steadyOnsets(c.bpm, c.rate, 7);
        const Outcome outcome = feed(scan, onsets, long(24 * c.rate));
        EXPECT_EQ(outcome.state, AutoBpmState::Found) << c.bpm << " at " << c.rate;
        EXPECT_EQ(outcome.endSample, onsets[5]) << "found on the sixth hit; " << c.bpm;
        EXPECT_EQ(scan.resultTenths(), c.tenths) << c.bpm << " at " << c.rate;
    }
}

TEST(AutoBpmScan, ResultIsFoundOnTheSixthPeakAndKeptUntilANewScan)
{
    AutoBpmScan scan = scanningAt(44100.0);
    const auto onsets = steadyOnsets(100.0, 44100.0, 10);
    const Outcome outcome = feed(scan, onsets, onsets.back() + 1000);
    ASSERT_EQ(outcome.endSample, onsets[5]);
    // The period is a whole 26460 samples here, and 60 * 44100 / 26460 is exactly 100.
    EXPECT_DOUBLE_EQ(scan.bpm, 100.0);

    // Found stays found: more input changes nothing.
    const auto count = scan.sampleCount;
    // Two more hits at the old spacing, at n = 0 and n = 26460, would move the state or the count
    // if Found still took input.
    for (int n = 0; n < 50000; ++n)
        scan.processSample(hit(n % 26460));
    EXPECT_EQ(scan.state, AutoBpmState::Found);
    EXPECT_EQ(scan.sampleCount, count);
}

TEST(AutoBpmScan, QuietOrNoisyInputFailsAfter24Seconds)
{
    struct Case
    {
        const char* name;
        float (*sample)(std::minstd_rand&);
    };
    // The lambdas capture nothing, so they convert to plain function pointers, and they draw from
    // the generator passed in, whose fixed seed makes a run repeatable. The crackle clicks about
    // every 3000 samples, 0.14 s on average, but at irregular distances.
    const Case cases[] = {
        { "silence", [](std::minstd_rand&) { return 0.0f; } },
        { "white noise", [](std::minstd_rand& r) { return std::uniform_real_distribution<float>(-0.5f, 0.5f)(r); } },
        { "gaussian noise", [](std::minstd_rand& r) { return std::normal_distribution<float>(0.0f, 0.2f)(r); } },
        { "sparse crackle", [](std::minstd_rand& r) { return r() % 3000 == 0 ? 0.9f : 0.0f; } },
        { "not finite", [](std::minstd_rand& r)
          { return r() % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity(); } },
    };
    for (const Case& c : cases)
    {
        const double rate = 22050.0;
        AutoBpmScan scan = scanningAt(rate);
        std::minstd_rand random(7);
        const long limit = long(24 * rate);
        long end = -1;
        // The ten extra samples let a scan that ends late report where it did; one that goes on
        // past them leaves end at -1.
        for (long n = 0; n < limit + 10 && end < 0; ++n)
        {
            scan.processSample(c.sample(random));
            if (scan.state != AutoBpmState::Scanning)
                end = n;
        }
        EXPECT_EQ(scan.state, AutoBpmState::Failed) << c.name;
        // Positions count from zero, so the last of the 529200 samples has index 529199.
        EXPECT_EQ(end, limit - 1) << c.name << ": the scan lasts 24 s of input";
        EXPECT_EQ(scan.bpm, 0.0) << c.name;
        EXPECT_EQ(scan.resultTenths(), 0) << c.name;
        // Arithmetic with NaN gives NaN again, so a single bad sample let into this value would
        // stay in it.
        EXPECT_TRUE(std::isfinite(scan.average)) << c.name;
    }
}

TEST(AutoBpmScan, NonFiniteSamplesBetweenHitsAreSilence)
{
    AutoBpmScan scan = scanningAt(48000.0);
    // The NaN filler covers the lead-in and the gaps, leaving just the 400 samples of each hit as
    // numbers.
    const Outcome outcome =
        feed(scan, steadyOnsets(128.5, 48000.0, 7), 24 * 48000, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(outcome.state, AutoBpmState::Found);
    EXPECT_EQ(scan.resultTenths(), 1285);
}

TEST(AutoBpmScan, PeaksCloserThanTheRetriggerTimeAreIgnored)
{
    // A double hit 0.1 s after every beat of 120 bpm.
    const double rate = 48000.0;
    std::vector<long> onsets;
    for (long beat : steadyOnsets(120.0, rate, 8))
    {
        onsets.push_back(beat);
        onsets.push_back(beat + long(0.1 * rate));
    }
    AutoBpmScan scan = scanningAt(rate);
    const Outcome outcome = feed(scan, onsets, long(24 * rate));
    EXPECT_EQ(outcome.state, AutoBpmState::Found);
    // Beats sit at the even indices, so the sixth is at 2 * 5 = 10. Counting the double hits would
    // give intervals of 0.1 and 0.4 s in place of 0.5 s.
    EXPECT_EQ(outcome.endSample, onsets[10]) << "the sixth beat, not a double hit";
    EXPECT_EQ(scan.resultTenths(), 1200);
}

TEST(AutoBpmScan, SoundHeldAboveTheThresholdCountsOnceAtItsRise)
{
    // 0.2 s tones every 0.6 s: still above the threshold when the retrigger time is over.
    const double rate = 48000.0;
    AutoBpmScan scan = scanningAt(rate);
    // 9600 samples at 0.5 outlast the 0.16 s retrigger time, so testing the level alone would find
    // a second peak in the same tone. What counts is the rise from below the threshold.
    const auto tone = [](long n) { return n >= 0 && n < long(0.2 * 48000.0) ? 0.5f : 0.0f; };
    const auto onsets = steadyOnsets(100.0, rate, 7);
    const Outcome outcome = feed(scan, onsets, long(24 * rate), 0.0f, tone);
    EXPECT_EQ(outcome.state, AutoBpmState::Found);
    EXPECT_EQ(outcome.endSample, onsets[5]);
    EXPECT_EQ(scan.resultTenths(), 1000);
}

TEST(AutoBpmScan, IntervalsOutsideTheTempoRangeRestartTheCollection)
{
    struct Case
    {
        const char* name;
        double gapSeconds;
    };
    // Four hits at 0.5 s, a gap, then steady hits again.
    const Case cases[] = { { "above 3 s", 3.5 }, { "between 0.16 and 0.2 s", 0.18 } };
    // The two gaps break the range at either end: 3.5 s is too long, while 0.18 s is late enough
    // to count as a peak but under the shortest accepted interval of 0.2 s.
    for (const Case& c : cases)
    {
        const double rate = 48000.0;
        std::vector<long> onsets = steadyOnsets(120.0, rate, 4);
        const long restart = onsets.back() + long(c.gapSeconds * rate);
        for (long onset : steadyOnsets(120.0, rate, 7, restart))
            onsets.push_back(onset);

        AutoBpmScan scan = scanningAt(rate);
        // Were the bad interval merely skipped, the three from the first run and two new ones
        // would already make five at onsets[6].
        const Outcome outcome = feed(scan, onsets, long(24 * rate));
        EXPECT_EQ(outcome.state, AutoBpmState::Found) << c.name;
        // The hit after the gap starts a fresh collection: five more intervals follow.
        EXPECT_EQ(outcome.endSample, onsets[4 + 5]) << c.name;
        EXPECT_EQ(scan.resultTenths(), 1200) << c.name;
    }
}

TEST(AutoBpmScan, OneIrregularIntervalDelaysTheResultUntilFiveConsistentOnes)
{
    const double rate = 48000.0;
    const long beat = long(0.5 * rate);
    std::vector<long> onsets { 1000 };
    // Intervals 0.5, 0.5, 0.5, 0.6 (20 % off), then 0.5 from there on.
    for (int k = 1; k <= 12; ++k)
        onsets.push_back(onsets.back() + (k == 4 ? long(0.6 * rate) : beat));

    AutoBpmScan scan = scanningAt(rate);
    // At onsets[5] the five intervals are 0.5, 0.5, 0.5, 0.6 and 0.5 s, which is too uneven. At
    // onsets[8] the 0.6 s one is still the oldest of the five, so intervals 5 to 9 are the first
    // even set.
    const Outcome outcome = feed(scan, onsets, long(24 * rate));
    EXPECT_EQ(outcome.state, AutoBpmState::Found);
    EXPECT_EQ(outcome.endSample, onsets[9]) << "found once the 0.6 s interval left the last five";
    EXPECT_EQ(scan.resultTenths(), 1200);
}

TEST(AutoBpmScan, IdleScannerIgnoresInput)
{
    AutoBpmScan scan;
    scan.prepare(48000.0);
    feed(scan, steadyOnsets(120.0, 48000.0, 8), 5 * 48000);
    EXPECT_EQ(scan.state, AutoBpmState::Idle);
    EXPECT_EQ(scan.sampleCount, 0);
    EXPECT_EQ(scan.lastOnset, -1);
}

// toggleScan returns true just when a result is waiting; it then writes the tempo and goes back to
// Idle. From Idle or Failed it starts a scan and returns false, and after a failure the caller's
// tempo is left as it was.
TEST(AutoBpmScan, ScanKeyStartsWaitsAndHandsOverTheResult)
{
    AutoBpmScan scan;
    scan.prepare(48000.0);
    double tempo = -1.0;

    EXPECT_FALSE(scan.toggleScan(tempo));
    EXPECT_EQ(scan.state, AutoBpmState::Scanning);
    feed(scan, {}, 1000);
    EXPECT_FALSE(scan.toggleScan(tempo)) << "a running scan goes on";
    EXPECT_EQ(scan.state, AutoBpmState::Scanning);
    EXPECT_EQ(scan.sampleCount, 1000);

    // Onsets count from zero again in this call, so the first hit lies 2000 samples into the scan.
    // That shift does no harm, as the tempo depends on distances between hits.
    feed(scan, steadyOnsets(128.5, 48000.0, 7), 24 * 48000);
    ASSERT_EQ(scan.state, AutoBpmState::Found);
    EXPECT_TRUE(scan.toggleScan(tempo));
    EXPECT_DOUBLE_EQ(tempo, 128.5);
    EXPECT_EQ(scan.state, AutoBpmState::Idle);

    // After a failure the key starts over from nothing.
    scan.start();
    // This is exactly 24 s of input, so the scan fails on the last sample fed.
    feed(scan, {}, 24 * 48000);
    ASSERT_EQ(scan.state, AutoBpmState::Failed);
    tempo = -1.0;
    EXPECT_FALSE(scan.toggleScan(tempo));
    EXPECT_EQ(tempo, -1.0);
    EXPECT_EQ(scan.state, AutoBpmState::Scanning);
    EXPECT_EQ(scan.sampleCount, 0);
    EXPECT_EQ(scan.intervalCount, 0u);
}

TEST(AutoBpmScan, ResetClearsEverythingButTheRate)
{
    AutoBpmScan scan = scanningAt(32000.0);
    feed(scan, steadyOnsets(90.0, 32000.0, 7), 24 * 32000);
    ASSERT_EQ(scan.state, AutoBpmState::Found);
    scan.reset();
    EXPECT_EQ(scan.state, AutoBpmState::Idle);
    EXPECT_EQ(scan.bpm, 0.0);
    // -1 stands for no onset yet, since 0 is a valid sample position.
    EXPECT_EQ(scan.lastOnset, -1);
    EXPECT_EQ(scan.intervalCount, 0u);
    EXPECT_EQ(scan.average, 0.0f);
    EXPECT_EQ(scan.sampleRate, 32000.0);
}
