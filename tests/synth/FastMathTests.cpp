#include "synth/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace kiv::synth
{
namespace
{
// The distance from a long double reference in ulps of the double nearest to it.
double ulpsFrom(double value, long double reference)
{
    const double nearest = static_cast<double>(reference);
    const double magnitude = std::abs(nearest);
    const double ulp =
        magnitude == 0.0 ? std::numeric_limits<double>::denorm_min() : std::nextafter(magnitude, INFINITY) - magnitude;
    return static_cast<double>(std::abs(static_cast<long double>(value) - reference) / ulp);
}

// Dense even sweeps of [lo, hi] plus random points and a little jitter around each
// sweep point, so that the reduction's boundaries and the polynomials' ends are hit.
std::vector<double> sweep(double lo, double hi, int count)
{
    std::vector<double> xs;
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> uniform(lo, hi);
    for (int i = 0; i <= count; ++i)
    {
        const double x = lo + (hi - lo) * i / count;
        xs.push_back(x);
        xs.push_back(std::nextafter(x, -INFINITY));
        xs.push_back(std::nextafter(x, INFINITY));
        xs.push_back(uniform(random));
    }
    return xs;
}

// sin(2 pi phase) in long double, the phase first reduced to the nearest quarter turn
// (exact in long double's wider significand).
long double sinTwoPiReference(double phase)
{
    constexpr long double twoPi = 6.283185307179586476925286766559005768L;
    const long double p = phase;
    const long double k = std::nearbyint(4.0L * p);
    const long double r = (p - k / 4.0L) * twoPi;
    switch (static_cast<long long>(k) & 3)
    {
        case 0: return std::sin(r);
        case 1: return std::cos(r);
        case 2: return -std::sin(r);
        default: return -std::cos(r);
    }
}

struct Sweep
{
    std::string name;
    std::function<double(double)> fast;
    std::function<long double(double)> reference;
    double lo, hi;
};

TEST(SynthFastMath, StaysWithinTwoUlpsOverDenseSweeps)
{
    const auto sinl = [](double x) { return std::sin(static_cast<long double>(x)); };
    const auto tanhl = [](double x) { return std::tanh(static_cast<long double>(x)); };
    const Sweep sweeps[] = {
        { "sinTwoPi, one turn each way", fastmath::sinTwoPi, sinTwoPiReference, -1.0, 1.0 },
        { "sinTwoPi, formant phases", fastmath::sinTwoPi, sinTwoPiReference, 0.0, 120.0 },
        { "sinTwoPi, far phases", fastmath::sinTwoPi, sinTwoPiReference, -1.0e9, 1.0e9 },
        { "sin, shapes' range", fastmath::sin, sinl, -40.0, 40.0 },
        { "sin, far", fastmath::sin, sinl, -1.0e5, 1.0e5 },
        { "tanh, polynomial", fastmath::tanh, tanhl, -0.6, 0.6 },
        { "tanh, saturating", fastmath::tanh, tanhl, -30.0, 30.0 },
        // Where the polynomial hands over to the exponential, at ln(3)/2.
        { "tanh, at the switch", fastmath::tanh, tanhl, 0.5493061443340549 - 1.0e-9, 0.5493061443340549 + 1.0e-9 },
    };
    for (const Sweep& s : sweeps)
    {
        double worst = 0.0;
        double worstAt = 0.0;
        for (const double x : sweep(s.lo, s.hi, 1 << 17))
        {
            const double ulps = ulpsFrom(s.fast(x), s.reference(x));
            if (ulps > worst)
            {
                worst = ulps;
                worstAt = x;
            }
        }
        std::cout << s.name << ": max " << worst << " ulps at " << worstAt << "\n";
        EXPECT_LE(worst, 2.0) << s.name << " at " << worstAt;
    }
}

TEST(SynthFastMath, TinyArgumentsAndZerosKeepTheirSign)
{
    const double tiny[] = { 0.0, -0.0, 1.0e-300, -1.0e-300, 4.9e-324, 1.0e-9, -2.5e-12 };
    for (const double x : tiny)
    {
        EXPECT_EQ(fastmath::tanh(x), std::tanh(x)) << x;
        EXPECT_EQ(std::signbit(fastmath::tanh(x)), std::signbit(x)) << x;
        EXPECT_EQ(fastmath::sin(x), std::sin(x)) << x;
        EXPECT_EQ(std::signbit(fastmath::sin(x)), std::signbit(x)) << x;
    }
    EXPECT_EQ(fastmath::sinTwoPi(0.0), 0.0);
    EXPECT_EQ(fastmath::sinTwoPi(0.25), 1.0);
    EXPECT_EQ(fastmath::sinTwoPi(-0.25), -1.0);
    EXPECT_EQ(fastmath::sinTwoPi(0.5), 0.0);
    EXPECT_EQ(fastmath::sinTwoPi(1.0e6 + 0.75), -1.0);
}

TEST(SynthFastMath, NonFiniteAndHugeArgumentsBehaveAsTheStandardOnes)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fastmath::tanh(inf), 1.0);
    EXPECT_EQ(fastmath::tanh(-inf), -1.0);
    EXPECT_TRUE(std::isnan(fastmath::tanh(nan)));
    for (const double x : { 22.0, 40.0, 1.0e300, std::numeric_limits<double>::max() })
    {
        EXPECT_EQ(fastmath::tanh(x), 1.0) << x;
        EXPECT_EQ(fastmath::tanh(-x), -1.0) << x;
    }
    for (const double x : { inf, -inf, nan })
    {
        EXPECT_TRUE(std::isnan(fastmath::sin(x))) << x;
        EXPECT_TRUE(std::isnan(fastmath::sinTwoPi(x))) << x;
    }
    EXPECT_EQ(fastmath::sin(1.0e30), std::sin(1.0e30));
    EXPECT_EQ(fastmath::sinTwoPi(1.0e300), std::sin(2.0 * std::numbers::pi * 1.0e300));
}
// The lean forms are bounded in relative error, which is what a float sample sees: their
// fits are good to 2.2e-11 (sine) and 7.5e-11 (tanh), plus a few roundings; past its clamp
// tanh adds the 7.6e-11 by which tanh(12) falls short of one. Subnormal results cannot
// be relatively exact, so below the normal range the error counts against the smallest
// normal number.
TEST(SynthFastMath, LeanFormsStayWithinTheirRelativeBoundsOverTheWholeRange)
{
    const auto tanhl = [](double x) { return std::tanh(static_cast<long double>(x)); };
    struct Bounded
    {
        Sweep sweep;
        double bound;
    };
    constexpr double sineBound = 3.0e-11;
    constexpr double tanhBound = 1.6e-10;
    const Bounded sweeps[] = {
        { { "sinTwoPiLean, one turn each way", fastmath::sinTwoPiLean, sinTwoPiReference, -1.0, 1.0 }, sineBound },
        { { "sinTwoPiLean, formant phases", fastmath::sinTwoPiLean, sinTwoPiReference, 0.0, 120.0 }, sineBound },
        { { "sinTwoPiLean, far phases", fastmath::sinTwoPiLean, sinTwoPiReference, -0x1p50, 0x1p50 }, sineBound },
        // Where the fold meets itself: a quarter turn, and the zero at half a turn.
        { { "sinTwoPiLean, at the quarter", fastmath::sinTwoPiLean, sinTwoPiReference, 0.25 - 1.0e-9, 0.25 + 1.0e-9 },
          sineBound },
        { { "sinTwoPiLean, at the half", fastmath::sinTwoPiLean, sinTwoPiReference, 0.5 - 1.0e-9, 0.5 + 1.0e-9 },
          sineBound },
        { { "tanhLean, near zero", fastmath::tanhLean, tanhl, -1.0e-3, 1.0e-3 }, tanhBound },
        { { "tanhLean, the fit", fastmath::tanhLean, tanhl, -12.0, 12.0 }, tanhBound },
        { { "tanhLean, past the clamp", fastmath::tanhLean, tanhl, -1.0e3, 1.0e3 }, tanhBound },
    };
    for (const auto& [s, bound] : sweeps)
    {
        double worst = 0.0;
        double worstAt = 0.0;
        for (const double x : sweep(s.lo, s.hi, 1 << 17))
        {
            const long double reference = s.reference(x);
            const double fast = s.fast(x);
            // Exact zeros of the sine (whole and half turns) count against the smallest
            // normal number too, so they must come out as zeros or nearly.
            const long double scale =
                std::max(std::abs(reference), static_cast<long double>(std::numeric_limits<double>::min()));
            const double error = static_cast<double>(std::abs(fast - reference) / scale);
            if (error > worst)
            {
                worst = error;
                worstAt = x;
            }
        }
        std::cout << s.name << ": max relative error " << worst << " at " << worstAt << "\n";
        EXPECT_LE(worst, bound) << s.name << " at " << worstAt;
    }
}

TEST(SynthFastMath, LeanFormsAreOddAndKeepTheEdgeCases)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double x : { 0.013, 0.3, 0.61, 0.97, 5.5, 31.7 })
    {
        EXPECT_EQ(fastmath::sinTwoPiLean(-x), -fastmath::sinTwoPiLean(x)) << x;
        EXPECT_EQ(fastmath::tanhLean(-x), -fastmath::tanhLean(x)) << x;
    }
    for (const double x : { 0.0, 1.0e-300, 4.9e-324, 1.0e-9 })
    {
        EXPECT_EQ(std::signbit(fastmath::tanhLean(-x)), true) << x;
        EXPECT_EQ(std::signbit(fastmath::sinTwoPiLean(-x)), true) << x;
        EXPECT_LE(std::abs(fastmath::tanhLean(x) - x), 1.0e-10 * x) << x;
    }
    for (const double x : { 0.0, 0.5, 1.0, 7.5, -3.0 })
        EXPECT_EQ(fastmath::sinTwoPiLean(x), 0.0) << x;
    // Saturation: within the bound of one, and the same value all the way out.
    for (const double x : { 40.0, 1.0e300, inf })
    {
        EXPECT_NEAR(fastmath::tanhLean(x), 1.0, 1.6e-10) << x;
        EXPECT_EQ(fastmath::tanhLean(x), fastmath::tanhLean(12.0)) << x;
        EXPECT_EQ(fastmath::tanhLean(-x), -fastmath::tanhLean(12.0)) << x;
    }
    EXPECT_TRUE(std::isnan(fastmath::tanhLean(nan)));
    for (const double x : { inf, -inf, nan })
        EXPECT_TRUE(std::isnan(fastmath::sinTwoPiLean(x))) << x;
}
} // namespace
} // namespace kiv::synth
