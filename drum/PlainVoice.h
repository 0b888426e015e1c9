#pragma once

#include "drum/DrumVoice.h"
#include "dsp/Stereo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#define KIV_DRUM_AVX2_RUNS 1
#endif

// A voice without modulation depth plays straight from its sample, so where it
// reads and how loud it is follow from its age alone: position = age * increment
// and elapsed = age * secondsPerSample, with no running sums. That lets a run
// of such a voice be worked out several samples at a time (two with SSE2, four
// where the processor has AVX2), and the sample on which it ends be known from
// the start.
//
// Engine::renderVoice plays one age with frame(), and the span render plays a
// run with play(), which gives the same bits as frame() age by age: the tests
// compare the two forms on every frame, so the arithmetic of one must stay the
// arithmetic of the other.
namespace kiv::drum::plain
{
// Beyond this the ages are no longer exact in a double; no voice lasts that long.
inline constexpr std::int64_t ageLimit = std::int64_t { 1 } << 52;

// The smallest age whose double(age) * step reaches limit, found with that same
// product so it agrees with the test a per-sample loop would make.
inline std::int64_t firstAgeReaching(double step, double limit) noexcept
{
    if (! (limit > 0.0))
        return 0;
    const double guess = std::ceil(limit / step);
    if (! (guess < double(ageLimit)))
        return ageLimit;
    auto age = static_cast<std::int64_t>(guess);
    while (age > 0 && double(age - 1) * step >= limit)
        --age;
    while (double(age) * step < limit)
        ++age;
    return age;
}

// Worked out when the voice starts, from its sample, increment, level, pan and
// envelope: the ages at which it reaches the last frame and at which it ends.
inline void start(DrumVoice& voice, double secondsPerSample) noexcept
{
    const std::size_t frames = voice.sample->left.size();
    // The envelope time ends every hit, whatever ampEg says.
    voice.endAge =
        std::min(firstAgeReaching(voice.increment, double(frames)), firstAgeReaching(secondsPerSample, voice.egTime));
    // Before this age the frame after the read position exists, so the
    // interpolation needs no test; the two-at-a-time reads use 32-bit indices.
    const bool shortEnough = frames - 1 <= std::size_t(INT32_MAX);
    voice.lastFrameAge =
        shortEnough ? std::min(firstAgeReaching(voice.increment, double(frames - 1)), voice.endAge) : 0;
    voice.envelopeStep = secondsPerSample / voice.egTime;
    voice.gainLeft = float(double(voice.panLeft) * double(voice.level));
    voice.gainRight = float(double(voice.panRight) * double(voice.level));
}

inline bool ended(const DrumVoice& voice) noexcept { return voice.age >= voice.endAge; }

// The envelope's gain at an age: full for a held level, else a linear fall to zero.
inline float envelope(const DrumVoice& voice, double age) noexcept
{
    return voice.ampEg ? 1.0f : float(std::max(0.0, 1.0 - age * voice.envelopeStep));
}

// Adds the voice's output at one age to frame; the voice has not ended there.
inline void frame(const DrumVoice& voice, std::int64_t age, dsp::Stereo& out) noexcept
{
    const float* left = voice.sample->left.data();
    const float* right = voice.sample->right.data();
    const double a = double(age);
    const double position = a * voice.increment;
    const auto i = static_cast<std::size_t>(static_cast<std::int64_t>(position));
    float l = left[i];
    float r = right[i];
    // The last frame is read as it is.
    if (age < voice.lastFrameAge)
    {
        const float f = float(position - double(static_cast<std::int64_t>(position)));
        l = l + (left[i + 1] - l) * f;
        r = r + (right[i + 1] - r) * f;
    }
    const float e = envelope(voice, a);
    out.left += l * (voice.gainLeft * e);
    out.right += r * (voice.gainRight * e);
}

#if defined(__SSE2__)
// Two neighbouring floats into the low half; the load asks for no alignment.
inline __m128 twoFloats(const float* at) noexcept
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(at)));
}

// Ages age..age+count-1, all before lastFrameAge, two at a time. Each lane does
// frame()'s operations in frame()'s order; the last odd one goes through frame().
template <bool holdLevel>
inline void pairs(const DrumVoice& voice, std::int64_t age, int count, dsp::Stereo* out) noexcept
{
    const float* left = voice.sample->left.data();
    const float* right = voice.sample->right.data();
    const __m128d increment = _mm_set1_pd(voice.increment);
    const __m128d step = _mm_set1_pd(voice.envelopeStep);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d two = _mm_set1_pd(2.0);
    const __m128d zero = _mm_setzero_pd();
    const __m128 gains = _mm_setr_ps(voice.gainLeft, voice.gainRight, voice.gainLeft, voice.gainRight);
    // Whole numbers below 2^52 add exactly, so these stay double(age) and double(age + 1).
    __m128d ages = _mm_setr_pd(double(age), double(age + 1));
    int k = 0;
    for (; k + 2 <= count; k += 2)
    {
        const __m128d position = _mm_mul_pd(ages, increment);
        const __m128i whole = _mm_cvttpd_epi32(position);
        const __m128 fraction = _mm_cvtpd_ps(_mm_sub_pd(position, _mm_cvtepi32_pd(whole)));
        const __m128 f = _mm_unpacklo_ps(fraction, fraction); // f0 f0 f1 f1

        __m128 g = gains;
        if constexpr (! holdLevel)
        {
            const __m128d fall = _mm_max_pd(_mm_sub_pd(one, _mm_mul_pd(ages, step)), zero);
            const __m128 e = _mm_cvtpd_ps(fall);
            g = _mm_mul_ps(gains, _mm_unpacklo_ps(e, e));
        }

        // Each frame and the next, left and right, as two float pairs per age.
        const auto i0 = static_cast<std::size_t>(_mm_cvtsi128_si32(whole));
        const auto i1 = static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)));
        const __m128 l0 = twoFloats(left + i0);
        const __m128 r0 = twoFloats(right + i0);
        const __m128 l1 = twoFloats(left + i1);
        const __m128 r1 = twoFloats(right + i1);
        const __m128 u0 = _mm_unpacklo_ps(l0, r0); // L[i0] R[i0] L[i0+1] R[i0+1]
        const __m128 u1 = _mm_unpacklo_ps(l1, r1);
        const __m128 here = _mm_movelh_ps(u0, u1);
        const __m128 next = _mm_movehl_ps(u1, u0);
        const __m128 value = _mm_add_ps(here, _mm_mul_ps(_mm_sub_ps(next, here), f));

        float* o = &out[k].left;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(value, g)));
        ages = _mm_add_pd(ages, two);
    }
    if (k < count)
        frame(voice, age + k, out[k]);
}
#endif

#if defined(KIV_DRUM_AVX2_RUNS)
// Each of four values twice, for left and right.
__attribute__((target("avx2"))) inline __m256 twice(__m128 v) noexcept
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_unpacklo_ps(v, v)), _mm_unpackhi_ps(v, v), 1);
}

// As pairs(), four ages at a time in 256-bit registers, for processors that
// have AVX2. Every lane does the operations of pairs() in the same order, and
// the target has no fused multiply-add for the compiler to fuse them into, so
// the bits are the same.
template <bool holdLevel>
__attribute__((target("avx2"))) inline void quads(const DrumVoice& voice, std::int64_t age, int count,
                                                  dsp::Stereo* out) noexcept
{
    const float* left = voice.sample->left.data();
    const float* right = voice.sample->right.data();
    const __m256d increment = _mm256_set1_pd(voice.increment);
    const __m256d step = _mm256_set1_pd(voice.envelopeStep);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256 gains = _mm256_setr_ps(voice.gainLeft, voice.gainRight, voice.gainLeft, voice.gainRight,
                                        voice.gainLeft, voice.gainRight, voice.gainLeft, voice.gainRight);
    __m256d ages = _mm256_setr_pd(double(age), double(age + 1), double(age + 2), double(age + 3));
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const __m256d position = _mm256_mul_pd(ages, increment);
        const __m128i whole = _mm256_cvttpd_epi32(position);
        const __m256 f = twice(_mm256_cvtpd_ps(_mm256_sub_pd(position, _mm256_cvtepi32_pd(whole))));

        __m256 g = gains;
        if constexpr (! holdLevel)
        {
            const __m256d fall = _mm256_max_pd(_mm256_sub_pd(one, _mm256_mul_pd(ages, step)), zero);
            g = _mm256_mul_ps(gains, twice(_mm256_cvtpd_ps(fall)));
        }

        const std::size_t i0 = static_cast<std::uint32_t>(_mm_cvtsi128_si32(whole));
        const std::size_t i1 = static_cast<std::uint32_t>(_mm_extract_epi32(whole, 1));
        const std::size_t i2 = static_cast<std::uint32_t>(_mm_extract_epi32(whole, 2));
        const std::size_t i3 = static_cast<std::uint32_t>(_mm_extract_epi32(whole, 3));
        const __m128 u0 = _mm_unpacklo_ps(twoFloats(left + i0), twoFloats(right + i0));
        const __m128 u1 = _mm_unpacklo_ps(twoFloats(left + i1), twoFloats(right + i1));
        const __m128 u2 = _mm_unpacklo_ps(twoFloats(left + i2), twoFloats(right + i2));
        const __m128 u3 = _mm_unpacklo_ps(twoFloats(left + i3), twoFloats(right + i3));
        const __m256 here =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movelh_ps(u0, u1)), _mm_movelh_ps(u2, u3), 1);
        const __m256 next =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_movehl_ps(u1, u0)), _mm_movehl_ps(u3, u2), 1);
        const __m256 value = _mm256_add_ps(here, _mm256_mul_ps(_mm256_sub_ps(next, here), f));

        float* o = &out[k].left;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_mul_ps(value, g)));
        ages = _mm256_add_pd(ages, four);
    }
    pairs<holdLevel>(voice, age + k, count - k, out + k);
}

// Read once at start-up, before any audio runs.
inline const bool haveAvx2 = []() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

// Adds the voice's output to frames begin..end-1, stopping early where it
// ends; returns the frame it stopped at and moves the voice's age on.
inline int play(DrumVoice& voice, int begin, int end, dsp::Stereo* out) noexcept
{
    const std::int64_t age = voice.age;
    const int stop = begin + int(std::min<std::int64_t>(end - begin, std::max<std::int64_t>(voice.endAge - age, 0)));
    const int interpolated =
        begin + int(std::min<std::int64_t>(stop - begin, std::max<std::int64_t>(voice.lastFrameAge - age, 0)));
#if defined(KIV_DRUM_AVX2_RUNS)
    const int count = interpolated - begin;
    if (haveAvx2)
        voice.ampEg ? quads<true>(voice, age, count, out + begin) : quads<false>(voice, age, count, out + begin);
    else
        voice.ampEg ? pairs<true>(voice, age, count, out + begin) : pairs<false>(voice, age, count, out + begin);
#elif defined(__SSE2__)
    const int count = interpolated - begin;
    voice.ampEg ? pairs<true>(voice, age, count, out + begin) : pairs<false>(voice, age, count, out + begin);
#else
    for (int k = begin; k < interpolated; ++k)
        frame(voice, age + (k - begin), out[k]);
#endif
    // The ages that read the last frame without a neighbour.
    for (int k = interpolated; k < stop; ++k)
        frame(voice, age + (k - begin), out[k]);
    voice.age = age + (stop - begin);
    return stop;
}
} // namespace kiv::drum::plain
