// The span forms of the effect units and the part mixer against the per-sample
// calls they replace: every frame and every state bit must come out the same.
#include "dsp/NoDenormals.h"
#include "dsp/EffectProcessor.h"
#include "dsp/EffectsOutput.h"
#include "dsp/PartOutputAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

namespace
{

using kiv::dsp::EffectProcessor;
using kiv::dsp::EffectSettings;
using kiv::dsp::OutputFrame;
using kiv::dsp::PartOutputAdapter;
using kiv::dsp::Stereo;

// The audio block runs with denormals flushed, and so does this.
using FlushDenormals = kiv::dsp::ScopedNoDenormals;

// Comparing bit patterns lets a NaN match the same NaN and tells -0 from +0. With == the first
// would fail and the second would pass unseen.
std::uint32_t bits(float x) { return std::bit_cast<std::uint32_t>(x); }

::testing::AssertionResult sameFrame(Stereo a, Stereo b)
{
    if (bits(a.left) == bits(b.left) && bits(a.right) == bits(b.right))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "{" << a.left << ", " << a.right << "} vs {" << b.left << ", " << b.right
                                         << "}";
}

::testing::AssertionResult sameUnit(const EffectProcessor& a, const EffectProcessor& b)
{
    // The first mismatch ends the check and its name becomes the failure message, so later fields
    // may differ too when one is reported.
    const auto differs = [](const char* what) { return ::testing::AssertionFailure() << what << " differs"; };
    if (a.writeIndex != b.writeIndex)
        return differs("writeIndex");
    if (a.holdIndex != b.holdIndex || a.counter != b.counter || a.crushCounter != b.crushCounter)
        return differs("a counter");
    if (bits(a.lfoPhase) != bits(b.lfoPhase))
        return differs("lfoPhase");
    if (bits(a.envelope) != bits(b.envelope))
        return differs("envelope");
    // These are compared through sameFrame, so a filter that holds a NaN still matches its twin as
    // long as the payload is the same.
    for (auto [x, y] : { std::pair { a.crushHeld, b.crushHeld }, std::pair { a.filterLow, b.filterLow },
                         std::pair { a.filterBand, b.filterBand }, std::pair { a.filterHigh, b.filterHigh },
                         std::pair { a.phaserState, b.phaserState } })
        if (! sameFrame(x, y))
            return differs("a filter or held state");
    // The silence counts never reach the output directly, but they belong to the state: a span
    // form that counts quiet frames differently would go idle at another frame later on.
    if (a.lastType != b.lastType || a.quietFrames != b.quietFrames || a.faintFrames != b.faintFrames)
        return differs("lastType or a silence count");
    // The size check has to come first, because memcmp reads a's byte count from both lines.
    // Comparing raw bytes keeps the rule of bits(): signed zeros and NaN payloads count.
    if (a.delayLine.size() != b.delayLine.size()
        || std::memcmp(a.delayLine.data(), b.delayLine.data(), a.delayLine.size() * sizeof(Stereo)) != 0)
        return differs("the delay line");
    return ::testing::AssertionSuccess();
}

// Busy signal in runs: noise of changing level, exact silence (long enough now
// and then for a unit to go idle), negative zeros, clicks, and the odd broken
// or absurd sample.
class Signal
{
public:
    // The seed fixes the whole sequence, so a failing frame number can be reproduced by running
    // the same parameter again.
    explicit Signal(std::uint32_t seed) : random(seed) { }

    // Draws one random value for each sample whatever the kind, and a second one only for noise,
    // so that left and right differ there.
    Stereo next()
    {
        // startRun() sets left to at least 1, so the decrement below cannot take it under zero.
        if (left == 0)
            startRun();
        --left;
        const float u = unit(random);
        switch (kind)
        {
            case 0: return { level * u, level * unit(random) };
            case 1: return {};
            // The left channel is -0 throughout, while the right one takes either sign, which
            // mixes equal and opposite zeros within a frame.
            case 2: return { -0.0f, u < 0.0f ? -0.0f : 0.0f };
            // With u spread evenly over -1 to 1, about 1.5 percent of the samples are clicks; the
            // frames between them are +0.
            case 3: return u > 0.97f ? Stereo { level, -level } : Stereo {};
            default:
                // About one sample in twenty has a NaN on the left, and as many pair an infinity
                // with 3.0e38, which is still finite but overflows when doubled. The rest is noise
                // on the left channel only.
                if (u > 0.9f)
                    return { std::numeric_limits<float>::quiet_NaN(), level };
                if (u < -0.9f)
                    return { 3.0e38f, -std::numeric_limits<float>::infinity() };
                return { level * u, 0.0f };
        }
    }

private:
    void startRun()
    {
        // Of twenty picks, ten give noise, five silence, two signed zeros, two clicks and one
        // broken samples. A pick of 12, for example, fails the first test, passes the second and
        // yields kind 1.
        const int pick = static_cast<int>(random() % 20);
        kind = pick < 10 ? 0 : pick < 15 ? 1 : pick < 17 ? 2 : pick < 19 ? 3 : 4;
        left = 1 + static_cast<int>(random() % 900);
        if (kind == 1 && random() % 4 == 0)
            left = 40000; // past a line's length at 8 kHz
        // The level halves with each step, from 1 down to 1/2048, so both loud and faint runs
        // reach the units.
        level = std::exp2(-static_cast<float>(random() % 12));
    }

    std::minstd_rand random;
    std::uniform_real_distribution<float> unit { -1.0f, 1.0f };
    int kind = 0;
    // Starting at zero makes the first call of next() choose a run before it hands out a sample.
    int left = 0;
    float level = 1.0f;
};

// Span lengths: mostly short, sometimes longer than the mixer's chunk.
int spanLength(std::minstd_rand& random)
{
    // Half the spans have 1 to 16 frames and four in ten have up to 300. The rest start at exactly
    // kSpanChunk and go up to 699 frames beyond it, so the chunk boundary is both met and crossed.
    const auto pick = random() % 10;
    if (pick < 5)
        return 1 + static_cast<int>(random() % 16);
    if (pick < 9)
        return 1 + static_cast<int>(random() % 300);
    return PartOutputAdapter::kSpanChunk + static_cast<int>(random() % 700);
}

// Two picks in sixteen give tempos outside the usual range, NaN and 5. The others run from 40.0 to
// 259.9 in steps of a tenth.
double spanTempo(std::minstd_rand& random)
{
    const auto pick = random() % 16;
    if (pick == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (pick == 1)
        return 5.0;
    return 40.0 + static_cast<double>(random() % 2200) / 10.0;
}

// The pairs cover both ends of 0 to 127 and, with 200, a value beyond it that the byte can still
// hold.
constexpr std::uint8_t kEdits[][2] = { { 80, 90 }, { 0, 127 }, { 127, 0 }, { 1, 64 }, { 42, 200 } };

// One unit of each type, with several edits: spans and single frames against
// frames one by one, with the type now and then changed between spans.
class UnitSpan : public ::testing::TestWithParam<int>
{
};

// Two copies of one unit hear the same signal, one in spans and one frame by frame. Output is
// compared for each frame and state after each span, so a state error shows up even before it can
// be heard.
TEST_P(UnitSpan, MatchesFrameByFrameAndLeavesTheSameState)
{
    const FlushDenormals flush;
    const auto type = static_cast<std::uint8_t>(GetParam());
    for (std::size_t e = 0; e < std::size(kEdits); ++e)
    {
        SCOPED_TRACE(::testing::Message() << "edits " << int(kEdits[e][0]) << ", " << int(kEdits[e][1]));
        EffectProcessor framewise;
        framewise.prepare(8000.0);
        // The copy is taken after prepare(), so both units start from the same state.
        EffectProcessor spanwise = framewise;
        Signal signal(static_cast<std::uint32_t>(17 + 31 * GetParam() + static_cast<int>(e)));
        // This seed leaves out the edit index, unlike the signal's. All edit pairs of one type
        // therefore meet the same span lengths, tempos and type changes, while the samples differ.
        std::minstd_rand random(static_cast<std::uint32_t>(5 + GetParam()));
        EffectSettings fx { type, kEdits[e][0], kEdits[e][1] };
        std::vector<Stereo> in;
        std::vector<Stereo> out;
        int frame = 0;
        while (frame < 150000)
        {
            const int count = spanLength(random);
            const double tempo = spanTempo(random);
            // About once in forty spans the type leaves the one under test for a random one from 0
            // to 17, or returns to it. Settings stay constant within a span, as processSpan takes
            // them once for all its frames.
            if (random() % 40 == 0)
                fx.type = fx.type == type ? static_cast<std::uint8_t>(random() % 18) : type;
            in.resize(static_cast<std::size_t>(count));
            for (Stereo& x : in)
                x = signal.next();
            // The filler of 9 exposes frames that the span form fails to write, which might
            // otherwise pass as silence.
            out.assign(in.size(), Stereo { 9.0f, 9.0f });
            if (count == 1 && random() % 2 == 0)
                out[0] = spanwise.process(in[0], fx, tempo);
            else if (random() % 3 == 0)
            {
                // In place, as the output stage runs it.
                out = in;
                // With the same pointer for input and output, a frame must be read before it is
                // overwritten. The untouched samples stay in the vector in, which the framewise
                // unit reads below.
                spanwise.processSpan(out.data(), out.data(), count, fx, tempo);
            }
            else
                spanwise.processSpan(in.data(), out.data(), count, fx, tempo);
            // process() moves the unit's state, so it must run exactly once for each frame and in
            // order. The assertion evaluates its argument once, which makes the call inside it
            // sound.
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(sameFrame(out[static_cast<std::size_t>(i)],
                                      framewise.process(in[static_cast<std::size_t>(i)], fx, tempo)))
                    << "frame " << frame + i;
            ASSERT_TRUE(sameUnit(spanwise, framewise)) << "after frame " << frame + count;
            frame += count;
        }
    }
}

// Besides 0 to 15 the list holds 16 and 200, so type numbers past the range that MixerSpan uses
// are covered as well.
INSTANTIATE_TEST_SUITE_P(Types, UnitSpan,
                         ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 200));

// The reference is a new unprepared unit for each frame, so nothing carries over between them. NaN
// and -0 reveal arithmetic on the way through: adding +0 to -0, for one, would give +0. The type
// passed in is 3, yet lastType must still be 0 afterwards.
TEST(UnitSpan, UnpreparedUnitPassesTheSpanThroughUntouched)
{
    EffectProcessor unit;
    const std::vector<Stereo> in { { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { -0.0f, 2.0f } };
    std::vector<Stereo> out(in.size());
    unit.processSpan(in.data(), out.data(), 2, { 3, 10, 10 }, 120.0);
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_TRUE(sameFrame(out[i], EffectProcessor {}.process(in[i], { 3, 10, 10 }, 120.0)));
    EXPECT_EQ(unit.lastType, 0);
}

// The whole mixer: parts routed to every bus, one slot with the type under
// test, the others drawn at random, chains as the parameter says, thru on.
class MixerSpan : public ::testing::TestWithParam<std::tuple<int, int, int>>
{
};

// Must run once, before the mixer is copied: routes, types, edits and tube gain are drawn at
// random, and a second call would draw others.
void setUpMixer(PartOutputAdapter& adapter, std::minstd_rand& random, int type, int slot, int chains)
{
    adapter.prepare(8000.0);
    for (int part = 0; part < PartOutputAdapter::kParts; ++part)
    {
        // Each bus, every effect send among them, gets parts.
        const int pick = part % 5;
        // The routes repeat every five parts. Part 7 has pick 2, so its third argument is true and
        // its send number is 0 or 3; picks 3 and 4 give 1 or 4 and 2 or 5.
        adapter.setRoute(part, pick == 0, pick >= 2, pick - 2 + static_cast<int>(random() % 2) * 3);
    }
    auto& out = adapter.output;
    // Only the slots not under test draw a type. Braced initialisers are evaluated left to right,
    // so the draws fall in a fixed order.
    for (int u = 0; u < 3; ++u)
        out.settings[static_cast<std::size_t>(u)] = { static_cast<std::uint8_t>(u == slot ? type : random() % 16),
                                                      static_cast<std::uint8_t>(random() % 128),
                                                      static_cast<std::uint8_t>(random() % 128) };
    // The parameter is a pair of bits: 0 links nothing, 1 sets only chain12, 2 only chain23, and 3
    // sets both.
    out.chain12 = (chains & 1) != 0;
    out.chain23 = (chains & 2) != 0;
    out.audioInThru = true;
    out.audioInputLevel = 0.7f;
    out.tubeGain = random() % 2 == 0 ? 0.0f : 0.4f;
    out.masterVolume = 0.8f;
}

::testing::AssertionResult sameMixer(const PartOutputAdapter& a, const PartOutputAdapter& b)
{
    for (std::size_t u = 0; u < 3; ++u)
    {
        // Streaming into the failed result extends its message, as in "lfoPhase differs in unit
        // 2".
        if (auto same = sameUnit(a.output.units[u], b.output.units[u]); ! same)
            return same << " in unit " << u + 1;
        if (! sameFrame(a.output.fxBus[u], b.output.fxBus[u]))
            return ::testing::AssertionFailure() << "effect bus " << u + 1 << " differs";
    }
    if (! sameFrame(a.output.dryBus, b.output.dryBus) || ! sameFrame(a.output.individualBus, b.output.individualBus))
        return ::testing::AssertionFailure() << "dry or individual bus differs";
    return ::testing::AssertionSuccess();
}

TEST_P(MixerSpan, MatchesFrameByFrameAndLeavesTheSameState)
{
    const FlushDenormals flush;
    const auto [type, slot, chains] = GetParam();
    // With three slots and four chain settings, each combination gets its own seed: type 2, slot
    // 1, chains 3 gives 1 + 24 + 4 + 3 = 32.
    std::minstd_rand random(static_cast<std::uint32_t>(1 + type * 12 + slot * 4 + chains));
    PartOutputAdapter framewise;
    setUpMixer(framewise, random, type, slot, chains);
    PartOutputAdapter spanwise = framewise;

    constexpr int kMaxSpan = 1200;
    constexpr auto kFrames = static_cast<std::size_t>(kMaxSpan);
    std::vector<std::vector<Stereo>> parts(PartOutputAdapter::kParts, std::vector<Stereo>(kFrames));
    std::vector<const Stereo*> partFrames;
    // These pointers are taken once, so the part buffers must never be resized afterwards. That is
    // why they have kMaxSpan frames from the start and span lengths are clamped to it.
    for (const auto& part : parts)
        partFrames.push_back(part.data());
    std::vector<Signal> partSignals;
    for (int p = 0; p < PartOutputAdapter::kParts; ++p)
        partSignals.emplace_back(static_cast<std::uint32_t>(100 + p + 14 * type));
    Signal metronome(static_cast<std::uint32_t>(7 + type));
    Signal input(static_cast<std::uint32_t>(8 + type * 12 + slot * 4 + chains));
    std::vector<Stereo> main(kFrames);
    std::vector<Stereo> individual(kFrames);
    std::vector<float> audio(kFrames);
    std::vector<OutputFrame> out(kFrames);

    int frame = 0;
    while (frame < 12000)
    {
        const int count = std::min(spanLength(random), kMaxSpan);
        const double tempo = spanTempo(random);
        // Parts come and go between spans; bits past the last part mean nothing.
        const auto mask = static_cast<std::uint32_t>(random()) | (random() % 2 == 0 ? 0u : 0xffffc000u);
        // Without the metronome, renderSpan gets null pointers while the framewise mixer gets
        // frames of +0. The test thus also requires that a null input acts like silence; the audio
        // input is handled in the same way.
        const bool withMetronome = random() % 3 != 0;
        const bool withInput = random() % 8 != 0;
        for (int i = 0; i < count; ++i)
        {
            const auto n = static_cast<std::size_t>(i);
            // Samples are drawn for masked parts too, so a part's signal runs on and does not
            // depend on which parts were heard.
            for (int p = 0; p < PartOutputAdapter::kParts; ++p)
                parts[static_cast<std::size_t>(p)][n] = partSignals[static_cast<std::size_t>(p)].next();
            main[n] = withMetronome ? metronome.next() : Stereo {};
            individual[n] = withMetronome ? metronome.next() : Stereo {};
            audio[n] = withInput ? input.next().left : 0.0f;
        }

        if (count == 1 && random() % 2 == 0)
        {
            // A single frame may also go through the per-frame calls, which checks that both forms
            // can alternate on one mixer. The order is fixed: beginFrame, then the parts, then
            // finishFrame.
            spanwise.beginFrame(main[0], individual[0]);
            for (int p = 0; p < PartOutputAdapter::kParts; ++p)
                if ((mask >> p) & 1u)
                    spanwise.addPart(p, parts[static_cast<std::size_t>(p)][0]);
            out[0] = spanwise.finishFrame(audio[0], tempo);
        }
        else
        {
            spanwise.renderSpan(count, withMetronome ? main.data() : nullptr,
                                withMetronome ? individual.data() : nullptr, mask, partFrames.data(),
                                withInput ? audio.data() : nullptr, tempo, out.data());
        }
        for (int i = 0; i < count; ++i)
        {
            const auto n = static_cast<std::size_t>(i);
            framewise.beginFrame(main[n], individual[n]);
            // Parts outside the mask are left out rather than added as zeros. They are added in
            // ascending order, since the order of a float sum can change its last bits.
            for (int p = 0; p < PartOutputAdapter::kParts; ++p)
                if ((mask >> p) & 1u)
                    framewise.addPart(p, parts[static_cast<std::size_t>(p)][n]);
            const OutputFrame expected = framewise.finishFrame(audio[n], tempo);
            ASSERT_TRUE(sameFrame(out[n].main, expected.main)) << "main, frame " << frame + i;
            ASSERT_TRUE(sameFrame(out[n].individual, expected.individual)) << "individual, frame " << frame + i;
        }
        ASSERT_TRUE(sameMixer(spanwise, framewise)) << "after frame " << frame + count;
        frame += count;
    }
}

// Signed zeros on the dry bus and into units that idle or wake: the span form
// leaves idle units' +0 out of its sums, which must not change a zero's sign.
TEST(MixerSpan, SignedZerosComeOutAsFrameByFrame)
{
    const FlushDenormals flush;
    constexpr float kZeros[] = { 0.0f, -0.0f };
    for (int chains = 0; chains < 4; ++chains)
        for (int sent = 0; sent < 4; ++sent)
        {
            PartOutputAdapter framewise;
            framewise.prepare(8000.0);
            framewise.setRoute(0, false, false, 0);
            // Cases 0 and 3 use the same send; only case 3 puts a sound on it.
            framewise.setRoute(1, false, true, sent % 3);
            framewise.output.chain12 = (chains & 1) != 0;
            framewise.output.chain23 = (chains & 2) != 0;
            PartOutputAdapter spanwise = framewise;

            constexpr int kCount = 16;
            std::vector<Stereo> dry(kCount);
            std::vector<Stereo> part0(kCount);
            std::vector<Stereo> part1(kCount);
            for (int i = 0; i < kCount; ++i)
            {
                const auto n = static_cast<std::size_t>(i);
                // The four low bits of i choose the four signs of dry and part0, so sixteen frames
                // cover all their pairings. At i = 5 the left channels are both -0 and the right
                // ones both +0. Only two negative zeros sum to -0.
                dry[n] = { kZeros[i & 1], kZeros[(i >> 1) & 1] };
                part0[n] = { kZeros[(i >> 2) & 1], kZeros[(i >> 3) & 1] };
                // The last case wakes its unit with a sound on one frame.
                part1[n] = { kZeros[i & 1], sent == 3 && i == 5 ? 0.5f : kZeros[(i >> 2) & 1] };
            }
            // Two entries are enough because the mask 0b11 names parts 0 and 1 only.
            const Stereo* partFrames[] = { part0.data(), part1.data() };
            std::vector<OutputFrame> out(kCount);
            spanwise.renderSpan(kCount, dry.data(), nullptr, 0b11u, partFrames, nullptr, 120.0, out.data());
            for (int i = 0; i < kCount; ++i)
            {
                const auto n = static_cast<std::size_t>(i);
                framewise.beginFrame(dry[n], {});
                framewise.addPart(0, part0[n]);
                framewise.addPart(1, part1[n]);
                const OutputFrame expected = framewise.finishFrame(0.0f, 120.0);
                ASSERT_TRUE(sameFrame(out[n].main, expected.main))
                    << "chains " << chains << ", send " << sent << ", frame " << i;
            }
        }
}

// Range leaves out its end, so this makes 16 types times 3 slots times 4 chain settings, 192 runs.
INSTANTIATE_TEST_SUITE_P(TypesSlotsChains, MixerSpan,
                         ::testing::Combine(::testing::Range(0, 16), ::testing::Range(0, 3), ::testing::Range(0, 4)));

} // namespace
