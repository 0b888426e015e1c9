#include "drum/Engine.h"

#include "drum/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace kiv::drum
{
namespace
{
using namespace test;

class EngineModulation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank = std::make_unique<Bank>();
        setConstant(*bank, 1, 44100, 44100.0, 0.5f, 0.5f);
        engine.prepare(44100.0);
    }

    Parameters modulated(int type, int dest, int depth, int speed, bool sync = false) const
    {
        Parameters p = hit(1);
        p.modType = std::uint8_t(type);
        p.modDest = std::uint8_t(dest);
        p.modDepth = depth;
        p.modSpeed = speed;
        p.modBpmSync = sync;
        return p;
    }

    std::vector<float> play(const Parameters& p, int samples)
    {
        engine.reset();
        engine.trigger(bank.get(), 0, p, false, 0);
        return renderPartLeft(engine, bank.get(), 0, samples);
    }

    std::unique_ptr<Bank> bank;
    Engine engine;
    const float base = 0.5f * centreGain;
};

TEST_F(EngineModulation, SquareOnLevelSwingsBetweenDoubleAndSilenceAtTwentyHertz)
{
    // Speed 127 runs free at 20 Hz: the first half cycle ends after 1102.5 samples.
    const auto up = play(modulated(1, 1, 63, 127), 2400);
    EXPECT_NEAR(up[10], 2 * base, 1e-6);
    EXPECT_NEAR(up[1100], 2 * base, 1e-6);
    EXPECT_EQ(up[1200], 0.0f);
    EXPECT_NEAR(up[2300], 2 * base, 1e-6);

    const auto inverted = play(modulated(1, 1, -63, 127), 1200);
    EXPECT_EQ(inverted[10], 0.0f);
    EXPECT_NEAR(inverted[1150], 2 * base, 1e-6);

    // No depth, or a shape the engine doesn't know, leaves the level alone.
    for (const Parameters& p : { modulated(1, 1, 0, 127), modulated(9, 1, 63, 127) })
    {
        const auto flat = play(p, 1200);
        EXPECT_NEAR(flat[10], base, 1e-6);
        EXPECT_NEAR(flat[1150], base, 1e-6);
    }
}

TEST_F(EngineModulation, TempoSyncedRateFollowsTheTempo)
{
    // Speed 127 synced is a sixteenth of a beat: 32 Hz at 120 BPM, 64 Hz at 240 BPM.
    engine.setTempo(120.0);
    const auto slow = play(modulated(1, 1, 63, 127, true), 700);
    engine.setTempo(240.0);
    const auto fast = play(modulated(1, 1, 63, 127, true), 700);
    EXPECT_NEAR(slow[300], 2 * base, 1e-6);
    EXPECT_NEAR(fast[300], 2 * base, 1e-6);
    EXPECT_NEAR(slow[500], 2 * base, 1e-6);
    EXPECT_EQ(fast[500], 0.0f);
    EXPECT_EQ(slow[695], 0.0f);
}

TEST_F(EngineModulation, SawOnPanStartsFullyToOneSide)
{
    // The saw starts at -1: positive depth pushes a centred hit hard left, negative hard right.
    for (int depth : { 63, -63 })
    {
        engine.reset();
        engine.trigger(bank.get(), 0, modulated(0, 2, depth, 0), false, 0);
        const auto frame = renderOne(engine, bank.get())[0];
        EXPECT_NEAR(frame.left, depth > 0 ? 0.5f : 0.0f, 1e-6) << depth;
        EXPECT_NEAR(frame.right, depth > 0 ? 0.0f : 0.5f, 1e-6) << depth;
    }

    // A quarter into a 20 Hz saw the hit sits halfway between centre and left.
    engine.reset();
    engine.trigger(bank.get(), 0, modulated(0, 2, 63, 127), false, 0);
    Engine::Frames frames;
    for (int k = 0; k <= 551; ++k)
        engine.renderParts(bank.get(), frames);
    const double phase = 551 * 20.0 / 44100.0;
    const double angle = (2.0 * phase - 1.0 + 1.0) * std::numbers::pi / 4.0;
    EXPECT_NEAR(frames[0].left, 0.5 * std::cos(angle), 1e-5);
    EXPECT_NEAR(frames[0].right, 0.5 * std::sin(angle), 1e-5);
}

TEST_F(EngineModulation, PitchModulationBendsByAtMostOneSemitone)
{
    setRamp(*bank, 2, 1000, 44100.0, 0.001f);
    Parameters p = modulated(0, 0, 63, 0);
    p.sample = 2;
    engine.trigger(bank.get(), 0, p, false, 0);
    renderOne(engine, bank.get());
    // The first sample ran at the saw's bottom, -1 semitone.
    EXPECT_NEAR(renderOne(engine, bank.get())[0].left, std::exp2(-1.0 / 12.0) * 0.001 * centreGain, 1e-7);
}

TEST_F(EngineModulation, EnvelopeShapeDecaysOverTheEnvelopeTime)
{
    Parameters p = modulated(4, 1, 63, 0);
    p.egTime = 0; // 3 ms
    const auto out = play(p, 60);
    for (int k : { 0, 26, 59 })
        EXPECT_NEAR(out[std::size_t(k)], base * (1.0 + std::exp(-5.0 * k / 44100.0 / 0.003)), 1e-6) << k;
}

TEST_F(EngineModulation, SampleAndHoldTakesANewValueAtEachCycle)
{
    const auto out = play(modulated(3, 1, 63, 127), 4000);
    EXPECT_NEAR(out[2000], base, 1e-6); // nothing held before the first cycle ends
    EXPECT_EQ(out[3000], out[3900]);
    // Held from the read position at the end of the first 20 Hz cycle (frame 2205).
    const bool matches = std::abs(out[3000] - base * (1.0 + std::sin(2205 * 17.93))) < 1e-5
                         || std::abs(out[3000] - base * (1.0 + std::sin(2206 * 17.93))) < 1e-5;
    EXPECT_TRUE(matches) << out[3000];
}
} // namespace
} // namespace kiv::drum
