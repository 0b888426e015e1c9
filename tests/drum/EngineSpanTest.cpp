#include "drum/Engine.h"

#include "drum/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace kiv::drum
{
namespace
{
using namespace test;

bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Slots 1..6 are long noise at three rates, so hits interpolate and pitch moves
// the read position off the frame grid; 7..12 are short enough to end inside a
// span. Noise goes negative, so a zero gain gives negative zeros to sum.
std::unique_ptr<Bank> busyBank()
{
    auto bank = std::make_unique<Bank>();
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    const double rates[] = { 44100.0, 48000.0, 22050.0 };
    const std::size_t lengths[] = { 30000, 20000, 9000, 12000, 40000, 5000, 1, 2, 17, 63, 250, 700 };
    for (int slot = 1; slot <= 12; ++slot)
    {
        Sample& s = bank->samples[std::size_t(slot - 1)];
        const std::size_t frames = lengths[slot - 1];
        s.left.resize(frames);
        s.right.resize(frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            s.left[i] = value(noise);
            s.right[i] = value(noise);
        }
        s.sampleRate = rates[slot % 3];
    }
    return bank;
}

// What a fixture plays: hits at random moments between spans, drawn from these odds.
struct Groove
{
    const char* name;
    int parts; // hits fall on parts 0..parts-1 (hats are 5..8)
    int firstSlot;
    int lastSlot;
    double rollOdds; // a hit is a step that rolls 2..4 times
    double modOdds;
    double fallOdds; // the level falls linearly instead of holding
    int minStep; // roll step length, samples
    int maxStep;
    int meanGap; // samples between hits
    int shortestEg;
    int expectPeakVoices; // the per-sample engine reaches at least this many voices
};

const Groove grooves[] = {
    { "rolls of two to four", 5, 1, 6, 1.0, 0.0, 0.2, 4, 1200, 300, 60, 8 },
    { "rolls one sample apart", 9, 7, 12, 1.0, 0.0, 0.0, 2, 12, 40, 0, 1 },
    { "hat chokes with rolls", 9, 1, 12, 0.6, 0.2, 0.3, 8, 900, 60, 40, 4 },
    { "pitch, level and pan modulation", 9, 1, 6, 0.2, 1.0, 0.5, 200, 3000, 500, 80, 6 },
    { "accents and falling levels", 5, 1, 6, 0.3, 0.0, 1.0, 100, 2000, 200, 0, 6 },
    { "voices ending mid-span", 9, 7, 12, 0.4, 0.3, 0.5, 6, 300, 25, 0, 2 },
    { "pool of 64 stolen", 9, 1, 6, 0.5, 0.3, 0.2, 50, 400, 20, 127, 64 },
};

void PrintTo(const Groove& g, std::ostream* os) { *os << g.name; }

Parameters randomHit(std::mt19937& rng, const Groove& g)
{
    auto chance = [&](double odds) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < odds; };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Parameters p;
    p.sample = pick(g.firstSlot, g.lastSlot);
    p.pitch = pick(-63, 63);
    p.egTime = pick(g.shortestEg, 127);
    p.ampEg = ! chance(g.fallOdds);
    p.pan = pick(-63, 63);
    p.level = chance(0.1) ? 0 : pick(1, 127);
    p.accentEnabled = chance(0.7);
    p.roll = chance(g.rollOdds);
    if (chance(g.modOdds))
    {
        // One past the known shapes and destinations: those move nothing.
        p.modType = std::uint8_t(pick(0, 5));
        p.modDest = std::uint8_t(pick(0, 3));
        p.modDepth = pick(-63, 63);
        p.modSpeed = pick(0, 127);
        p.modBpmSync = chance(0.5);
    }
    return p;
}

// Plays the same groove on two engines, one a sample at a time and the other in
// spans of random length (now and then a single renderParts), and checks every
// frame, the sounding masks and every field of both engines after each span.
class EngineSpans : public ::testing::TestWithParam<Groove>
{
protected:
    void SetUp() override
    {
        bank = busyBank();
        span = std::make_unique<PartSpan>();
        // Every frame starts as NaN, so a part in the mask must write all of its frames.
        for (auto& part : span->parts)
            part.fill({ std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() });
        for (Engine* e : { &perSample, &spans })
        {
            e->prepare(44100.0);
            e->setTempo(133.0);
        }
    }

    void play(int samples, std::mt19937& rng, bool withHits)
    {
        const Groove& g = GetParam();
        std::uniform_int_distribution<int> spanLength(1, PartSpan::maxFrames);
        std::geometric_distribution<int> gap(1.0 / g.meanGap);
        int nextHit = withHits ? gap(rng) : std::numeric_limits<int>::max();
        for (int done = 0; done < samples && ! HasFailure();)
        {
            while (done >= nextHit)
            {
                hitBoth(rng, g);
                nextHit = done + gap(rng);
            }
            const int length = std::min({ spanLength(rng), nextHit - done, samples - done });
            if (length == 1 && rng() % 2 == 0)
                compareOneSample(done);
            else
                compareSpan(done, length);
            done += length;
        }
    }

    void hitBoth(std::mt19937& rng, const Groove& g)
    {
        const Parameters p = randomHit(rng, g);
        const int part = std::uniform_int_distribution<int>(0, g.parts - 1)(rng);
        const bool accent = rng() % 3 == 0;
        const int accentAmount = std::uniform_int_distribution<int>(0, 127)(rng);
        const int rollCount = std::uniform_int_distribution<int>(2, 4)(rng);
        const int step = std::uniform_int_distribution<int>(g.minStep, g.maxStep)(rng);
        // Tempo moves between spans only, never inside one.
        const double tempo = rng() % 8 == 0 ? std::uniform_real_distribution<double>(60.0, 240.0)(rng) : 0.0;
        for (Engine* e : { &perSample, &spans })
        {
            e->triggerStep(bank.get(), part, p, accent, accentAmount, rollCount, step);
            if (tempo > 0.0)
                e->setTempo(tempo);
        }
    }

    void compareOneSample(int at)
    {
        Engine::Frames a, b;
        perSample.renderParts(bank.get(), a);
        spans.renderParts(bank.get(), b);
        for (int p = 0; p < Engine::partCount; ++p)
            ASSERT_TRUE(sameBits(a[std::size_t(p)].left, b[std::size_t(p)].left)
                        && sameBits(a[std::size_t(p)].right, b[std::size_t(p)].right))
                << "sample " << at << " part " << p;
        ASSERT_EQ(perSample.soundingParts(), spans.soundingParts()) << "sample " << at;
        note();
    }

    void compareSpan(int at, int length)
    {
        ASSERT_EQ(spans.renderPartsSpan(bank.get(), length, *span), length);
        std::uint16_t heard = 0;
        for (int k = 0; k < length; ++k)
        {
            Engine::Frames a;
            perSample.renderParts(bank.get(), a);
            heard = std::uint16_t(heard | perSample.soundingParts());
            note();
            for (int p = 0; p < Engine::partCount; ++p)
            {
                const dsp::Stereo& expected = a[std::size_t(p)];
                if ((span->sounding >> p & 1) == 0)
                {
                    // Left unwritten: the per-sample frame is silence.
                    ASSERT_TRUE(sameBits(expected.left, 0.0f) && sameBits(expected.right, 0.0f))
                        << "sample " << at + k << " part " << p << " missing from the mask";
                    continue;
                }
                const dsp::Stereo& got = span->parts[std::size_t(p)][std::size_t(k)];
                ASSERT_TRUE(sameBits(expected.left, got.left) && sameBits(expected.right, got.right))
                    << "sample " << at + k << " (span of " << length << " at " << at << ") part " << p << ": "
                    << expected.left << "," << expected.right << " vs " << got.left << "," << got.right;
            }
        }
        ASSERT_EQ(span->sounding, heard) << "span at " << at;
        ASSERT_EQ(spans.soundingParts(), perSample.soundingParts()) << "span at " << at;
        ASSERT_EQ(spans.activeVoices(), perSample.activeVoices()) << "span at " << at;
        ASSERT_EQ(spans.pendingRolls(), perSample.pendingRolls()) << "span at " << at;
        ASSERT_EQ(spans.idle(), perSample.idle()) << "span at " << at;
        ASSERT_EQ(EngineTestAccess::firstDifference(perSample, spans), "") << "after the span at " << at;
    }

    void note()
    {
        peakVoices = std::max(peakVoices, perSample.activeVoices());
        sawRolls = sawRolls || perSample.pendingRolls() > 0;
    }

    std::unique_ptr<Bank> bank;
    std::unique_ptr<PartSpan> span;
    Engine perSample;
    Engine spans;
    int peakVoices = 0;
    bool sawRolls = false;
};

TEST_P(EngineSpans, MatchPerSampleRenderingBitForBit)
{
    for (std::uint32_t seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        play(40000, rng, true);
        // Then on without new hits, as the tails and the last rolls play out.
        play(60000, rng, false);
        ASSERT_FALSE(HasFailure());
    }
    EXPECT_GE(peakVoices, GetParam().expectPeakVoices);
    EXPECT_TRUE(sawRolls);
}

INSTANTIATE_TEST_SUITE_P(Grooves, EngineSpans, ::testing::ValuesIn(grooves),
                         [](const testing::TestParamInfo<Groove>& param)
                         {
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return ! std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

TEST(EngineSpan, LengthIsHeldToTheSpanAndAnEmptySpanChangesNothing)
{
    const auto bank = busyBank();
    Engine perSample, spans;
    for (Engine* e : { &perSample, &spans })
    {
        e->prepare(48000.0);
        e->triggerStep(bank.get(), 2, hit(1), false, 0, 2, 1000);
    }
    auto span = std::make_unique<PartSpan>();
    EXPECT_EQ(spans.renderPartsSpan(bank.get(), 0, *span), 0);
    EXPECT_EQ(spans.renderPartsSpan(bank.get(), -5, *span), 0);
    EXPECT_EQ(span->sounding, 0);
    EXPECT_EQ(spans.renderPartsSpan(bank.get(), 100000, *span), PartSpan::maxFrames);
    EXPECT_EQ(span->sounding, 1 << 2);
    for (int k = 0; k < PartSpan::maxFrames; ++k)
    {
        Engine::Frames a;
        perSample.renderParts(bank.get(), a);
        ASSERT_TRUE(sameBits(a[2].left, span->parts[2][std::size_t(k)].left)) << k;
    }
    EXPECT_EQ(spans.soundingParts(), perSample.soundingParts());
}
} // namespace
} // namespace kiv::drum
