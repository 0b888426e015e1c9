// A song through the live processor as the studio page drives it: the tempo
// it plays at, the play head the audio thread publishes, and the play
// position a click on the timeline sets.
#include <gtest/gtest.h>

#include "plugin/ExportCapture.h"
#include "plugin/KIVStudioProcessor.h"
#include "song/Duration.h"
#include "support/ProcessorRig.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double kTransportRate = 48000.0;

struct TransportRig
{
    TransportRig()
    {
        // Pattern 1 is the groove's second bar at a tempo of its own.
        EXPECT_TRUE(p.selectPattern(1));
        EXPECT_TRUE(p.setPatternTempo(96));
        p.toggleStep(0, 0);
        EXPECT_TRUE(p.writePattern());
        EXPECT_TRUE(p.selectPattern(0));
        p.settings.songMode = true;
    }

    void setSong(std::vector<kiv::song::Position> positions, bool lock = false, double tempo = 120.0)
    {
        auto bank = p.copySongs();
        bank.edit.positions = std::move(positions);
        bank.edit.tempoLock = lock;
        bank.edit.tempo = tempo;
        bank.songs[0] = bank.edit;
        bank.selected = 0;
        p.replaceSongs(std::move(bank));
    }

    // Blocks of uneven sizes, as hosts send them; returns the samples run.
    long run(long samples)
    {
        static constexpr int sizes[] = { 333, 512, 17, 1024 };
        long done = 0;
        for (int k = 0; done < samples; ++k)
        {
            const int n = static_cast<int>(std::min<long>(sizes[k % 4], samples - done));
            rig.run(n);
            done += n;
        }
        return done;
    }

    kiv::test::ProcessorRig rig { kTransportRate, 512 };
    KIVStudioProcessor& p = rig.processor;
};

double quartersIn(double samples, double bpm) { return samples * bpm / (60.0 * kTransportRate); }

TEST(SongTempo, ASongPlaysAtTheTemposItsPatternsPlayAtUnlessItsTempoIsLocked)
{
    TransportRig r;
    // A new instance's groove plays at the tempo the panel shows, so does its song.
    EXPECT_EQ(r.p.songCatalogue()[0].tempo, static_cast<double>(r.p.settings.bpm.load()));
    EXPECT_EQ(r.p.settings.bpm.load(), 128);

    struct Case
    {
        bool lock;
        double songTempo;
        double seconds; // of the song {0, 0, 1, 1}
        double firstTempo; // heard in the first bar
    };
    const Case cases[] = {
        { false, 120.0, 2 * 240.0 / 128 + 2 * 240.0 / 96, 128.0 },
        { true, 100.0, 4 * 240.0 / 100, 100.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lock ? "locked" : "pattern tempos");
        r.setSong({ { 0, 0 }, { 0, 0 }, { 1, 0 }, { 1, 0 } }, c.lock, c.songTempo);
        const auto capture = r.p.captureExport();
        EXPECT_NEAR(kiv::song::durationSeconds(capture.song, capture.timeline).seconds, c.seconds, 1e-12);

        r.p.requestSongSeek(0.0);
        r.p.status.running = true;
        const long samples = r.run(static_cast<long>(kTransportRate));
        const auto head = r.p.songPlayHead();
        EXPECT_EQ(head.tempo, c.firstTempo);
        EXPECT_NEAR(head.quarter, quartersIn(static_cast<double>(samples), c.firstTempo), 1e-9);
        r.p.status.running = false;
        r.run(64);
    }
}

TEST(SongPlayHead, MovesWithTheAudioSampleClockAndStopsWhereTheSongStops)
{
    TransportRig r;
    r.setSong({ { 0, 0 }, { 0, 0 } });
    r.run(512); // stopped: the head stays at the start
    const auto start = r.p.songPlayHead();
    EXPECT_FALSE(start.playing);
    EXPECT_EQ(start.quarter, 0.0);

    r.p.status.running = true;
    long played = 0;
    for (const long chunk : { 1L, 700L, 48000L, 9999L })
    {
        played += r.run(chunk);
        const auto head = r.p.songPlayHead();
        EXPECT_TRUE(head.playing);
        EXPECT_TRUE(head.songMode);
        EXPECT_EQ(head.sampleClock, r.p.songPlayHead().sampleClock);
        EXPECT_EQ(head.sampleRate, kTransportRate);
        EXPECT_NEAR(head.quarter, quartersIn(static_cast<double>(played), 128.0), 1e-9) << played;
    }
    const auto clockBefore = r.p.songPlayHead().sampleClock;
    r.run(100);
    EXPECT_EQ(r.p.songPlayHead().sampleClock, clockBefore + 100);

    // A stop holds the head where the song stopped, and play goes on from there.
    r.p.status.running = false;
    r.run(2000);
    const auto held = r.p.songPlayHead();
    EXPECT_FALSE(held.playing);
    EXPECT_NEAR(held.quarter, quartersIn(static_cast<double>(played + 100), 128.0), 1e-9);
    r.p.status.running = true;
    r.run(480);
    EXPECT_NEAR(r.p.songPlayHead().quarter, held.quarter + quartersIn(480.0, 128.0), 1e-9);

    // Past the last bar the head rests on the song's end.
    r.run(static_cast<long>(kTransportRate * 4));
    const auto ended = r.p.songPlayHead();
    EXPECT_FALSE(ended.playing);
    EXPECT_EQ(ended.quarter, 8.0);
}

TEST(SongPlayHead, ASeekGoesToTheClickedTimeStoppedOrPlayingAndTakesItsTempo)
{
    TransportRig r;
    r.setSong({ { 0, 0 }, { 1, 0 }, { 1, 0 } });
    r.run(256);

    // Stopped: the head moves there and waits; play starts from there.
    r.p.requestSongSeek(5.0);
    r.run(256);
    EXPECT_EQ(r.p.songPlayHead().quarter, 5.0);
    EXPECT_FALSE(r.p.songPlayHead().playing);
    EXPECT_EQ(r.p.status.songPosition.load(), 1);
    r.p.status.running = true;
    long played = r.run(4800);
    EXPECT_EQ(r.p.songPlayHead().tempo, 96.0);
    EXPECT_NEAR(r.p.songPlayHead().quarter, 5.0 + quartersIn(static_cast<double>(played), 96.0), 1e-9);

    // Playing: back into the first bar, at its tempo.
    r.p.requestSongSeek(1.5);
    played = r.run(2400);
    EXPECT_TRUE(r.p.songPlayHead().playing);
    EXPECT_EQ(r.p.status.songPosition.load(), 0);
    EXPECT_EQ(r.p.songPlayHead().tempo, 128.0);
    // The seek lands at the start of the block that took it.
    EXPECT_NEAR(r.p.songPlayHead().quarter, 1.5 + quartersIn(static_cast<double>(played), 128.0), 1e-9);

    // At or past the end the song ends there.
    r.p.requestSongSeek(40.0);
    r.run(512);
    EXPECT_FALSE(r.p.songPlayHead().playing);
    EXPECT_EQ(r.p.songPlayHead().quarter, 12.0);

    // Outside song mode a seek is dropped.
    r.p.settings.songMode = false;
    r.p.requestSongSeek(2.0);
    r.run(512);
    r.p.settings.songMode = true;
    r.run(512);
    EXPECT_EQ(r.p.songPlayHead().quarter, 12.0);
}
} // namespace
