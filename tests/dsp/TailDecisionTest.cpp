/*
 * Checks how a tail request becomes a length in seconds, a separately reported automatic length
 * and a status. The first test follows the sums for effects, chaining, extra decay and a fixed
 * length; the second changes one field at a time to an unacceptable value.
 */
#include "dsp/TailDecision.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using kiv::dsp::TailDecision;
using kiv::dsp::TailRequest;

TEST(TailDecision, ChainsFixedAndLimits)
{
    TailRequest r;
    // The level falls to -60 dB once 0.9^n is below 0.001, at n = 66 repeats of 0.5 s.
    r.effect1 = { 1, 99, 127 }; // one beat at 120 bpm, feedback 0.9: 33 s
    r.effect2 = { 9, 0, 1 }; // pitch shift: 0.25 s
    r.thresholdDb = -60.0;
    auto d = decideTailLength(r);
    EXPECT_EQ(d.status, TailDecision::accepted);
    // Unchained effects ring side by side, so only the longer one counts, plus a 0.1 s margin.
    // Chained, they add up: 33 + 0.25 + 0.1.
    EXPECT_NEAR(d.automaticSeconds, 33.1, 1e-9);
    r.chain12 = true;
    d = decideTailLength(r);
    EXPECT_NEAR(d.automaticSeconds, 33.25 + 0.1, 1e-9);
    EXPECT_NEAR(d.seconds, 33.35, 1e-9);

    // No effect: at least 2 s; the voices' own decay adds on top.
    TailRequest quiet;
    EXPECT_DOUBLE_EQ(decideTailLength(quiet).automaticSeconds, 2.0);
    quiet.extraSeconds = 22.0;
    EXPECT_DOUBLE_EQ(decideTailLength(quiet).seconds, 22.1);

    TailRequest fixed;
    fixed.useFixed = true;
    fixed.fixedSeconds = 8.0;
    fixed.maxSeconds = 4.0;
    d = decideTailLength(fixed);
    EXPECT_EQ(d.status, TailDecision::tooLong);
    // A refused length is reported as 0, while the automatic one is still worked out.
    EXPECT_EQ(d.seconds, 0.0);
    EXPECT_DOUBLE_EQ(d.automaticSeconds, 2.0);
}

TEST(TailDecision, InvalidRequests)
{
    // Every ordered comparison with NaN is false, so a plain "below or above" range check would
    // let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto with = [](auto change)
    {
        TailRequest r;
        change(r);
        return r;
    };
    const TailRequest cases[] = {
        with([](TailRequest& r) { r.tempo = 19.0; }),         with([](TailRequest& r) { r.tempo = 301.0; }),
        with([&](TailRequest& r) { r.tempo = nan; }),         with([&](TailRequest& r) { r.extraSeconds = nan; }),
        with([&](TailRequest& r) { r.fixedSeconds = nan; }),  with([](TailRequest& r) { r.maxSeconds = 0.0; }),
        with([](TailRequest& r) { r.maxSeconds = 3601.0; }),  with([](TailRequest& r) { r.thresholdDb = -19.0; }),
        with([](TailRequest& r) { r.thresholdDb = -121.0; }),
    };
    for (const auto& r : cases)
    {
        const auto d = decideTailLength(r);
        EXPECT_EQ(d.status, TailDecision::invalid);
        EXPECT_EQ(d.seconds, 0.0);
        EXPECT_EQ(d.automaticSeconds, 0.0);
    }
}
} // namespace
