/*
 * Plays single voices through short scenarios and checks pitch, level, envelopes, glide,
 * modulation, PCM playback and stopping by measuring the rendered output. Most tests follow one
 * path: adjust a patch, start it with noteOn, render a block with renderFor, take the left
 * channel, then apply measureFrequency or peak. Voices that get no setSampleRate call are measured
 * against the shared rate constant, so that constant must equal the voice's default rate. Some
 * tests also read the voice's own state, such as its current frequency or whether it is active.
 */
#include "VoiceTestSupport.h"

#include "synth/PcmWave.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kiv::synth
{
namespace
{
using namespace test;

constexpr double rate = 44100.0;

TEST(SynthVoice, NotePitchAsMeasuredOnTheOutput)
{
    struct Case
    {
        int note, tune, masterTune;
        double expectedHz;
    };
    // Tune and master tune add up: 50 + 50 cents is one semitone, about 466.2 Hz. Note 200 is
    // treated as 127, which lies 58 semitones above 69, about 12544 Hz.
    const Case cases[] = {
        { 69, 0, 0, 440.0 },
        { 69, 50, 50, 440.0 * std::exp2(1.0 / 12.0) },
        { 81, 0, 0, 880.0 },
        { 57, -50, 0, 220.0 * std::exp2(-0.5 / 12.0) },
        { 200, 0, 0, 440.0 * std::exp2(58.0 / 12.0) }, // clamped to note 127
    };
    for (const Case& c : cases)
    {
        Patch patch = sinePatch();
        patch.tuneCents = c.tune;
        patch.masterTuneCents = c.masterTune;
        Voice voice;
        voice.noteOn(c.note, patch, 120.0, nullptr, false);
        // Over one second a miscounted sign change shifts the estimate by 0.5 Hz, which fits
        // within the 0.2 percent tolerance of 0.88 Hz at 440 Hz.
        const auto out = leftOf(renderFor(voice, static_cast<int>(rate)));
        EXPECT_NEAR(measureFrequency(out, rate), c.expectedHz, c.expectedHz * 0.002) << c.note;
    }
}

TEST(SynthVoice, OscillatorFrequencyIsLimitedWhateverThePitchModulation)
{
    for (double sampleRate : { 44100.0, 96000.0 })
    {
        Patch patch = sinePatch();
        patch.filter = 1; // high-pass at its lowest: passes the top of the range
        patch.cutoff = 0;
        patch.modType = 1; // square: +1 for the first half of a slow cycle
        patch.modDest = 0;
        patch.modDepth = 63; // two octaves up: far above the limit for note 127
        Voice voice;
        voice.setSampleRate(sampleRate);
        voice.noteOn(127, patch, 120.0, nullptr, false);
        // Two octaves above 12544 Hz is about 50 kHz, beyond both limits: 19845 Hz at 44.1 kHz and
        // 43200 Hz at 96 kHz. Half a second keeps the measurement inside the modulation's positive
        // half.
        const auto out = leftOf(renderFor(voice, static_cast<int>(sampleRate / 2)));
        EXPECT_NEAR(measureFrequency(out, sampleRate), 0.45 * sampleRate, 0.45 * sampleRate * 0.003) << sampleRate;
    }
}

TEST(SynthVoice, HeldNoteKeepsLevelAndReleasesWithinAbout42ms)
{
    Voice voice;
    voice.noteOn(60, sinePatch(), 120.0, nullptr, false);
    const auto held = leftOf(renderFor(voice, static_cast<int>(2 * rate)));
    const float start = peak(held, 0, 4410);
    EXPECT_GT(start, 0.25f);
    // Compares the last tenth of a second with the first, so a slow sag or rise of a held note
    // shows up.
    EXPECT_NEAR(peak(held, held.size() - 4410, held.size()), start, start * 0.01f);
    EXPECT_TRUE(voice.isActive());

    voice.release();
    EXPECT_FALSE(voice.isGateOpen());
    // The two blocks bracket the end of the release: the voice still runs after 40 ms and has
    // stopped after about 44 ms.
    renderFor(voice, static_cast<int>(0.040 * rate));
    EXPECT_TRUE(voice.isActive());
    renderFor(voice, static_cast<int>(0.004 * rate));
    EXPECT_FALSE(voice.isActive());
    const auto after = leftOf(renderFor(voice, 100));
    EXPECT_EQ(peak(after, 0, after.size()), 0.0f);
}

TEST(SynthVoice, DecayingEnvelopeEndsANoteEvenWhileHeld)
{
    Patch patch = sinePatch();
    patch.ampEgDecay = true;
    patch.egTime = 0; // 12 ms time constant
    Voice voice;
    voice.noteOn(60, patch, 120.0, nullptr, false);
    // With a 12 ms time constant, 122 ms is about 10.2 constants and 128 ms about 10.7, so the
    // note has to end between those two points without a release.
    renderFor(voice, static_cast<int>(0.122 * rate));
    EXPECT_TRUE(voice.isActive());
    renderFor(voice, static_cast<int>(0.006 * rate));
    EXPECT_FALSE(voice.isActive());
    EXPECT_TRUE(voice.render(0.0f).left == 0.0f);
}

// The filter envelope only acts with the decaying amplitude envelope.
TEST(SynthVoice, FilterEnvelopeActsOnlyWithTheDecayingEnvelope)
{
    for (bool decay : { false, true })
    {
        Patch dark = sinePatch();
        dark.wave = 0; // saw: rich in harmonics
        dark.cutoff = 20;
        dark.egTime = 127;
        dark.ampEgDecay = decay;
        Patch bright = dark;
        bright.egIntensity = 63;

        // The voices differ in envelope intensity alone. Without the decaying envelope they must
        // match sample for sample, which also relies on two fresh voices starting from the same
        // state.
        Voice a, b;
        a.noteOn(48, dark, 120.0, nullptr, false);
        b.noteOn(48, bright, 120.0, nullptr, false);
        const auto outA = leftOf(renderFor(a, 4410));
        const auto outB = leftOf(renderFor(b, 4410));
        if (! decay)
        {
            EXPECT_EQ(outA, outB);
        }
        else
        {
            // With the cutoff raised, more of the saw's energy gets through.
            double energyA = 0.0, energyB = 0.0;
            for (std::size_t i = 0; i < outA.size(); ++i)
            {
                energyA += outA[i] * outA[i];
                energyB += outB[i] * outB[i];
            }
            EXPECT_GT(energyB, energyA * 2.0);
        }
    }
}

TEST(SynthVoice, ConstantPowerPan)
{
    auto renderWithPan = [](int pan)
    {
        Patch patch = sinePatch();
        patch.pan = pan;
        Voice voice;
        voice.noteOn(69, patch, 120.0, nullptr, false);
        return renderFor(voice, 2000);
    };
    // At the ends one channel is exactly zero. In the centre both carry sqrt(0.5), about 0.707 of
    // the full level, and since 0.5 + 0.5 = 1 the total power stays the same.
    const auto left = renderWithPan(-63);
    const auto centre = renderWithPan(0);
    const auto right = renderWithPan(63);
    bool sounded = false;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_EQ(left[i].right, 0.0f);
        EXPECT_EQ(right[i].left, 0.0f);
        EXPECT_EQ(centre[i].left, centre[i].right);
        EXPECT_NEAR(centre[i].left, left[i].left * std::sqrt(0.5f), 1e-6f);
        EXPECT_NEAR(right[i].right, left[i].left, 1e-6f);
        sounded = sounded || std::abs(left[i].left) > 0.1f;
    }
    // Silent output would pass the comparisons above, so the test also needs proof that something
    // sounded.
    EXPECT_TRUE(sounded);
}

TEST(SynthVoice, LegatoWithGlideSlidesWithoutRestartingTheEnvelope)
{
    Patch patch = sinePatch();
    patch.glide = 64;
    patch.ampEgDecay = true;
    patch.egTime = 80; // about 0.4 s time constant

    Voice voice;
    voice.noteOn(57, patch, 120.0, nullptr, false);
    const auto before = leftOf(renderFor(voice, 8820));
    // The last 441 samples are 10 ms, a little over two cycles at 220 Hz, so the window is sure to
    // hold a crest of the wave.
    const float levelBefore = peak(before, before.size() - 441, before.size());

    voice.noteOn(69, patch, 120.0, nullptr, true);
    EXPECT_NEAR(voice.currentFrequency(), 220.0, 1.0);
    EXPECT_NEAR(voice.currentTargetFrequency(), 440.0, 1e-9);
    const auto after = leftOf(renderFor(voice, 441));
    // The envelope goes on decaying through the legato note. A restarted one would jump back up
    // and break this limit.
    EXPECT_LE(peak(after, 0, after.size()), levelBefore * 1.001f);
    EXPECT_GT(voice.currentFrequency(), 220.0);
    EXPECT_LT(voice.currentFrequency(), 440.0);

    // Time constant: 4 beats at 120 BPM scaled by 64/127, plus 2 ms.
    const double tau = 4.0 * 0.5 * 64.0 / 127.0 + 0.002;
    Voice timed;
    timed.noteOn(57, patch, 120.0, nullptr, false);
    timed.noteOn(69, patch, 120.0, nullptr, true);
    renderFor(timed, static_cast<int>(tau * rate));
    EXPECT_NEAR(timed.currentFrequency(), 440.0 - 220.0 * std::exp(-1.0), 1.0);
}

TEST(SynthVoice, LegatoWithoutGlideRestarts)
{
    Patch patch = sinePatch();
    patch.ampEgDecay = true;
    patch.egTime = 40;
    Voice voice;
    voice.noteOn(57, patch, 120.0, nullptr, false);
    const auto before = leftOf(renderFor(voice, 8820));
    voice.noteOn(69, patch, 120.0, nullptr, true);
    // With no glide set, the legato flag does not slide: the frequency is at its target at once,
    // and the envelope restarts well above the decayed level.
    EXPECT_DOUBLE_EQ(voice.currentFrequency(), 440.0);
    const auto after = leftOf(renderFor(voice, 441));
    EXPECT_GT(peak(after, 0, after.size()), 2.0f * peak(before, before.size() - 441, before.size()));
    // Over a tenth of a second one sign change counts for 5 Hz, hence the wide tolerance of 6 Hz.
    EXPECT_NEAR(measureFrequency(leftOf(renderFor(voice, 4410)), rate), 440.0, 6.0);
}

TEST(SynthVoice, LegatoOnASilentVoiceStartsNormally)
{
    Patch patch = sinePatch();
    patch.glide = 127;
    Voice voice;
    // There is no sounding note to slide from, so the new one begins at its own pitch although
    // glide is set to 127.
    voice.noteOn(69, patch, 120.0, nullptr, true);
    EXPECT_TRUE(voice.isActive());
    EXPECT_DOUBLE_EQ(voice.currentFrequency(), 440.0);
}

TEST(SynthVoice, NoiseModeIgnoresThePitch)
{
    Patch patch;
    patch.mode = 12;
    patch.edit1 = 3;
    Voice low, high;
    low.noteOn(20, patch, 120.0, nullptr, false);
    high.noteOn(110, patch, 120.0, nullptr, false);
    const auto a = leftOf(renderFor(low, 4410));
    const auto b = leftOf(renderFor(high, 4410));
    // Exact equality needs both fresh voices to produce the same noise sequence as well as ignore
    // the note. The peak check below rules out two silent outputs.
    EXPECT_EQ(a, b);
    EXPECT_GT(peak(a, 0, a.size()), 0.01f);
}

TEST(SynthVoice, PcmCombWithoutAWaveIsSilent)
{
    Patch patch;
    patch.mode = 13;
    patch.wave = 1;
    patch.edit1 = 127;
    Voice voice;
    voice.noteOn(60, patch, 120.0, nullptr, false);
    const auto out = leftOf(renderFor(voice, 4410));
    EXPECT_EQ(peak(out, 0, out.size()), 0.0f);
    // The missing wave silences the sound but not the note, which stays active.
    EXPECT_TRUE(voice.isActive());
}

// Switching a ringing comb to a PCM mode without a wave must not replay the old loop.
TEST(SynthVoice, UpdateIntoAPcmModeWithoutAWaveClearsTheComb)
{
    Patch comb;
    comb.mode = 10;
    comb.wave = 0;
    comb.edit1 = 127;
    Voice voice;
    voice.noteOn(48, comb, 120.0, nullptr, false);
    // Lets the comb fill its loop first, so that there is something to clear. The output after the
    // update must be zero from its first sample, not fade out.
    renderFor(voice, 4410);

    Patch pcm = comb;
    pcm.mode = 13;
    pcm.wave = 1;
    voice.update(pcm, nullptr);
    const auto out = leftOf(renderFor(voice, 2000));
    EXPECT_EQ(peak(out, 0, out.size()), 0.0f);

    // An update that changes nothing else keeps the note going.
    EXPECT_TRUE(voice.isActive());
}

TEST(SynthVoice, UpdateRetunesASoundingNote)
{
    Voice voice;
    voice.noteOn(69, sinePatch(), 120.0, nullptr, false);
    renderFor(voice, 1000);
    Patch patch = sinePatch();
    patch.tuneCents = 50;
    patch.masterTuneCents = 50;
    // The note gets no new noteOn: the update alone has to move it from 440 to about 466.2 Hz, and
    // the final peak check shows it is still sounding.
    voice.update(patch, nullptr);
    const auto out = leftOf(renderFor(voice, static_cast<int>(rate)));
    EXPECT_NEAR(measureFrequency(out, rate), 440.0 * std::exp2(1.0 / 12.0), 1.0);
    EXPECT_GT(peak(out, out.size() - 1000, out.size()), 0.25f);
}

// The comb's delay follows its tuning: sampleRate / (f x 2^(edit2 / 31.75)), truncated.
TEST(SynthVoice, InputCombRingsAtItsTunedDelay)
{
    struct Case
    {
        int edit2, lag;
    };
    // Note 69 gives 44100 / 440 = 100.2, so 100 samples. At edit2 127 the factor is 2^4 = 16 and
    // 44100 / 7040 = 6.26, so 6.
    for (const Case c : { Case { 0, 100 }, Case { 127, 6 } })
    {
        Patch patch;
        patch.mode = 15;
        patch.edit1 = 127;
        patch.edit2 = c.edit2;
        Voice voice;
        voice.noteOn(69, patch, 120.0, nullptr, false);
        std::vector<float> out;
        // A single impulse excites the comb, and what follows is its ringing alone.
        for (int n = 0; n < 2000; ++n)
            out.push_back(voice.render(n == 0 ? 1.0f : 0.0f).left);

        int bestLag = 0;
        double best = -1.0;
        // Finds the delay as the lag at which the output best matches itself. Lag 0 would win for
        // any signal, so the search starts a little above it. The strict comparison keeps the
        // shorter lag on a tie.
        for (int lag = 3; lag < 400; ++lag)
        {
            double sum = 0.0;
            for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < out.size(); ++i)
                sum += out[i] * out[i + static_cast<std::size_t>(lag)];
            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }
        EXPECT_EQ(bestLag, c.lag) << c.edit2;
    }
}

// Square modulation of the level mutes the note for half of every cycle.
TEST(SynthVoice, ModulationRateFreeAndTempoSynced)
{
    struct Case
    {
        bool sync;
        int speed;
        double tempo, cyclesPerSecond;
    };
    // At 120 BPM there are two beats a second, so the synced 128 cycles are 64 per beat, and 60
    // BPM halves the rate. The slowest free rate takes 20 s per cycle, so one second lies within
    // its first half.
    const Case cases[] = {
        { false, 127, 120.0, 51.2 },
        { false, 0, 120.0, 0.05 },
        { true, 127, 120.0, 128.0 },
        { true, 127, 60.0, 64.0 },
    };
    for (const Case& c : cases)
    {
        Patch patch = sinePatch();
        patch.modType = 1;
        patch.modDest = 1;
        patch.modDepth = 63;
        patch.modSpeed = c.speed;
        patch.modBpmSync = c.sync;
        Voice voice;
        voice.noteOn(100, patch, c.tempo, nullptr, false);
        int mutedRuns = 0;
        int zeros = 0;
        for (int n = 0; n < static_cast<int>(rate); ++n)
        {
            const float out = voice.render(0.0f).left;
            // Counts runs of exact zeros. A run is tallied once, when it reaches 20, so a lone
            // zero in the sine does not count. The shortest muted half-cycle, at 128 cycles a
            // second, is about 172 samples and easily long enough.
            zeros = out == 0.0f ? zeros + 1 : 0;
            if (zeros == 20)
                ++mutedRuns;
        }
        EXPECT_NEAR(mutedRuns, std::floor(c.cyclesPerSecond), 1.0) << c.cyclesPerSecond;
    }
}

struct TestWave
{
    std::vector<float> samples;
    PcmWave wave {};

    // The wave points into this object's own vector, so the object must stay alive while a voice
    // plays it and must not be replaced by a copy. Loop points of 0 and 0 mean that the wave plays
    // once.
    TestWave(std::uint32_t frames, std::uint32_t loopStart, std::uint32_t loopEnd) : samples(frames)
    {
        // 100 frames per cycle: 441 Hz at 44.1 kHz.
        for (std::uint32_t i = 0; i < frames; ++i)
            samples[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 100.0));
        wave.data = samples.data();
        wave.frameCount = frames;
        wave.sampleRate = 44100.0;
        wave.rootKey = 60;
        wave.loopStart = loopStart;
        wave.loopEnd = loopEnd;
    }
};

Patch pcmFolderPatch()
{
    Patch patch;
    patch.mode = 14;
    patch.wave = 1;
    patch.edit1 = 0;
    patch.edit2 = 0;
    return patch;
}

TEST(SynthVoice, PcmWavePlaysRelativeToItsRootKey)
{
    // One second of wave is enough: an octave above the root key reads two frames per sample, so
    // 11025 samples use 22050 of the 44100 frames.
    TestWave wave(44100, 0, 0);
    for (int note : { 60, 72 })
    {
        Voice voice;
        voice.noteOn(note, pcmFolderPatch(), 120.0, &wave.wave, false);
        const auto out = leftOf(renderFor(voice, 11025));
        const double expected = note == 60 ? 441.0 : 882.0;
        EXPECT_NEAR(measureFrequency(out, rate), expected, 3.0) << note;
    }

    // A wave recorded at twice the output rate plays at the same pitch.
    Voice fast;
    // Here the output runs at 88200 Hz and the wave at 44100, so each sample advances half a frame
    // and 441 Hz is kept.
    fast.setSampleRate(88200.0);
    fast.noteOn(60, pcmFolderPatch(), 120.0, &wave.wave, false);
    EXPECT_NEAR(measureFrequency(leftOf(renderFor(fast, 22050)), 88200.0), 441.0, 3.0);
}

TEST(SynthVoice, LoopedWaveKeepsSoundingAndUnloopedWaveEnds)
{
    // The loop from 100 to 200 spans exactly one cycle of the sine, so its seam is smooth.
    TestWave looped(1000, 100, 200);
    TestWave once(1000, 0, 0);

    Voice a, b;
    a.noteOn(60, pcmFolderPatch(), 120.0, &looped.wave, false);
    b.noteOn(60, pcmFolderPatch(), 120.0, &once.wave, false);
    const auto outA = leftOf(renderFor(a, static_cast<int>(rate)));
    const auto outB = leftOf(renderFor(b, static_cast<int>(rate)));

    EXPECT_GT(peak(outA, outA.size() - 2000, outA.size()), 0.2f);
    // At the root key and equal rates, one frame is used per sample: the 1000 frames are still
    // playing at sample 900 and have run out well before sample 2000.
    EXPECT_GT(peak(outB, 0, 900), 0.2f);
    // The filter's memory dies away within a few milliseconds of the last frame.
    EXPECT_LT(peak(outB, 2000, outB.size()), 1e-6f);
    // Running out of wave does not end a held note.
    EXPECT_TRUE(b.isActive());
}

TEST(SynthVoice, NonFiniteInputIsSilenceAndLeavesTheVoiceUsable)
{
    Patch patch;
    patch.mode = 15;
    patch.edit1 = 100;
    Voice voice;
    voice.noteOn(60, patch, 120.0, nullptr, false);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (int i = 0; i < 3000; ++i)
    {
        // The three bad values rotate, and this mode feeds the input to its comb, so one that got
        // through would go on ringing there.
        const dsp::Stereo out = voice.render(bad[i % 3]);
        ASSERT_EQ(out.left, 0.0f);
        ASSERT_EQ(out.right, 0.0f);
    }
    float loudest = 0.0f;
    // A square wave of 200 samples per cycle checks that the same note still responds after the
    // bad input.
    for (int i = 0; i < 3000; ++i)
        loudest = std::max(loudest, std::abs(voice.render(i % 200 < 100 ? 0.5f : -0.5f).left));
    EXPECT_GT(loudest, 0.05f);
}

TEST(SynthVoice, ResetAndSilenceStopTheVoice)
{
    TestWave wave(1000, 100, 200);
    Voice voice;
    voice.setSampleRate(48000.0);
    voice.noteOn(60, pcmFolderPatch(), 140.0, &wave.wave, false);
    renderFor(voice, 100);
    voice.silence();
    EXPECT_FALSE(voice.isActive());
    EXPECT_EQ(voice.render(0.0f).left, 0.0f);

    // Starts the voice again so that reset has a note, a wave and a patch to clear. The sample
    // rate is the one setting expected to survive.
    voice.noteOn(60, pcmFolderPatch(), 140.0, &wave.wave, false);
    voice.reset();
    EXPECT_FALSE(voice.isActive());
    EXPECT_FALSE(voice.isGateOpen());
    EXPECT_EQ(voice.currentWave(), nullptr);
    EXPECT_EQ(voice.currentNote(), 69);
    EXPECT_EQ(voice.currentPatch(), Patch {});
    EXPECT_EQ(voice.getSampleRate(), 48000.0);

    // An unusable rate falls back to 44100 instead of keeping the 48000 set earlier.
    voice.setSampleRate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(voice.getSampleRate(), 44100.0);
    voice.setSampleRate(-1.0);
    EXPECT_EQ(voice.getSampleRate(), 44100.0);
}
} // namespace
} // namespace kiv::synth
