/*
 * Checks how long a song lasts, how samples and headers are encoded as WAV, and how a song becomes
 * a mix file and 14 part files. Songs and timelines are built by hand, and small engines with
 * predictable output take the place of a synthesizer, so that lengths and bytes can be worked out
 * in advance. The render tests pass a factory to renderWavs, which gets engines from it, prepares
 * them for a part and pulls blocks into files in a temporary folder. Failure tests look at the
 * folder afterwards: an earlier file must survive unchanged and no partial one may remain.
 */
#include "song/Duration.h"
#include "song/Render.h"
#include "song/WavFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using namespace kiv::song;

// The two halves must agree: `starts` has one entry more than there are positions, the last being
// the song's end, while `tempos` and `mutes` have one per position. renderWavs refuses a song
// whose timeline does not match.
struct Fixture
{
    Song song;
    Timeline timeline;
};

// One position of `quarters` quarters per entry, all at `tempo`.
Fixture songOf(std::vector<double> quarters, double tempo = 120.0, std::vector<int> patterns = {})
{
    Fixture f;
    // With the first start in place, each pass adds the end of its position, which is the start of
    // the next: quarters { 4, 2 } give starts 0, 4, 6.
    f.timeline.starts = { 0.0 };
    for (std::size_t i = 0; i < quarters.size(); ++i)
    {
        Position p;
        // `patterns` is either empty or at least as long as `quarters`. Left empty, the positions
        // share pattern 0, so a tempo event carries from one to the next.
        p.pattern = static_cast<std::uint16_t>(patterns.empty() ? 0 : patterns[i]);
        f.song.positions.push_back(p);
        f.timeline.starts.push_back(f.timeline.starts.back() + quarters[i]);
        f.timeline.tempos.push_back(tempo);
        f.timeline.mutes.push_back(0);
    }
    return f;
}

// Writes a ramp that identifies the part and the frame, so files can be told
// apart and checked sample by sample.
class RampEngine : public RenderEngine
{
public:
    // Both pointers may be null. What they point to is shared by the engines of one render,
    // possibly on several threads, hence the atomics, and must outlive them.
    explicit RampEngine(std::atomic<int>* blockCount = nullptr, std::atomic<bool>* cancelFlag = nullptr)
        : blocks(blockCount), cancelAfter(cancelFlag)
    {
    }
    bool prepare(const Song&, const Timeline&, int p, int, int) override
    {
        part = p;
        return true;
    }
    void render(float* left, float* right, int frames, std::int64_t start) override
    {
        for (int i = 0; i < frames; ++i)
        {
            // The value follows the frame's place in the song, not in the block, so a skipped or
            // repeated block shows up: frame 1234 gives 0.234 whatever the block size.
            left[i] = static_cast<float>((start + i) % 1000) / 1000.0f;
            // The mix is part -1 and gives 0; part 2, written to part-03.wav, gives 3/16.
            right[i] = static_cast<float>(part + 1) / 16.0f;
        }
        // fetch_add returns the count before the addition, so 2 means that the third block has
        // just been filled. The flag goes up at the end of that block.
        if (blocks != nullptr && blocks->fetch_add(1) == 2 && cancelAfter != nullptr)
            cancelAfter->store(true);
    }
    // Neither the mix (-1) nor a part, until prepare sets it.
    int part = -2;
    std::atomic<int>* blocks;
    std::atomic<bool>* cancelAfter;
};

// A call makes a new engine, so files rendered side by side share no engine state.
RenderEngineFactory rampFactory()
{
    return [] { return std::make_unique<RampEngine>(); };
}

// A file that cannot be opened reads as an empty vector.
std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Reserves a path but does not create the folder: making it is up to renderWavs, and tests of
// refused requests check that it was not made.
struct TempDir
{
    TempDir()
    {
        path =
            fs::temp_directory_path() / ("kiv-render-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
    }
    ~TempDir()
    {
        std::error_code ignored;
        // One test takes the write permission away, and without it the folder's files could not be
        // deleted. The error codes keep the destructor from throwing when the folder does not
        // exist.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    fs::path path;
    static inline int counter = 0;
};

TEST(SongDuration, TempoRulesAndEvents)
{
    // 4 quarters at 120 are 2 s; a tempo event at beat 2 down to 60 makes 1 + 2 s
    // and carries into the next position of the same pattern.
    auto f = songOf({ 4.0, 4.0 });
    EXPECT_DOUBLE_EQ(durationSeconds(f.song, f.timeline).seconds, 4.0);
    Event tempo;
    tempo.type = EventType::Tempo;
    tempo.beat = 2.0;
    tempo.value = 60.0f;
    f.song.events.push_back(tempo);
    // Two quarters at 120 take 1 s, two at 60 take 2 s, and the next position's four at 60 take 4
    // s: 7 s in all.
    const auto d = durationSeconds(f.song, f.timeline);
    EXPECT_DOUBLE_EQ(d.seconds, 3.0 + 4.0);
    EXPECT_DOUBLE_EQ(d.endTempo, 60.0);

    struct Case
    {
        bool tempoLock;
        std::vector<int> patterns;
        double seconds;
    };
    // A different pattern takes its own timeline tempo (here 240) unless tempo lock holds.
    const Case cases[] = {
        { false, { 0, 1 }, 3.0 + 1.0 },
        { true, { 0, 1 }, 3.0 + 4.0 },
        { false, { 0, 0 }, 3.0 + 4.0 },
    };
    for (const auto& c : cases)
    {
        auto g = songOf({ 4.0, 4.0 }, 120.0, c.patterns);
        // The timeline offers 240 in all three cases, but it is taken up just where the pattern
        // changes and the lock is off: four quarters then last 1 s, not the 4 s they take at the
        // carried 60.
        g.timeline.tempos[1] = 240.0;
        g.song.tempoLock = c.tempoLock;
        g.song.events.push_back(tempo);
        EXPECT_DOUBLE_EQ(durationSeconds(g.song, g.timeline).seconds, c.seconds);
    }

    // Events out of range, past the position or not finite change nothing.
    auto h = songOf({ 4.0 });
    for (const double value : { 10.0, 400.0, std::numeric_limits<double>::quiet_NaN() })
    {
        tempo.value = static_cast<float>(value);
        h.song.events = { tempo };
        EXPECT_DOUBLE_EQ(durationSeconds(h.song, h.timeline).seconds, 2.0);
    }
    tempo.value = 60.0f;
    // Beat 4 is the end of a position of four quarters and already outside it, so the event has no
    // effect.
    tempo.beat = 4.0;
    h.song.events = { tempo };
    EXPECT_DOUBLE_EQ(durationSeconds(h.song, h.timeline).seconds, 2.0);
    // An empty song has length zero; it is no error here, though renderWavs refuses it.
    EXPECT_DOUBLE_EQ(durationSeconds(Song {}, Timeline {}).seconds, 0.0);
}

TEST(WavFormat, HeaderAndSampleEncoding)
{
    // 10 frames of two channels at 3 bytes make 60 data bytes. The numbers are kept small so that
    // the sizes fit into the first byte of their little-endian fields.
    const auto pcm = wavHeader(44100, 24, 10);
    ASSERT_EQ(pcm.size(), 44u);
    EXPECT_EQ(std::memcmp(pcm.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the first 8 bytes: 60 of data and the other 36 of the 44-byte
    // header.
    EXPECT_EQ(pcm[4], 60 + 36);
    EXPECT_EQ(pcm[16], 16);
    // Format 1 is integer PCM, followed by two channels, 6 bytes per frame and 24 bits per sample.
    EXPECT_EQ(pcm[20], 1);
    EXPECT_EQ(pcm[22], 2);
    EXPECT_EQ(pcm[32], 6);
    EXPECT_EQ(pcm[34], 24);
    EXPECT_EQ(std::memcmp(pcm.data() + 36, "data", 4), 0);
    EXPECT_EQ(pcm[40], 60);

    const auto fl = wavHeader(48000, 32, 1);
    // Float files use format 3 and an 18-byte format chunk. Its last two bytes, at 36 and 37, are
    // an extension size of zero, and they move "data" from 36 to 38.
    ASSERT_EQ(fl.size(), 46u);
    EXPECT_EQ(fl[16], 18);
    EXPECT_EQ(fl[20], 3);
    EXPECT_EQ(fl[36], 0);
    EXPECT_EQ(fl[37], 0);
    EXPECT_EQ(std::memcmp(fl.data() + 38, "data", 4), 0);
    EXPECT_EQ(fl[4], 8 + 38);

    struct Case
    {
        float sample;
        int bits;
        std::vector<std::uint8_t> bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Bytes are little-endian. Integer formats clamp, so 2.0 at 24 bits equals 1.0, while 32-bit
    // float keeps 2.0 as it is. NaN becomes silence in both, and so does an infinity at 16 bits,
    // rather than full scale.
    const Case cases[] = {
        { 1.0f, 24, { 0xff, 0xff, 0x7f } },
        { -1.0f, 24, { 0x00, 0x00, 0x80 } },
        { 2.0f, 24, { 0xff, 0xff, 0x7f } },
        { nan, 24, { 0, 0, 0 } },
        { -inf, 16, { 0, 0 } },
        { 1.0f, 16, { 0xff, 0x7f } },
        { -1.0f, 16, { 0x00, 0x80 } },
        // Positive values scale by 32767 (8191.75 rounds to 8192), negative by 32768.
        { 0.25f, 16, { 0x00, 0x20 } },
        { -0.25f, 16, { 0x00, 0xe0 } },
        { 0.5f, 24, { 0x00, 0x00, 0x40 } },
        { 2.0f, 32, { 0x00, 0x00, 0x00, 0x40 } },
        { nan, 32, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // appendSample adds to the end, so each case starts with an empty vector.
        std::vector<std::uint8_t> out;
        appendSample(out, c.sample, c.bits);
        EXPECT_EQ(out, c.bytes) << c.sample << " at " << c.bits << " bits";
    }
}

TEST(RenderWavs, LengthFilesAndBytes)
{
    TempDir dir;
    // 16 sixteenths at 120 bpm (2 s) with a 2 s tail: 4 s, 176400 frames.
    auto f = songOf({ 4.0 });
    // In order: sample rate, bits, block size, stems, tail in seconds.
    RenderOptions options { 44100, 24, 512, true, 2.0 };
    const auto result = renderWavs(f.song, f.timeline, dir.path.string(), options, rampFactory());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "Rendered");
    EXPECT_EQ(result.frames, 176400);
    EXPECT_EQ(result.files, 15);
    EXPECT_EQ(renderFileName(0), "mix.wav");
    EXPECT_EQ(renderFileName(1), "part-01.wav");
    EXPECT_EQ(renderFileName(14), "part-14.wav");
    // Counting what is in the folder, and not just looking for the 15 names, also catches a
    // temporary file left behind.
    int names = 0;
    for (const auto& entry : fs::directory_iterator(dir.path))
    {
        ++names;
        EXPECT_EQ(fs::file_size(entry.path()), 44u + 6u * 176400u) << entry.path();
    }
    EXPECT_EQ(names, 15);

    // Each file was rendered by its own part: the right channel names it.
    const auto stem = readFile(dir.path / "part-03.wav");
    // Offset 47 is the 44-byte header plus the 3 bytes of the left sample, so this compares the
    // right sample of the first frame.
    std::vector<std::uint8_t> expected;
    appendSample(expected, 3.0f / 16.0f, 24);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stem.begin() + 47));
}

TEST(RenderWavs, RefusedRequestsWriteNothing)
{
    struct Case
    {
        const char* what;
        Fixture fixture;
        RenderOptions options;
        bool factory;
        const char* message;
    };
    auto good = songOf({ 4.0 });
    auto badTimeline = good;
    // A third start for a song of one position, which needs two.
    badTimeline.timeline.starts.push_back(8.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A tail of -5 s outweighs the 2 s song. For "riff", 3802 s x 192000 x 6 bytes is about
    // 4.38e9, past the 32-bit limit of 4.29e9. For "huge", the frame count would not fit 64 bits
    // either, yet the answer must be the same message and no overflow.
    const Case cases[] = {
        { "empty song", Fixture {}, {}, true, "Song, timeline, or engine factory unavailable" },
        { "timeline mismatch", badTimeline, {}, true, "Song, timeline, or engine factory unavailable" },
        { "no factory", good, {}, false, "Song, timeline, or engine factory unavailable" },
        { "20 bits", good, { 44100, 20, 512, false, 0.0 }, true, "Invalid render settings" },
        { "block 0", good, { 44100, 24, 0, false, 0.0 }, true, "Invalid render settings" },
        { "rate", good, { 7999, 24, 512, false, 0.0 }, true, "Invalid render settings" },
        { "nan tail", good, { 44100, 24, 512, false, nan }, true, "Invalid render settings" },
        { "negative length", good, { 44100, 24, 512, false, -5.0 }, true, "Invalid song duration" },
        // 4 GB / 6 bytes per frame at 192 kHz is a little over an hour.
        { "riff", good, { 192000, 24, 512, false, 3800.0 }, true, "WAV exceeds 4 GB RIFF limit" },
        { "huge", good, { 192000, 32, 512, false, 1e300 }, true, "WAV exceeds 4 GB RIFF limit" },
    };
    for (const auto& c : cases)
    {
        // A new folder per case, so that one case cannot hide what another left.
        TempDir dir;
        const auto result = renderWavs(c.fixture.song, c.fixture.timeline, dir.path.string(), c.options,
                                       c.factory ? rampFactory() : RenderEngineFactory {});
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
        EXPECT_EQ(result.files, 0) << c.what;
        // Even the folder must be missing: a request is judged before the disk is touched.
        EXPECT_FALSE(fs::exists(dir.path)) << c.what;
    }
}

TEST(RenderWavs, EngineThatCannotPrepare)
{
    TempDir dir;
    auto f = songOf({ 4.0 });
    // The factory itself is present but hands out a null engine, which is reported as an engine
    // that could not prepare.
    const auto result =
        renderWavs(f.song, f.timeline, dir.path.string(), {}, [] { return std::unique_ptr<RenderEngine>(); });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Engine could not prepare");
    EXPECT_FALSE(fs::exists(dir.path / "mix.wav"));
}

TEST(RenderWavs, FolderThatCannotBeMade)
{
    TempDir dir;
    fs::create_directories(dir.path);
    // A plain file in the place of the parent folder makes creation fail even for root, so this
    // test needs no skip.
    std::ofstream(dir.path / "file") << "x";
    auto f = songOf({ 4.0 });
    const auto result = renderWavs(f.song, f.timeline, (dir.path / "file" / "out").string(), {}, rampFactory());
    EXPECT_FALSE(result.ok);
    // rfind from position 0 tests for a prefix; the text after it is not fixed here.
    EXPECT_EQ(result.message.rfind("Cannot create output directory: ", 0), 0u) << result.message;
}

TEST(RenderWavs, ReadOnlyFolderKeepsTheEarlierFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    auto f = songOf({ 4.0 });
    ASSERT_TRUE(renderWavs(f.song, f.timeline, dir.path.string(), {}, rampFactory()).ok);
    const auto earlier = readFile(dir.path / "mix.wav");

    // The temporary file cannot be created.
    fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::remove);
    // Rate, bits and tail differ from the first render, so a replaced file could not have the same
    // bytes. Reading stays allowed, and the old file can still be compared.
    auto result = renderWavs(f.song, f.timeline, dir.path.string(), { 22050, 16, 512, false, 1.0 }, rampFactory());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Cannot write WAV header: mix.wav");
    EXPECT_EQ(readFile(dir.path / "mix.wav"), earlier);
}

TEST(RenderWavs, FullDiskKeepsTheEarlierFile)
{
    TempDir dir;
    auto f = songOf({ 4.0 });
    ASSERT_TRUE(renderWavs(f.song, f.timeline, dir.path.string(), {}, rampFactory()).ok);
    const auto earlier = readFile(dir.path / "mix.wav");
    auto result = RenderResult {};

    // A full disk, simulated by a file size limit: the write fails midway.
    auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the renderer can report.
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Just the soft limit is lowered, so the old one can be put back without privileges. The
    // render needs 3 s x 44100 x 8 bytes, about 1 MB, and so passes 64 KB early.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    result = renderWavs(f.song, f.timeline, dir.path.string(), { 44100, 32, 512, false, 1.0 }, rampFactory());
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handling are restored before the checks, so that neither the test's own
    // output nor later tests are held to them.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(result.ok);
    // Written data may sit in a buffer, so the error can surface at a write or as late as the
    // close.
    EXPECT_TRUE(result.message == "WAV write failed: mix.wav" || result.message == "WAV close failed: mix.wav")
        << result.message;
    EXPECT_EQ(readFile(dir.path / "mix.wav"), earlier);
    EXPECT_FALSE(fs::exists(WavFileWriter::temporaryPathFor(dir.path / "mix.wav")));
}

TEST(RenderWavs, CancelStopsWithinABlock)
{
    TempDir dir;
    // 64 quarters are 32 s, or 4000 blocks of 64 frames at 8000 Hz, so stopping after three is far
    // from the natural end.
    auto f = songOf({ 64.0 });
    std::atomic<bool> cancel { false };
    std::atomic<int> blocks { 0 };
    RenderControl control;
    control.cancel = &cancel;
    const auto result = renderWavs(
        f.song, f.timeline, dir.path.string(), { 8000, 16, 64, true, 0.0 },
        [&] { return std::make_unique<RampEngine>(&blocks, &cancel); }, control);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, kRenderCancelledMessage);
    // The block that raised the flag is the last one rendered.
    EXPECT_EQ(blocks.load(), 3);
    EXPECT_EQ(result.files, 0);
    // The folder exists by now, but the file that was under way is gone, with its temporary one.
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(RenderWavs, ParallelFilesEqualSerialOnes)
{
    TempDir serial, parallel;
    auto f = songOf({ 4.0, 2.0 });
    // 3.5 s at 22050 Hz are 77175 frames, which 333 does not divide: the last block has 252
    // frames, so short blocks are compared too.
    const RenderOptions options { 22050, 24, 333, true, 0.5 };
    std::atomic<std::int64_t> done { 0 }, total { 0 };
    RenderControl control;
    control.jobs = 6;
    control.framesDone = &done;
    control.framesTotal = &total;
    const auto a = renderWavs(f.song, f.timeline, serial.path.string(), options, rampFactory());
    const auto b = renderWavs(f.song, f.timeline, parallel.path.string(), options, rampFactory(), control);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.files, b.files);
    EXPECT_EQ(done.load(), total.load());
    // Progress counts the frames of the 15 files together, 15 x 77175 = 1157625, and must reach
    // the total exactly although six jobs add to it.
    EXPECT_EQ(total.load(), a.frames * 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(readFile(serial.path / renderFileName(i)), readFile(parallel.path / renderFileName(i))) << i;
}
} // namespace

namespace
{
// Sounds at full level until its part's frame in `ends`, then at a level just
// under -90 dBFS; a part listed as failing fails its second block.
class DecayEngine : public RenderEngine
{
public:
    // `soundEnds` needs 15 entries, the mix first and then the parts. A `failingPart` of -2
    // matches no file.
    DecayEngine(std::vector<std::int64_t> soundEnds, int failingPart) : ends(std::move(soundEnds)), failing(failingPart)
    {
    }
    bool prepare(const Song&, const Timeline&, int p, int, int) override
    {
        part = p;
        return true;
    }
    void render(float* left, float* right, int frames, std::int64_t start) override
    {
        // The first block succeeds, so the failure comes when rendering is already under way, and
        // as an exception rather than a refused prepare.
        if (part == failing && start > 0)
            throw std::runtime_error("engine failed");
        const auto end = ends[static_cast<std::size_t>(part + 1)];
        // -90 dBFS is about 3.16e-5, so 3.0e-5 lies just below it. At 16 bits it still rounds to 1
        // and not 0, so the end of the sound has to be found by level and not by looking for
        // zeros.
        for (int i = 0; i < frames; ++i)
            left[i] = right[i] = start + i < end ? 0.5f : 3.0e-5f;
    }
    std::vector<std::int64_t> ends;
    int failing;
    int part = -2;
};

TEST(RenderWavs, AMeasuredTailEndsEveryFileAfterTheLastSoundOfAny)
{
    // One position of 4 quarters at 120 bpm: 2 s, 16000 frames at 8000 Hz.
    auto f = songOf({ 4.0 });
    // The other files go quiet after 100 frames, which leaves entry 14 to decide the length.
    std::vector<std::int64_t> ends(15, 100);
    struct Case
    {
        const char* what;
        std::int64_t loudest; // sound end of the part that rings longest (part 14's file)
        std::int64_t frames; // of every file
        bool soundAtEnd;
    };
    // A quarter second, 2000 frames, follows the last sound or the song's end, whichever is later:
    // 21000 gives 23000. The 3 s tail caps the length at 16000 + 24000 = 40000, so sound lasting
    // to 56000 is cut and reported.
    const Case cases[] = {
        { "silent before the song ends", 16000 - 500, 16000 + 2000, false },
        { "rings past the end", 16000 + 5000, 16000 + 5000 + 2000, false },
        { "still sounding at the limit", 16000 + 40000, 16000 + 24000, true },
    };
    for (const auto& c : cases)
    {
        TempDir dir;
        ends[14] = c.loudest;
        RenderOptions options { 8000, 16, 512, true, 3.0 };
        // With this set, the 3.0 above is the longest tail allowed and no longer a fixed one.
        options.measuredTail = true;
        const auto result = renderWavs(f.song, f.timeline, dir.path.string(), options,
                                       [&] { return std::make_unique<DecayEngine>(ends, -2); });
        ASSERT_TRUE(result.ok) << c.what << ": " << result.message;
        EXPECT_EQ(result.frames, c.frames) << c.what;
        EXPECT_EQ(result.soundAtEnd, c.soundAtEnd) << c.what;
        for (int i = 0; i < 15; ++i)
        {
            const auto bytes = readFile(dir.path / renderFileName(i));
            ASSERT_EQ(bytes.size(), 44u + 4u * static_cast<std::size_t>(c.frames)) << c.what;
            // The data size at byte 40 has to match the measured length, not the longest one
            // possible: 18000 frames give 72000 bytes.
            std::uint32_t data = 0;
            std::memcpy(&data, bytes.data() + 40, 4);
            EXPECT_EQ(data, 4u * static_cast<std::uint32_t>(c.frames)) << c.what;
        }
    }

    // One failing file: nothing is written, nothing replaced, nothing left behind.
    TempDir dir;
    fs::create_directories(dir.path);
    std::ofstream(dir.path / "mix.wav") << "earlier";
    // The promise holds for both kinds of tail, the measured and the fixed one.
    for (const bool measured : { true, false })
    {
        RenderOptions options { 8000, 16, 512, true, 3.0 };
        options.measuredTail = measured;
        RenderControl control;
        // Part 6 is the file part-07.wav. With three jobs, other files may be finished or half
        // written when it fails, and those must go too.
        control.jobs = 3;
        const auto result = renderWavs(
            f.song, f.timeline, dir.path.string(), options, [&] { return std::make_unique<DecayEngine>(ends, 6); },
            control);
        EXPECT_FALSE(result.ok);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path))
            left.push_back(entry.path().filename().string());
        // The complete listing is compared, so a finished stem or a temporary file would fail it
        // as much as a missing mix.
        EXPECT_EQ(left, std::vector<std::string> { "mix.wav" });
        const auto kept = readFile(dir.path / "mix.wav");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
    }
}
} // namespace
