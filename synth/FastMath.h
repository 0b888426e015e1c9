#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

// Inlined transcendental functions for the voices' per-sample paths, within about an ulp
// or two of the correctly rounded result (tests/synth/FastMathTests.cpp sweeps them). They
// spare the call into libm and its general argument handling; arguments outside the range
// the voices use go to the standard functions. Everything is plain double arithmetic, so
// that under -ffp-contract=off (as the synth library builds) the result depends on the
// operations alone, not on where the function is inlined.
namespace kiv::synth::fastmath
{
namespace detail
{
// Adding and taking away 1.5 * 2^52 rounds a double of magnitude below 2^51 to the
// nearest integer (ties to even) without a call or an SSE4.1 instruction.
inline double nearestInteger(double x)
{
    constexpr double shifter = 0x1.8p52;
    return (x + shifter) - shifter;
}

// c[0] + x c[1] + x^2 c[2] + ..., by Estrin's scheme: the lower half of the terms plus
// x^half times the upper half, each half split the same way, so that the chain of
// dependent operations grows with log2(N) rather than N.
template <std::size_t First, std::size_t Count, std::size_t N>
inline double estrinPart(const std::array<double, N>& c, const std::array<double, 4>& powers)
{
    static_assert(Count >= 1 && Count <= 16);
    if constexpr (Count == 1)
        return c[First];
    else
    {
        constexpr std::size_t level = Count > 8 ? 3 : Count > 4 ? 2 : Count > 2 ? 1 : 0;
        constexpr std::size_t half = std::size_t { 1 } << level;
        return estrinPart<First, half>(c, powers) + powers[level] * estrinPart<First + half, Count - half>(c, powers);
    }
}

template <std::size_t N>
inline double estrin(double x, const std::array<double, N>& c)
{
    const double x2 = x * x;
    const double x4 = x2 * x2;
    return estrinPart<0, N>(c, { x, x2, x4, x4 * x4 });
}

// 2^k for a k in the normal exponent range, built from its bits.
inline double powerOfTwo(int k) { return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52); }

// sin(r + t) and cos(r + t) for |r| <= pi/4 and a tail t far below an ulp of r. The
// polynomials are near-minimax fits of (sin r - r) / r^3 and (cos r - 1 + r^2/2) / r^4 in
// z = r^2; the leading terms are added last so that they round once.
inline double sinKernel(double r, double t, double zPolynomial)
{
    const double z = r * r;
    constexpr std::array<double, 7> c { -0x1.5555555555555p-3, 0x1.1111111111110p-7,   -0x1.a01a01a019938p-13,
                                        0x1.71de3a546095bp-19, -0x1.ae645412c560cp-26, 0x1.61217f0b800d5p-33,
                                        -0x1.ab17d404de5b3p-41 };
    const double p = estrin(zPolynomial, c);
    return r + (r * z * p + t * (1.0 - 0.5 * z));
}

inline double cosKernel(double r, double t, double zPolynomial)
{
    const double z = r * r;
    constexpr std::array<double, 6> c { 0x1.5555555555555p-5,   -0x1.6c16c16c16967p-10, 0x1.a01a019f4eb01p-16,
                                        -0x1.27e4fa17da09ep-22, 0x1.1eeb68e93b64cp-29,  -0x1.907da367a37cbp-37 };
    const double q = estrin(zPolynomial, c);
    // 1 - z/2 rounds; what it loses is added back with the small terms.
    const double half = 0.5 * z;
    const double w = 1.0 - half;
    return w + (((1.0 - w) - half) + (z * z * q - r * t));
}

// A radian argument reduced by multiples of pi/2: x = k pi/2 + r + t, |r| <= pi/4 (about).
// pi/2 is split in three parts; the first two have 33 bits, so that k times each is exact
// for |k| < 2^20, and the difference with the first is exact as the two are close.
struct Reduced
{
    double r;
    double t;
    int quadrant;
};

inline Reduced reduceHalfPi(double x)
{
    constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double part1 = 0x1.921fb54400000p+0;
    constexpr double part2 = 0x1.0b4611a600000p-34;
    constexpr double part3 = 0x1.3198a2e037073p-69;
    const double k = nearestInteger(x * twoOverPi);
    const double r1 = x - k * part1;
    const double w = k * part2;
    // Two-sum: r + e is r1 - w exactly.
    const double r = r1 - w;
    const double back = r - r1;
    const double e = (r1 - (r - back)) + (-w - back);
    return { r, e - k * part3, static_cast<int>(static_cast<std::int64_t>(k) & 3) };
}

// Below this magnitude the reduction above is exact enough; past it the standard
// functions take over (the voices never go near it).
constexpr double reductionLimit = 0x1p20;

// e^u for |u| < 700: u = k ln2 + r with |r| <= ln2/2, e^r = 1 + r + r^2 E(r) with E a
// near-minimax fit of (e^r - 1 - r) / r^2. ln2's first part has 42 bits, so k times it is
// exact for every k of the range.
inline double expReduced(double u)
{
    constexpr double inverseLn2 = 0x1.71547652b82fep+0;
    constexpr double ln2High = 0x1.62e42fefa3800p-1;
    constexpr double ln2Low = 0x1.ef35793c76730p-45;
    const double k = nearestInteger(u * inverseLn2);
    const double r = (u - k * ln2High) - k * ln2Low;
    constexpr std::array<double, 11> c {
        0x1.0000000000000p-1,  0x1.5555555555557p-3,  0x1.5555555555556p-5,  0x1.11111111100dfp-7,
        0x1.6c16c16c162d6p-10, 0x1.a01a01abe62ddp-13, 0x1.a01a01a6d7808p-16, 0x1.71de02375656cp-19,
        0x1.27e4db67b4303p-22, 0x1.af4ddd84882fep-26, 0x1.1f72fc730b4ffp-29,
    };
    const double e = estrin(r, c);
    return (1.0 + (r + r * r * e)) * powerOfTwo(static_cast<int>(k));
}
} // namespace detail

// sin(2 pi phase) for a phase in turns. The phase is reduced to the nearest quarter turn
// exactly (phase - k/4 is exact in doubles), so a large phase loses nothing to 2 pi phase
// rounding first.
inline double sinTwoPi(double phase)
{
    const double a = std::abs(phase);
    if (! (a < 0x1p40))
        return std::sin(2.0 * std::numbers::pi * phase);
    const double k = detail::nearestInteger(a * 4.0);
    const double f = a - k * 0.25;
    // 2 pi f as r + t: f is split into a part of 24 bits (a multiple of 2^-27) and the
    // rest, 2 pi into a part of 29 bits and the rest, so that the first product is exact.
    constexpr double shifter = 0x1.8p25;
    constexpr double twoPiHigh = 0x1.921fb54000000p+2;
    constexpr double twoPiLow = 0x1.10b4611a62633p-28;
    const double fHigh = (f + shifter) - shifter;
    const double fLow = f - fHigh;
    const double p = fHigh * twoPiHigh;
    const double q = fLow * twoPiHigh + f * twoPiLow;
    const double r = p + q;
    const double t = (p - r) + q;
    // The polynomials start from the plainly rounded product, which is ready sooner.
    const double rough = f * (2.0 * std::numbers::pi);
    const double z = rough * rough;
    double y;
    switch (static_cast<std::int64_t>(k) & 3)
    {
        case 0: y = detail::sinKernel(r, t, z); break;
        case 1: y = detail::cosKernel(r, t, z); break;
        case 2: y = -detail::sinKernel(r, t, z); break;
        default: y = -detail::cosKernel(r, t, z); break;
    }
    // Worked out on |phase| and signed after, so that sin(-p) is exactly -sin(p).
    return std::copysign(1.0, phase) * y;
}

inline double sin(double x)
{
    if (! (std::abs(x) < detail::reductionLimit))
        return std::sin(x);
    const detail::Reduced a = detail::reduceHalfPi(std::abs(x));
    double y;
    switch (a.quadrant)
    {
        case 0: y = detail::sinKernel(a.r, a.t, a.r * a.r); break;
        case 1: y = detail::cosKernel(a.r, a.t, a.r * a.r); break;
        case 2: y = -detail::sinKernel(a.r, a.t, a.r * a.r); break;
        default: y = -detail::cosKernel(a.r, a.t, a.r * a.r); break;
    }
    return std::copysign(1.0, x) * y;
}

// tanh as an odd near-minimax polynomial below ln(3)/2 (where tanh is 1/2) and as
// 1 - 2 / (e^2|x| + 1) above it, where that difference no longer cancels. Past 22 the
// result rounds to 1; NaN stays NaN and the infinities give +-1, as std::tanh does.
inline double tanh(double x)
{
    const double a = std::abs(x);
    double y;
    if (a < 0x1.193ea7aad030bp-1)
    {
        const double g = a * a;
        constexpr std::array<double, 11> c {
            -0x1.5555555555555p-2,  0x1.1111111111037p-3,  -0x1.ba1ba1b9ff62fp-5,  0x1.664f48774a7c5p-6,
            -0x1.226e32fa05e46p-7,  0x1.d6d33b41ea835p-9,  -0x1.7d97f0c0e2c2ep-10, 0x1.34c6edd26d9b3p-11,
            -0x1.ec1fac7d36cd7p-13, 0x1.652f20224cf39p-14, -0x1.5a32383cb11eep-16,
        };
        const double p = detail::estrin(g, c);
        y = a + a * g * p;
    }
    else if (a < 22.0)
        y = 1.0 - 2.0 / (detail::expReduced(2.0 * a) + 1.0);
    else if (std::isnan(x))
        return x + x;
    else
        y = 1.0;
    return std::copysign(y, x);
}
// Lean forms for the voices' oscillators and drive stage, whose samples end as floats:
// errors near 1e-10 of the value (their tests bound them over the whole input range)
// instead of an ulp, in exchange for no branches, no table and a short polynomial, so that
// they inline and GCC can run several of them side by side in SSE2 registers.

// sin(2 pi phase) for |phase| < 2^50 (the voices' phases stay below a hundred turns). The
// phase is taken to its nearest whole turn (exactly: x = phase - k is exact), then folded
// onto 0..1/4 turn, since sin(2 pi a) = sin(2 pi (1/2 - a)); t P(t^2) is a minimax fit of
// sin(2 pi t) there, to a relative error of 2.2e-11.
[[gnu::always_inline]] inline double sinTwoPiLean(double phase)
{
    const double x = phase - detail::nearestInteger(phase);
    const double a = std::abs(x);
    const double t = std::min(a, 0.5 - a);
    const double u = t * t;
    constexpr std::array<double, 6> c { 0x1.921fb5441e49dp+2,  -0x1.4abbce4f1a2dp+5, 0x1.466bbfc24f84fp+6,
                                        -0x1.32d11201b145fp+6, 0x1.500ff7f202ad4p+5, -0x1.cc345a5f3853p+3 };
    return std::copysign(t * detail::estrin(u, c), x);
}

// tanh as x P(x^2) / Q(x^2), a minimax fit of relative error 7.5e-11 on |x| <= 12, with x
// clamped there first: tanh(12) is 1 - 7.6e-11, so past the clamp the error stays below
// 1.6e-10. NaN stays NaN.
[[gnu::always_inline]] inline double tanhLean(double x)
{
    constexpr double limit = 12.0;
    const double c = std::min(std::max(x, -limit), limit);
    const double u = c * c;
    constexpr std::array<double, 7> p { 0x1.ffffffff5b0dep-1,  0x1.22cd4ab54ce76p-3,  0x1.2b0b37f82c38fp-8,
                                        0x1.8341ea938f137p-15, 0x1.2ba43a4835f9ep-23, 0x1.2ac4a3e2c7324p-34,
                                        -0x1.c1f0c9a500f24p-47 };
    constexpr std::array<double, 6> q { 0x1p+0,
                                        0x1.e6bbfaa30baep-2,
                                        0x1.e624d4df4dda5p-6,
                                        0x1.14eafde752b64p-11,
                                        0x1.92d05ca487186p-19,
                                        0x1.24b4c1640e31fp-28 };
    return c * detail::estrin(u, p) / detail::estrin(u, q);
}
} // namespace kiv::synth::fastmath
