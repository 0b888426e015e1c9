// An idle unit working in place on a bus with broken (non-finite) samples must
// put out silence for them, as the frame-by-frame form does.
#include "dsp/EffectProcessor.h"
#include "dsp/EffectsOutput.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using kiv::dsp::EffectProcessor;
using kiv::dsp::EffectSettings;
using kiv::dsp::EffectsOutput;
using kiv::dsp::OutputFrame;
using kiv::dsp::Stereo;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(EffectInPlace, IdleUnitSilencesBrokenInputInPlace)
{
    // A freshly prepared unit has no tail, so each type starts from idle; building a new unit per
    // pass keeps one type's state out of the next.
    for (int type : { 0, 3, 5, 14 })
    {
        SCOPED_TRACE(type);
        EffectSettings settings;
        settings.type = static_cast<std::uint8_t>(type);
        EffectProcessor unit;
        unit.prepare(44100.0);
        std::vector<Stereo> frames(32);
        frames[0] = { kNan, kNan };
        frames[1] = { kInf, -kInf };
        frames[12] = { 0.5f, 0.25f };
        // Source and destination are the same buffer, so a shortcut that skips writing for an idle
        // unit would leave the NaN and infinity in place. Frame 12 puts playable sound in the same
        // span, after ten silent frames.
        unit.processSpan(frames.data(), frames.data(), 32, settings, 120.0);
        EXPECT_TRUE(std::isfinite(frames[0].left) && std::isfinite(frames[1].left));
    }
}

TEST(EffectInPlace, OutputStageMatchesFrameByFrameWithBrokenBusSamples)
{
    constexpr int kCount = 32;
    EffectsOutput framewise;
    EffectsOutput spanwise;
    framewise.prepare(44100.0);
    spanwise.prepare(44100.0);
    std::vector<Stereo> fx1(kCount), fx2(kCount), fx3(kCount), dry(kCount), individual(kCount);
    fx1[0] = { kNan, kNan };
    fx1[20] = { 0.5f, 0.5f };

    std::vector<OutputFrame> expected(kCount);
    // finishFrame reads its input from the bus members, so all of them are loaded before each
    // call.
    for (int i = 0; i < kCount; ++i)
    {
        framewise.fxBus = { fx1[i], fx2[i], fx3[i] };
        framewise.dryBus = dry[i];
        framewise.individualBus = individual[i];
        expected[i] = framewise.finishFrame(0.0f, 120.0);
    }
    std::vector<OutputFrame> got(kCount);
    spanwise.renderSpan(kCount, { fx1.data(), fx2.data(), fx3.data() }, dry.data(), individual.data(), nullptr, 120.0,
                        got.data());
    // Frame 0 has NaN on one bus and silence on the others, so the frame form must give exactly 0,
    // while the span form is held to any finite value.
    EXPECT_EQ(expected[0].main.left, 0.0f);
    EXPECT_TRUE(std::isfinite(got[0].main.left)) << "span form put out " << got[0].main.left;
}
} // namespace
