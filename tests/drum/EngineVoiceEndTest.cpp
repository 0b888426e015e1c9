// Where a plain voice ends: its length is worked out when it starts (from
// products of its age), and both render forms must stop on that sample, which
// is the one the old running sums of position and time stopped on.
#include "drum/Engine.h"
#include "drum/PitchCurve.h"
#include "drum/PlainVoice.h"

#include "drum/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace kiv::drum
{
namespace
{
using namespace test;

// The first sample on which the running sums reach the end of the sample or the envelope time.
std::int64_t endBySums(double increment, double frames, double secondsPerSample, double egTime)
{
    double position = 0.0;
    double elapsed = 0.0;
    std::int64_t age = 0;
    for (; position < frames && elapsed < egTime; ++age)
    {
        position += increment;
        elapsed += secondsPerSample;
    }
    return age;
}

// Samples a lone voice of part 0 sounds in the span form, found as the frames
// it wrote into (the slot holds a constant and the level is held).
int spanLength(Engine& engine, const Bank* bank)
{
    PartSpan span;
    int samples = 0;
    while (! engine.idle())
    {
        const int count = engine.renderPartsSpan(bank, PartSpan::maxFrames, span);
        if ((span.sounding & 1u) != 0)
            for (int k = 0; k < count; ++k)
                samples += span.parts[0][std::size_t(k)].left != 0.0f ? 1 : 0;
    }
    return samples;
}

// True when value lies so near a whole number that rounding may put it on either side.
bool onTheGrid(double value) { return std::abs(value - std::round(value)) < 1e-7; }

TEST(EngineVoiceEnd, EndsOnTheSameSampleInBothFormsAndAsTheRunningSumsDid)
{
    const double outputRates[] = { 44100.0, 48000.0, 96000.0, 22050.0 };
    const double slotRates[] = { 44100.0, 48000.0, 32000.0 };
    const int pitches[] = { 0, 5, -7, 63, -63 };
    const int egTimes[] = { 0, 20, 64, 90 };
    const std::size_t lengths[] = { 1, 2, 17, 4410, 30001 };
    auto bank = std::make_unique<Bank>();
    int onGrid = 0;
    for (double rate : outputRates)
        for (double slotRate : slotRates)
            for (std::size_t frames : lengths)
            {
                setConstant(*bank, 1, frames, slotRate, 0.5f, 0.5f);
                for (int pitch : pitches)
                    for (int egTime : egTimes)
                    {
                        SCOPED_TRACE(::testing::Message()
                                     << "rate " << rate << ", slot rate " << slotRate << ", frames " << frames
                                     << ", pitch " << pitch << ", EG time " << egTime);
                        const double increment = slotRate / rate * std::exp2(pitchSemitones(pitch) / 12.0);
                        const double seconds = envelopeSeconds(egTime);
                        const auto sums = endBySums(increment, double(frames), 1.0 / rate, seconds);

                        Parameters p = hit(1, egTime);
                        p.pitch = pitch;
                        Engine perSample;
                        perSample.prepare(rate);
                        perSample.trigger(bank.get(), 0, p, false, 0);
                        const int length = voiceLength(perSample, bank.get());
                        Engine spans;
                        spans.prepare(rate);
                        spans.trigger(bank.get(), 0, p, false, 0);
                        EXPECT_EQ(spanLength(spans, bank.get()), length);

                        // Products and sums differ only in the last bits, which
                        // matter only where the end falls right on the grid.
                        const bool ambiguous = onTheGrid(double(frames) / increment) || onTheGrid(seconds * rate);
                        onGrid += ambiguous ? 1 : 0;
                        if (ambiguous)
                            EXPECT_LE(std::abs(length - sums), 1);
                        else
                            EXPECT_EQ(length, sums);
                    }
            }
    // The table holds ends on the grid as well as off it.
    EXPECT_GT(onGrid, 0);
}

// Eight seconds at 44.1 kHz is a whole number of samples: the voice ends on
// it, where the running sum of the time, a hair short, took one sample more.
TEST(EngineVoiceEnd, AnEnvelopeOnTheSampleGridEndsOnIt)
{
    auto bank = std::make_unique<Bank>();
    setConstant(*bank, 1, 9 * 44100, 44100.0, 0.5f, 0.5f);
    Engine engine;
    engine.prepare(44100.0);
    engine.trigger(bank.get(), 0, hit(1, 127), false, 0);
    EXPECT_EQ(spanLength(engine, bank.get()), 8 * 44100);
}
#if defined(KIV_DRUM_AVX2_RUNS)
// The span render picks its four-at-a-time runs where the processor has AVX2
// and the two-at-a-time ones elsewhere: both must give the per-sample bits.
TEST(PlainVoiceRuns, FourAtATimeGiveTheBitsOfTwoAtATimeAndOfOneAtATime)
{
    if (! plain::haveAvx2)
        GTEST_SKIP() << "no AVX2 here";
    Sample sample;
    std::mt19937 noise(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int i = 0; i < 5000; ++i)
    {
        sample.left.push_back(value(noise));
        sample.right.push_back(value(noise));
    }
    sample.sampleRate = 44100.0;
    for (double increment : { 1.0, 0.91875, 1.0594630943592953, 0.25, 3.7 })
        for (bool held : { true, false })
            for (std::int64_t age : { 0, 1, 517 })
            {
                SCOPED_TRACE(::testing::Message() << "increment " << increment << ", held " << held << ", age " << age);
                DrumVoice voice;
                voice.sample = &sample;
                voice.increment = increment;
                voice.egTime = 0.05;
                voice.level = 0.8f;
                voice.panLeft = 0.6f;
                voice.panRight = 0.8f;
                voice.ampEg = held;
                plain::start(voice, 1.0 / 48000.0);
                const int count = int(std::min<std::int64_t>(PartSpan::maxFrames - 1, voice.lastFrameAge - age));
                ASSERT_GT(count, 8);
                std::vector<dsp::Stereo> one(std::size_t(count), dsp::Stereo { 0.25f, -0.5f });
                std::vector<dsp::Stereo> two = one;
                std::vector<dsp::Stereo> four = one;
                for (int k = 0; k < count; ++k)
                    plain::frame(voice, age + k, one[std::size_t(k)]);
                if (held)
                {
                    plain::pairs<true>(voice, age, count, two.data());
                    plain::quads<true>(voice, age, count, four.data());
                }
                else
                {
                    plain::pairs<false>(voice, age, count, two.data());
                    plain::quads<false>(voice, age, count, four.data());
                }
                for (std::size_t k = 0; k < one.size(); ++k)
                {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(two[k]), std::bit_cast<std::uint64_t>(one[k])) << k;
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(four[k]), std::bit_cast<std::uint64_t>(one[k])) << k;
                }
            }
}
#endif
} // namespace
} // namespace kiv::drum
