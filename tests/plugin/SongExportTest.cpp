// Song export through private offline processors: the mix equals what the
// live instrument plays, stems add up to it, tails follow the effects and the
// recorded effect changes, and parallel files equal serial ones.
#include <gtest/gtest.h>

#include "plugin/ExportCapture.h"
#include "plugin/ExportTail.h"
#include "plugin/KIVStudioProcessor.h"
#include "plugin/SongExportJob.h"
#include "song/Duration.h"
#include "song/Render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using kiv::plugin::ExportCapture;
using kiv::plugin::ExportSettings;
using kiv::song::Event;
using kiv::song::EventType;

// Shared by the float exports and the live render, which must run at the same rate to be compared
// sample by sample.
constexpr int kRate = 22050;

// A path of its own for each object: the process id separates test runs, the counter separates
// directories within one. The constructor only clears the path; the export creates the directory.
struct TempDir
{
    TempDir()
    {
        path =
            fs::temp_directory_path() / ("kiv-export-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so an earlier run may have left files under the same name.
        fs::remove_all(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
    static inline int counter = 0;
};

// A file that can't be opened gives an empty vector, not an error.
std::vector<std::uint8_t> readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Samples of a float file, interleaved.
std::vector<float> readFloatWav(const fs::path& path)
{
    // The header of a float file takes 46 bytes, two more than in the integer files checked
    // further down. The file must hold at least that header.
    const auto bytes = readBytes(path);
    std::vector<float> samples((bytes.size() - 46) / 4);
    if (! samples.empty())
        std::memcpy(samples.data(), bytes.data() + 46, samples.size() * 4);
    return samples;
}

// The default groove twice over as the edit song.
void setTwoPositionSong(KIVStudioProcessor& p, std::vector<Event> events = {})
{
    // Songs are changed as a whole: copy the bank, edit the copy, hand it back.
    auto bank = p.copySongs();
    bank.edit.positions = { kiv::song::Position {}, kiv::song::Position {} };
    bank.edit.events = std::move(events);
    p.replaceSongs(std::move(bank));
}

ExportSettings floatSettings(bool stems, double tail)
{
    ExportSettings s;
    s.stems = stems;
    s.tailSeconds = tail;
    s.sampleRate = kRate;
    s.bitsPerSample = 32;
    return s;
}

// What the live processor plays of its song, block by block, main and individual pairs summed.
std::vector<float> liveRender(KIVStudioProcessor& p, std::int64_t frames)
{
    // Output bus 1 is the individual pair. Enabling it gives four channels, main on 0 and 1,
    // individual on 2 and 3, and the layout has to be set before preparing.
    auto layout = p.getBusesLayout();
    layout.outputBuses.getReference(1) = juce::AudioChannelSet::stereo();
    EXPECT_TRUE(p.setBusesLayout(layout));
    // The song must not loop, so that the frames after its end hold only the decay, as in the
    // export.
    p.setStopAtSongEnd(true);
    p.settings.songMode = true;
    p.prepareToPlay(kRate, 512);
    // Position and transport are set after preparing, which leaves the processor stopped.
    p.status.songPosition = 0;
    p.status.running = true;
    juce::AudioBuffer<float> buffer(4, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (std::int64_t at = 0; at < frames; at += 512)
    {
        // The processor also produces MIDI; without this its output from one block would be its
        // input in the next.
        midi.clear();
        p.processBlock(buffer, midi);
        // The last block is cut to length: 110250 frames take 216 blocks, of which the last gives
        // 170 frames.
        for (int i = 0; i < 512 && at + i < frames; ++i)
        {
            out.push_back(buffer.getSample(0, i) + buffer.getSample(2, i));
            out.push_back(buffer.getSample(1, i) + buffer.getSample(3, i));
        }
    }
    return out;
}

TEST(SongExport, MixEqualsTheLiveInstrumentWhichPlaysOnUndisturbed)
{
    KIVStudioProcessor p;
    setTwoPositionSong(p);
    // A part on the individual output belongs in the mix too.
    p.settings.bus[0] = 1;
    TempDir dir;
    const auto capture = p.captureExport();
    kiv::song::RenderResult result;
    std::thread exporter(
        [&] {
            result = kiv::plugin::renderCapturedSong(capture, juce::File(dir.path.string()), floatSettings(false, 1.0));
        });
    // The live instrument renders meanwhile.
    KIVStudioProcessor twin;
    twin.setStateInformation(capture.state->getData(), static_cast<int>(capture.state->getSize()));
    // Two positions of 4 quarters at the default groove's 128 bpm and 1 s of tail.
    const auto frames = static_cast<std::int64_t>(std::ceil(4.75 * kRate));
    const auto live = liveRender(p, frames);
    exporter.join();
    ASSERT_TRUE(result.ok) << result.message;
    // Shorter than the voices' automatic allowance, but the groove has died
    // away before the cut, so there is nothing to warn of.
    EXPECT_EQ(result.message, "Rendered");
    EXPECT_EQ(result.frames, frames);

    const auto mix = readFloatWav(dir.path / "mix.wav");
    ASSERT_EQ(mix.size(), live.size());
    double peak = 0.0;
    for (std::size_t i = 0; i < mix.size(); ++i)
    {
        ASSERT_NEAR(mix[i], live[i], 1e-6) << "sample " << i;
        peak = std::max(peak, std::abs(static_cast<double>(mix[i])));
    }
    EXPECT_GT(peak, 0.01);
    EXPECT_EQ(liveRender(twin, frames), live);
}

TEST(SongExport, StemsAddUpToTheMixAndParallelEqualsSerial)
{
    KIVStudioProcessor p;
    setTwoPositionSong(p);
    // A linear effect chain, so stems add up to the mix.
    p.settings.fxType[0] = 1;
    p.settings.fxEdit1[0] = 64;
    p.settings.fxEdit2[0] = 64;
    // Even parts go through the effect and odd ones stay dry, so the sum covers both routes.
    for (int part = 0; part < 14; ++part)
        p.settings.send[static_cast<std::size_t>(part)] = part % 2 == 0;
    // Both exports use this one capture, so only the number of jobs differs.
    const auto capture = p.captureExport();
    TempDir serial, parallel;
    auto settings = floatSettings(true, 0.5);
    const auto a = kiv::plugin::renderCapturedSong(capture, juce::File(serial.path.string()), settings);
    settings.jobs = 4;
    // The export updates these through the pointers in `settings`, so they must outlive the call.
    std::atomic<std::int64_t> done { 0 }, total { 0 };
    settings.framesDone = &done;
    settings.framesTotal = &total;
    const auto b = kiv::plugin::renderCapturedSong(capture, juce::File(parallel.path.string()), settings);
    ASSERT_TRUE(a.ok) << a.message;
    ASSERT_TRUE(b.ok) << b.message;
    // One mix and fourteen stems.
    EXPECT_EQ(a.files, 15);
    EXPECT_EQ(b.files, 15);
    EXPECT_EQ(done.load(), total.load());

    const auto mix = readFloatWav(serial.path / "mix.wav");
    // Summed in double so that the addition itself adds next to no rounding error.
    std::vector<double> sum(mix.size(), 0.0);
    int silentStems = 0;
    for (int i = 0; i < 15; ++i)
    {
        const auto name = kiv::song::renderFileName(i);
        // Compared as bytes, header included: the number of threads may not change a single bit.
        // The mix at index 0 is compared too before it is left out of the sum.
        EXPECT_EQ(readBytes(serial.path / name), readBytes(parallel.path / name)) << name;
        if (i == 0)
            continue;
        const auto stem = readFloatWav(serial.path / name);
        ASSERT_EQ(stem.size(), mix.size());
        bool silent = true;
        for (std::size_t k = 0; k < stem.size(); ++k)
        {
            sum[k] += stem[k];
            silent = silent && stem[k] == 0.0f;
        }
        silentStems += silent ? 1 : 0;
    }
    // Wider than the 1e-6 used for the live comparison, because the rounding of fourteen
    // separately rendered stems adds up.
    for (std::size_t k = 0; k < mix.size(); ++k)
        ASSERT_NEAR(sum[k], mix[k], 1e-4) << "sample " << k;
    // The default groove leaves some parts unplayed: their stems are silent.
    EXPECT_GT(silentStems, 0);
    // At least one stem has to sound; otherwise the sum would prove nothing.
    EXPECT_LT(silentStems, 14);
}

TEST(SongExport, TailsFromEffectsRecordedChangesAndFixedChoices)
{
    KIVStudioProcessor p;
    setTwoPositionSong(p);
    auto capture = p.captureExport();
    kiv::drum::Bank noDrums;
    // A tail of 0 asks for the automatic length; a positive value is a fixed choice. The empty
    // bank keeps drum samples out of the result.
    const auto plain = kiv::plugin::exportTail(capture, noDrums, 0.0);
    ASSERT_TRUE(plain.ok);
    EXPECT_GE(plain.seconds, 22.1 - 1e-9);

    // Recorded at beat 3.5: effect 1 becomes a one-beat delay with feedback 0.9 (33 s).
    auto recorded = capture;
    const auto at = [](EventType type, int parameter, float value)
    {
        Event e;
        e.beat = 3.5;
        e.type = type;
        e.part = -1;
        e.parameter = static_cast<std::int16_t>(parameter);
        e.value = value;
        return e;
    };
    // The captured effects stay as they were, so only a scan of the recorded events can find the
    // longer tail. At 120 bpm a beat is 0.5 s, and 0.9 to the power of n first drops below 0.001
    // at n = 66, which gives the 33 s.
    recorded.song.events = { at(EventType::Key, 1022, 1.0f), at(EventType::Knob, 1023, 99.0f),
                             at(EventType::Knob, 1024, 127.0f) };
    const auto longer = kiv::plugin::exportTail(recorded, noDrums, 0.0);
    ASSERT_TRUE(longer.ok) << longer.message;
    EXPECT_GT(longer.seconds, plain.seconds + 10.0);

    // A long drum sample counts four times over, up to 8 s of it.
    kiv::drum::Bank longDrum;
    longDrum.samples[0].sampleRate = 1000.0;
    // Silent data is enough because only the length counts: 30000 frames at 1000 Hz are 30 s,
    // limited to 8 s. Four times 8 s plus 0.1 s gives the 32.1 expected below.
    longDrum.samples[0].left.assign(30000, 0.0f);
    longDrum.samples[0].right.assign(30000, 0.0f);
    EXPECT_NEAR(kiv::plugin::exportTail(capture, longDrum, 0.0).seconds, 32.1, 1e-9);

    // A fixed tail is used as given (up to 120 s) and the automatic one is kept to compare.
    const auto fixed = kiv::plugin::exportTail(recorded, noDrums, 2.0);
    ASSERT_TRUE(fixed.ok);
    EXPECT_EQ(fixed.seconds, 2.0);
    // The automatic length is worked out even when a fixed one is chosen, so that the export can
    // warn about a tail that is too short.
    EXPECT_EQ(fixed.automatic, longer.seconds);

    struct Case
    {
        const char* what;
        ExportCapture capture;
        const char* message;
    };
    auto slow = capture;
    // A beat at 20 bpm lasts 3 s, so echoes four beats apart come every 12 s. With feedback 0.9
    // they need several hundred seconds to fade, far beyond the limit of 120.
    slow.effects[0] = { 1, 127, 127 };
    slow.song.tempo = 20.0;
    auto broken = capture;
    broken.song.tempo = 10.0;
    const Case cases[] = {
        { "tempo outside 20..300", broken, "Invalid export tail settings" },
        { "four-beat echoes at 20 bpm", slow, "Automatic tail exceeds 120 seconds or settings are invalid" },
    };
    for (const auto& c : cases)
    {
        const auto tail = kiv::plugin::exportTail(c.capture, noDrums, 0.0);
        EXPECT_FALSE(tail.ok) << c.what;
        EXPECT_EQ(tail.message, c.message) << c.what;
    }
}

TEST(SongExport, FixedTailShorterThanNeededSaysSoAndFilesHaveOneLength)
{
    KIVStudioProcessor p;
    setTwoPositionSong(p);
    p.settings.fxType[1] = 1;
    p.settings.fxEdit1[1] = 99;
    p.settings.fxEdit2[1] = 127;
    // The hats feed the delay, so it still repeats when the 2 s are up.
    p.settings.send[2] = true;
    p.settings.select[2] = 1;
    TempDir dir;
    const auto capture = p.captureExport();
    ExportSettings settings;
    settings.tailSeconds = 2.0;
    settings.sampleRate = 8000;
    settings.stems = true;
    settings.jobs = 6;
    const auto result = kiv::plugin::renderCapturedSong(capture, juce::File(dir.path.string()), settings);
    ASSERT_TRUE(result.ok);
    const std::string start = "Rendered; selected tail may truncate modeled decay (about ";
    EXPECT_EQ(result.message.rfind(start, 0), 0u) << result.message;
    EXPECT_EQ(result.message.substr(result.message.size() - 10), " s needed)");
    EXPECT_EQ(result.frames, 46000); // 3.75 s of song at 128 bpm and the 2 s
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(fs::file_size(dir.path / kiv::song::renderFileName(i)), 44u + 6u * 46000u);

    // Cancelled before it starts: no file replaced, none left half-written.
    std::atomic<bool> cancel { true };
    settings.cancel = &cancel;
    const auto before = readBytes(dir.path / "mix.wav");
    const auto cancelled = kiv::plugin::renderCapturedSong(capture, juce::File(dir.path.string()), settings);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.message, kiv::song::kRenderCancelledMessage);
    EXPECT_EQ(readBytes(dir.path / "mix.wav"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator {}), 15);
}

TEST(SongExport, RenderSongToDirectoryWritesTheFixedFormat)
{
    KIVStudioProcessor p;
    setTwoPositionSong(p);
    TempDir dir;
    const auto result = p.renderSongToDirectory(juce::File(dir.path.string()), false, 1);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.files, 1);
    EXPECT_EQ(result.frames, 209475); // 3.75 s of song at 128 bpm and 1 s of tail
    const auto bytes = readBytes(dir.path / "mix.wav");
    ASSERT_EQ(bytes.size(), 44u + 6u * 209475u);
    EXPECT_EQ(bytes[34], 24);
    EXPECT_EQ(bytes[24] | (bytes[25] << 8), 44100);

    // A song without positions writes nothing.
    KIVStudioProcessor empty;
    const auto refused = empty.renderSongToDirectory(juce::File((dir.path / "none").string()), true, 0);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Song, timeline, or engine factory unavailable");
    EXPECT_FALSE(fs::exists(dir.path / "none"));
}

TEST(SongExport, JobOnItsOwnThreadReportsProgressAndCancels)
{
    KIVStudioProcessor p;
    setTwoPositionSong(p);
    TempDir dir;
    auto settings = floatSettings(true, 0.5);
    {
        kiv::plugin::SongExportJob job(p.captureExport(), juce::File(dir.path.string()), settings);
        // Blocks until the job's thread has a result, so the checks on its state below don't race
        // with it.
        const auto result = job.wait();
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_TRUE(job.isDone());
        EXPECT_EQ(job.progress(), 1.0);
    }
    // The finished mix serves as the reference for the job that is dropped next.
    const auto before = readBytes(dir.path / "mix.wav");
    // Destroyed at once, as when the editor closes mid-export: cancelled and joined.
    settings.tailSeconds = 60.0;
    {
        // Goes out of scope at once. Its destructor has to cancel and join before returning, or
        // the thread could still be writing while the files are checked below.
        kiv::plugin::SongExportJob job(p.captureExport(), juce::File(dir.path.string()), settings);
    }
    EXPECT_EQ(readBytes(dir.path / "mix.wav"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator {}), 15);
}
} // namespace

namespace
{
// The automatic tail measured: each file ends 250 ms after the last sample
// above -90 dBFS past the song's end. The reference is the same export with
// the whole modelled tail as a fixed one, measured here on its own.
struct MeasuredTailCase
{
    const char* what;
    int effect; // -1 dry, else the type of effect 1, which the hats feed
    int edit1;
    int edit2;
    double atLeast; // seconds of tail
    double atMost;
};

TEST(SongExport, AnAutomaticTailEndsOnceTheSoundHasDiedAway)
{
    const MeasuredTailCase cases[] = {
        // Measured at 8000 Hz: 0.49 s, 2.79 s and 4.86 s, of 22.1, 24.4 and 29.0 s modelled.
        { "dry song", -1, 0, 0, 0.25, 1.0 },
        { "delay ringing about 3 s", 2, 88, 61, 2.5, 3.5 },
        { "room", 0, 127, 127, 3.0, 6.0 },
    };
    constexpr int rate = 8000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        KIVStudioProcessor p;
        setTwoPositionSong(p);
        if (c.effect >= 0)
        {
            p.settings.fxType[0] = c.effect;
            p.settings.fxEdit1[0] = c.edit1;
            p.settings.fxEdit2[0] = c.edit2;
            p.settings.send[2] = true;
            p.settings.select[2] = 0;
        }
        const auto capture = p.captureExport();
        const double song = kiv::song::durationSeconds(capture.song, capture.timeline).seconds;
        const auto modelled = kiv::plugin::exportTail(capture, kiv::drum::Bank {}, 0.0);
        ASSERT_TRUE(modelled.ok);

        TempDir full, measured;
        auto settings = floatSettings(true, modelled.seconds);
        settings.sampleRate = rate;
        settings.jobs = 4;
        const auto reference = kiv::plugin::renderCapturedSong(capture, juce::File(full.path.string()), settings);
        ASSERT_TRUE(reference.ok) << reference.message;
        settings.tailSeconds = 0.0;
        const auto result = kiv::plugin::renderCapturedSong(capture, juce::File(measured.path.string()), settings);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.message, "Rendered");

        // The last sound in any file of the full render, and where the files end.
        std::int64_t last = -1;
        for (int i = 0; i < 15; ++i)
        {
            const auto samples = readFloatWav(full.path / kiv::song::renderFileName(i));
            for (std::size_t k = 0; k < samples.size(); ++k)
                if (std::abs(samples[k]) > std::pow(10.0f, -4.5f))
                    last = std::max(last, static_cast<std::int64_t>(k / 2));
        }
        const auto songEnd = static_cast<std::int64_t>(std::ceil(song * rate));
        EXPECT_EQ(result.frames, std::max(songEnd, last + 1) + rate / 4);
        const double tail = static_cast<double>(result.frames) / rate - song;
        EXPECT_GE(tail, c.atLeast);
        EXPECT_LE(tail, c.atMost);

        // Every file keeps that one length, and holds what the full render holds up to there.
        for (int i = 0; i < 15; ++i)
        {
            const auto name = kiv::song::renderFileName(i);
            const auto cut = readFloatWav(measured.path / name);
            const auto whole = readFloatWav(full.path / name);
            ASSERT_EQ(cut.size(), static_cast<std::size_t>(2 * result.frames)) << name;
            EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin())) << name;
        }
        const auto header = readBytes(measured.path / "mix.wav");
        const auto dataBytes = static_cast<std::uint32_t>(header[42] | (header[43] << 8) | (header[44] << 16)
                                                          | (static_cast<std::uint32_t>(header[45]) << 24));
        EXPECT_EQ(dataBytes, static_cast<std::uint32_t>(8 * result.frames));
        EXPECT_EQ(std::distance(fs::directory_iterator(measured.path), fs::directory_iterator {}), 15);
    }
}
} // namespace
