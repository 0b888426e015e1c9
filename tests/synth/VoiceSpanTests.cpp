/*
 * Drives two voices through one script of notes, edits, tempo changes and releases, the first
 * sample by sample and the second mostly in spans. Rows of settings become patches for each mode,
 * a scenario adds a wave, rate, length and event list, and expectSpansMatch plays it. Events fall
 * only between spans and reach both voices before the frame they name. After each span the count
 * of active frames and the internal state are compared, then the stored frames, then a per-sample
 * tail. The test waves are built once and shared, as voices are given pointers to them.
 */
#include "synth/Parameter.h"
#include "synth/PcmWave.h"
#include "synth/Voice.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// renderSpan against a twin voice rendered one sample at a time: every frame must match
// bit for bit, and so must everything the two voices do afterwards.
namespace kiv::synth
{
namespace
{
// A tone with a little noise in it, looped or played once.
struct SpanWave
{
    // Owns the audio that wave.data points at, so it must keep its size and outlive any voice
    // playing the wave. A copied SpanWave would still point at the samples of the one it was
    // copied from.
    std::vector<float> samples;
    PcmWave wave {};

    SpanWave(int frames, std::uint32_t loopStart, std::uint32_t loopEnd, double rate, int rootKey)
        : samples(static_cast<std::size_t>(frames))
    {
        Random random;
        // One sine cycle lasts about 170 frames (2 pi / 0.037). The 2600 frames between the loop
        // points 200 and 2800 hold about 15.3 cycles, so the loop's wrap falls mid-cycle and a
        // misplaced wrap changes the output.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(0.8 * std::sin(0.037 * static_cast<double>(i)) + 0.1 * random.next());
        wave.data = samples.data();
        wave.frameCount = static_cast<std::uint32_t>(samples.size());
        wave.sampleRate = rate;
        wave.rootKey = rootKey;
        wave.loopStart = loopStart;
        wave.loopEnd = loopEnd;
    }
};

enum class WaveChoice
{
    Looped,
    Once,
    None
};

// One row of features, applied to every mode.
struct Row
{
    // Becomes the trace label, which tells the rows apart when one fails.
    const char* name;
    // Takes the top of the mode's own wave range when true and the bottom when false, so one row
    // fits modes with different ranges.
    bool highWave;
    int edit1, edit2;
    int filter, cutoff, resonance, drive;
    bool ampEgDecay;
    int egIntensity, egTime;
    int glide;
    // A modDest above 5 skips the limits of set() and is written straight into the patch. A
    // negative modDepth also makes the row run with silent input.
    int modType, modDest, modSpeed, modDepth;
    bool modBpmSync;
    int pan;
    WaveChoice wave;
};

// The columns follow the field order of Row, so a field added in the middle shifts every value
// after it. Position matters too: the first row is the base of the quick-decay scenario, and each
// row's seed follows from its place in the table.
const Row rows[] = {
    { "plain", true, 70, 20, 0, 90, 40, 0, false, 0, 64, 0, 2, 0, 0, 0, false, 0, WaveChoice::Looped },
    { "unison-edits", false, 0, 0, 0, 127, 0, 0, false, 0, 64, 0, 2, 0, 0, 0, false, 20, WaveChoice::Looped },
    { "glide-pitch-mod-drive", true, 100, -30, 0, 80, 90, 100, false, 0, 64, 60, 0, 0, 70, 25, false, -30,
      WaveChoice::Looped },
    { "filter-envelope", false, 40, 10, 0, 20, 100, 30, true, 50, 90, 0, 4, 5, 0, 40, false, 0, WaveChoice::Looped },
    { "envelope-pitch-decay", true, 80, 3, 0, 100, 50, 0, true, -20, 80, 0, 4, 0, 0, 50, false, 0, WaveChoice::Looped },
    { "envelope-mod-held", true, 60, 60, 1, 60, 30, 0, false, 0, 40, 20, 4, 0, 0, -30, false, 10, WaveChoice::Looped },
    { "random-edit1-mod", true, 64, 5, 1, 100, 60, 60, false, 0, 64, 0, 3, 3, 110, -50, true, 0, WaveChoice::Once },
    { "square-edit2-mod", false, 30, 40, 3, 110, 127, 20, true, -40, 110, 30, 1, 4, 90, 63, false, 0,
      WaveChoice::Looped },
    { "level-mod", true, 90, 3, 2, 70, 80, 0, false, 0, 64, 0, 2, 1, 80, 63, false, 63, WaveChoice::None },
    { "pan-mod", false, 20, 50, 0, 127, 0, 127, false, 0, 64, 10, 0, 2, 100, -63, true, -63, WaveChoice::Looped },
    { "cutoff-steps", true, 110, 90, 0, 50, 110, 10, false, 0, 64, 0, 1, 5, 60, 63, false, 0, WaveChoice::Looped },
    { "mod-elsewhere", true, 50, 30, 0, 100, 20, 0, false, 0, 64, 0, 3, 9, 120, 40, false, 0, WaveChoice::Looped },
    // The cutoff under a triangle and a saw with the filter's envelope off: the span loops
    // work these cutoffs out ahead of the filter.
    { "cutoff-triangle", true, 90, 10, 0, 70, 60, 50, false, 40, 64, 40, 2, 5, 30, 30, false, 0, WaveChoice::Looped },
    { "cutoff-saw", false, 20, 40, 1, 100, 30, 20, false, 0, 64, 0, 0, 5, 110, -45, false, 0, WaveChoice::Looped },
};

const SpanWave& loopedWave()
{
    // Built on the first call and kept until the program ends, so pointers to its wave stay valid
    // for every voice and every call returns the same one.
    static const SpanWave wave(3000, 200, 2800, 44100.0, 57);
    return wave;
}

const SpanWave& onceWave()
{
    // Both loop points are zero, which marks the wave as played once. Its rate and root key also
    // differ from the looped wave's, so switching to it during a note changes the playback step as
    // well.
    static const SpanWave wave(1500, 0, 0, 96000.0, 72);
    return wave;
}

const PcmWave* waveFor(WaveChoice choice)
{
    switch (choice)
    {
        case WaveChoice::Looped: return &loopedWave().wave;
        case WaveChoice::Once: return &onceWave().wave;
        case WaveChoice::None: break;
    }
    // Reached for None: a null pointer stands for having no wave.
    return nullptr;
}

Patch patchFor(int mode, const Row& row)
{
    Patch patch;
    set(patch, Parameter::Mode, mode);
    set(patch, Parameter::Wave, row.highWave ? bounds(Parameter::Wave, mode).max : bounds(Parameter::Wave, mode).min);
    set(patch, Parameter::Edit1, row.edit1);
    set(patch, Parameter::Edit2, row.edit2);
    set(patch, Parameter::Filter, row.filter);
    set(patch, Parameter::Cutoff, row.cutoff);
    set(patch, Parameter::Resonance, row.resonance);
    set(patch, Parameter::Drive, row.drive);
    set(patch, Parameter::AmpEgDecay, row.ampEgDecay ? 1 : 0);
    set(patch, Parameter::EgIntensity, row.egIntensity);
    set(patch, Parameter::EgTime, row.egTime);
    set(patch, Parameter::Glide, row.glide);
    set(patch, Parameter::ModType, row.modType);
    set(patch, Parameter::ModDest, row.modDest);
    set(patch, Parameter::ModSpeed, row.modSpeed);
    set(patch, Parameter::ModDepth, row.modDepth);
    set(patch, Parameter::ModBpmSync, row.modBpmSync ? 1 : 0);
    set(patch, Parameter::Pan, row.pan);
    set(patch, Parameter::TuneCents, 17);
    // modDest 9 is past the destinations: the modulation runs but moves nothing.
    if (row.modDest > 5)
        patch.modDest = static_cast<std::uint8_t>(row.modDest);
    return patch;
}

// Every field at an extreme, bypassing set().
Patch rawPatch(int mode, int extreme)
{
    Patch patch;
    patch.mode = static_cast<std::uint8_t>(mode);
    patch.wave = patch.edit1 = patch.edit2 = extreme;
    // Well past the 0 to 3 that the rows use.
    patch.filter = 255;
    patch.cutoff = patch.egIntensity = patch.resonance = patch.drive = patch.egTime = extreme;
    patch.ampEgDecay = extreme < 0;
    patch.glide = patch.pan = patch.level = patch.tuneCents = patch.masterTuneCents = extreme;
    // The low extreme pairs a type that the rows also use with the decay envelope; the high one
    // pairs a type beyond theirs with the envelope flag off.
    patch.modType = extreme < 0 ? std::uint8_t { 3 } : std::uint8_t { 200 };
    // Kept at the destination of the cutoff rows, so that the extreme speed and depth act on
    // something.
    patch.modDest = 5;
    patch.modSpeed = patch.modDepth = extreme;
    return patch;
}

// An edit of the sounding note: what update() would bring from the panel.
Patch edited(Patch patch)
{
    // The clamp comes first because raw patches hold the limits of int, and subtracting 37 from
    // the lowest would overflow. A cutoff of 90 becomes 53, and 20 stops at 0.
    patch.cutoff = std::max(std::clamp(patch.cutoff, 0, 127) - 37, 0);
    patch.edit1 = patch.edit1 / 2;
    // Steps towards zero from either side, so neither limit of int can overflow: 20 becomes 17 and
    // -30 becomes -27. Zero moves to 3, so the edit always changes something.
    patch.edit2 = patch.edit2 > 0 ? patch.edit2 - 3 : patch.edit2 + 3;
    // Halving before negating matters: the lowest int has no positive counterpart, but its half
    // does.
    patch.pan = -(patch.pan / 2);
    patch.modSpeed = std::min(std::clamp(patch.modSpeed, 0, 127) + 9, 127);
    patch.resonance = std::min(std::clamp(patch.resonance, 0, 127) + 20, 127);
    return patch;
}

// Samples of the audio input: noise with the odd non-finite or absurd value.
float inputSample(int n, Random& random)
{
    // Frame 0 divides by every period here and this test comes first, so each scenario with live
    // input opens on a NaN. These special frames draw nothing from the generator.
    if (n % 211 == 0)
        return std::numeric_limits<float>::quiet_NaN();
    if (n % 307 == 0)
        return std::numeric_limits<float>::infinity();
    if (n % 1009 == 0)
        return 1e30f;
    return static_cast<float>(random.next());
}

// Packs left into the high half and right into the low half, so one integer comparison covers the
// frame. Comparing bits tells 0.0 from -0.0 and lets a NaN match an identical NaN, where float
// equality would do neither.
std::uint64_t bitsOf(const dsp::Stereo& frame)
{
    return (std::uint64_t { std::bit_cast<std::uint32_t>(frame.left) } << 32)
           | std::bit_cast<std::uint32_t>(frame.right);
}

struct Event
{
    // The event takes effect before this frame is rendered.
    int frame;
    enum
    {
        Legato,
        Update,
        Tempo,
        Release,
        Restart
    } kind;
};

struct Scenario
{
    Patch patch;
    const PcmWave* wave = nullptr;
    // Handed over with the edited patch by an Update, so the wave can change, or vanish, during a
    // note.
    const PcmWave* editedWave = nullptr;
    double sampleRate = 48000.0;
    int note = 60;
    // The per-sample voice is fed zeros while renderSpan gets a null pointer, so the two must mean
    // the same.
    bool silentInput = false;
    int length = 14000;
    // Must be sorted by frame, since the player walks it once from the front. Events at or past
    // the length never happen: a 9000-frame run stops after the release at 5000.
    std::vector<Event> events { { 1200, Event::Legato },  { 2500, Event::Update },  { 3300, Event::Tempo },
                                { 4200, Event::Legato },  { 5000, Event::Release }, { 10000, Event::Restart },
                                { 12500, Event::Release } };
};

// Runs once for each voice. The legato case reads its note, patch, tempo and wave from the voice
// itself, so the two calls are alike only while the voices agree.
void apply(Voice& voice, const Event& event, const Scenario& s)
{
    switch (event.kind)
    {
        case Event::Legato:
            // Alternates between the note and a fifth above: 60 goes to 67, and the next legato
            // event brings it back to 60.
            voice.noteOn(voice.currentNote() == s.note ? s.note + 7 : s.note, voice.currentPatch(), voice.getTempo(),
                         voice.currentWave(), true);
            break;
        // The edit is worked out from the scenario's patch, not the voice's current one, so
        // repeated updates do not pile up.
        case Event::Update: voice.update(edited(s.patch), s.editedWave); break;
        case Event::Tempo: voice.setTempo(87.0); break;
        case Event::Release: voice.release(); break;
        case Event::Restart: voice.noteOn(s.note - 12, s.patch, 150.0, s.wave, false); break;
    }
}

// Plays the scenario on two voices, one a sample at a time and one in spans of random
// length (some of them per-sample calls), and compares every frame and the span counts.
// Then both play on alike: whatever state the spans left must match too.
void expectSpansMatch(const Scenario& s, std::uint32_t seed, const std::string& label)
{
    // A failed ASSERT below leaves only this helper, so the caller goes on with its next row; the
    // label says which one failed.
    SCOPED_TRACE(label);
    Voice reference;
    Voice spans;
    for (Voice* v : { &reference, &spans })
    {
        v->setSampleRate(s.sampleRate);
        v->noteOn(s.note, s.patch, 120.0, s.wave, false);
    }

    std::vector<float> input(static_cast<std::size_t>(s.length));
    Random noise;
    for (int n = 0; n < s.length; ++n)
        input[static_cast<std::size_t>(n)] = s.silentInput ? 0.0f : inputSample(n, noise);

    std::vector<dsp::Stereo> expected(static_cast<std::size_t>(s.length));
    std::vector<bool> rendered(static_cast<std::size_t>(s.length));
    std::vector<dsp::Stereo> got(static_cast<std::size_t>(s.length));
    Random lengths;
    // Mixes the seed into the generator's starting state, so the span lengths are reproducible for
    // each scenario.
    lengths.state ^= seed;

    std::size_t nextEvent = 0;
    int n = 0;
    while (n < s.length)
    {
        // Applies everything due, including events that share a frame. Afterwards the next event
        // lies beyond n, so the span below is at least one frame long.
        while (nextEvent < s.events.size() && s.events[nextEvent].frame <= n)
        {
            apply(reference, s.events[nextEvent], s);
            apply(spans, s.events[nextEvent], s);
            ++nextEvent;
        }
        const int eventAt = nextEvent < s.events.size() ? std::min(s.events[nextEvent].frame, s.length) : s.length;
        const auto draw = static_cast<int>(lengths.state % 1024u);
        lengths.next();
        // One draw in eight gives a single frame, the others 1 to 300: a draw of 700 gives 1 + 100
        // = 101. The cut at eventAt keeps an event from falling inside a span.
        const int span = std::min(draw % 8 == 0 ? 1 : 1 + draw % 300, eventAt - n);

        int calls = 0;
        for (int i = n; i < n + span; ++i)
        {
            // Read before rendering, because the voice may end on this very frame, which still
            // counts as rendered.
            rendered[static_cast<std::size_t>(i)] = reference.isActive();
            calls += reference.isActive() ? 1 : 0;
            expected[static_cast<std::size_t>(i)] = reference.render(input[static_cast<std::size_t>(i)]);
        }
        if (draw % 16 == 1)
        {
            // A per-sample call in between, as an unconverted caller would make.
            for (int i = n; i < n + span; ++i)
                got[static_cast<std::size_t>(i)] = spans.render(input[static_cast<std::size_t>(i)]);
        }
        else
        {
            const float* in = s.silentInput ? nullptr : input.data() + n;
            const int done = spans.renderSpan(in, got.data() + n, span);
            // renderSpan must report how many frames the voice was active for, which is fewer than
            // asked when it ends inside the span.
            ASSERT_EQ(done, calls) << "span at frame " << n << " of " << span;
        }
        // Checked after every span so that a divergence is caught where it starts, even if it is
        // not yet audible.
        ASSERT_TRUE(spans.sameStateAs(reference)) << "after frame " << n + span;
        n += span;
    }

    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(bitsOf(got[i]), bitsOf(expected[i]))
            << "frame " << i << (rendered[i] ? "" : " (idle)") << ": " << got[i].left << " vs " << expected[i].left;

    // Carry on alike, one a legato note where it still sounds: the state must match.
    for (Voice* v : { &reference, &spans })
        if (v->isActive())
            v->noteOn(s.note + 3, v->currentPatch(), v->getTempo(), v->currentWave(), true);
        else
            v->noteOn(s.note + 3, s.patch, 133.0, s.wave, false);
    // Both voices now render sample by sample on the same constant input, so a difference here can
    // only come from state the spans left behind.
    for (int i = 0; i < 3000; ++i)
    {
        const dsp::Stereo a = reference.render(0.25f);
        const dsp::Stereo b = spans.render(0.25f);
        ASSERT_EQ(bitsOf(b), bitsOf(a)) << "afterwards, frame " << i;
    }
}

class SynthVoiceSpan : public ::testing::TestWithParam<int>
{
};

TEST_P(SynthVoiceSpan, MatchesPerSampleRenderBitForBit)
{
    const int mode = GetParam();
    // Spaces the modes' seeds 7919 apart, far more than the number of rows, so no two pairs of
    // mode and row share one.
    std::uint32_t seed = static_cast<std::uint32_t>(mode) * 7919u;
    for (const Row& row : rows)
    {
        Scenario s;
        s.patch = patchFor(mode, row);
        s.wave = waveFor(row.wave);
        // PCM modes also change wave while the note sounds (or lose it).
        s.editedWave = row.wave == WaveChoice::Looped ? &onceWave().wave : s.wave;
        s.silentInput = row.modDepth < 0;
        expectSpansMatch(s, ++seed, row.name);
    }
}

TEST_P(SynthVoiceSpan, MatchesWithExtremeRawPatchesAndRates)
{
    const int mode = GetParam();
    for (int extreme : { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        Scenario s;
        s.patch = rawPatch(mode, extreme);
        s.wave = &loopedWave().wave;
        s.editedWave = &loopedWave().wave;
        s.sampleRate = 96000.0;
        s.note = extreme < 0 ? 0 : 127;
        s.length = 9000;
        // The cast wraps the lowest int to 0x80000000, which gives the two extremes different
        // seeds.
        expectSpansMatch(s, static_cast<std::uint32_t>(extreme), extreme < 0 ? "raw-min" : "raw-max");
    }
    // The shortest decay at a low rate: the voice falls silent within a span, held or not.
    Scenario quick;
    quick.patch = patchFor(mode, rows[0]);
    quick.patch.ampEgDecay = true;
    quick.patch.egTime = 0;
    quick.wave = &onceWave().wave;
    // Half of this rate is 11025 Hz, while note 127 lies near 12544 Hz.
    quick.sampleRate = 22050.0;
    quick.note = 127; // above the oscillator's limit at this rate
    quick.length = 7000;
    // Replaces the default events. The restarts play note 115, and the release at 3550 comes 50
    // frames after one of them, while the other notes are left held.
    quick.events = {
        { 400, Event::Restart }, { 3500, Event::Restart }, { 3550, Event::Release }, { 6600, Event::Restart }
    };
    expectSpansMatch(quick, 99u, "quick-decay");
}

INSTANTIATE_TEST_SUITE_P(EveryMode, SynthVoiceSpan, ::testing::Range(0, modeCount),
                         [](const ::testing::TestParamInfo<int>& p) { return "Mode" + std::to_string(p.param); });

TEST(SynthVoiceSpanEdges, UnknownModeMatchesAndStaysSilent)
{
    Scenario s;
    s.patch.mode = 200;
    // Long enough for the legato at 1200 and the update at 2500, which keeps the unknown mode.
    s.length = 3000;
    expectSpansMatch(s, 5u, "mode-200");
}

TEST(SynthVoiceSpanEdges, IdleVoiceAndEmptySpansWriteOnlyZeros)
{
    // Filled with ones so that a frame left unwritten shows up.
    std::vector<dsp::Stereo> out(64, dsp::Stereo { 1.0f, 1.0f });
    Voice voice;
    // A voice that never started reports no rendered frames but still clears the whole buffer.
    EXPECT_EQ(voice.renderSpan(nullptr, out.data(), 64), 0);
    for (const auto& frame : out)
        ASSERT_EQ(bitsOf(frame), 0u);

    voice.noteOn(60, Patch {}, 120.0, nullptr, false);
    out.assign(64, dsp::Stereo { 1.0f, 1.0f });
    // Zero and negative counts are accepted: they write nothing and leave the note sounding.
    EXPECT_EQ(voice.renderSpan(nullptr, out.data(), 0), 0);
    EXPECT_EQ(voice.renderSpan(nullptr, out.data(), -5), 0);
    EXPECT_EQ(bitsOf(out[0]), bitsOf(dsp::Stereo { 1.0f, 1.0f }));
    EXPECT_TRUE(voice.isActive());

    // Silenced between spans: nothing more is rendered.
    voice.silence();
    EXPECT_EQ(voice.renderSpan(nullptr, out.data(), 64), 0);
    EXPECT_EQ(bitsOf(out[63]), 0u);
}
} // namespace
} // namespace kiv::synth
