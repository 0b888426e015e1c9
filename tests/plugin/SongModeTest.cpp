// Song mode through processBlock: positions in order with their tempos and
// transposes, recorded mutes, tempo changes and knob glides at their beats,
// what follows a song's end, new song snapshots, and a recorded pass.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/ProcessorRig.h"
#include "support/ProcessorTestAccess.h"
#include "support/SongEvent.h"

#include <vector>

namespace
{
using Access = KIVStudioProcessorTestAccess;
using kiv::song::Event;
using kiv::song::EventType;
using kiv::song::Song;

constexpr int kS1 = 9;
constexpr int kBlock = 512;

struct NoteOn
{
    long sample;
    int note;
    bool operator==(const NoteOn&) const = default;
};

std::ostream& operator<<(std::ostream& os, const NoteOn& n) { return os << "{" << n.sample << ", " << n.note << "}"; }

// A processor in song mode and the note-ons of S1 (MIDI channel 1) it sends,
// stamped with their sample since the first block.
struct SongRig
{
    SongRig()
    {
        // Patterns 1..3, one page of sixteenths, S1 on steps 0 and 8.
        makePattern(1, 120, 60);
        makePattern(2, 150, 64);
        makePattern(3, 100, 67);
        p.settings.songMode = true;
    }

    void makePattern(int pattern, int tempo, int note)
    {
        ASSERT_TRUE(p.selectPattern(pattern));
        ASSERT_TRUE(p.setPatternTempo(tempo));
        for (int step : { 0, 8 })
        {
            p.toggleStep(kS1, step);
            ASSERT_TRUE(p.setStepNote(kS1, step, note));
        }
        // Selecting another pattern drops unwritten edits.
        ASSERT_TRUE(p.writePattern());
    }

    // Song 0 (selected, so also the edit song) and any others.
    void setSongs(const Song& first, const std::vector<std::pair<int, Song>>& others = {})
    {
        auto bank = p.copySongs();
        bank.songs[0] = first;
        bank.edit = first;
        bank.selected = 0;
        for (const auto& [slot, song] : others)
            bank.songs[static_cast<std::size_t>(slot)] = song;
        p.replaceSongs(bank);
    }

    void run(long samples, int block = kBlock)
    {
        for (long done = 0; done < samples;)
        {
            const int n = static_cast<int>(std::min<long>(block, samples - done));
            juce::AudioBuffer<float> buffer(2, n);
            buffer.clear();
            juce::MidiBuffer midi;
            std::swap(midi, pendingMidi);
            p.processBlock(buffer, midi);
            for (const auto m : midi)
                if (m.numBytes == 3 && m.data[0] == 0x90 && m.data[2] > 0)
                    notes.push_back({ clock + m.samplePosition, m.data[1] });
            clock += n;
            done += n;
        }
    }

    std::vector<NoteOn> notesFrom(long from) const
    {
        std::vector<NoteOn> out;
        for (const auto& n : notes)
            if (n.sample >= from)
                out.push_back(n);
        return out;
    }

    kiv::test::ProcessorRig rig { 48000.0, kBlock };
    KIVStudioProcessor& p = rig.processor;
    juce::MidiBuffer pendingMidi; // handed to the next block
    std::vector<NoteOn> notes;
    long clock = 0;
};

Song songOf(std::initializer_list<kiv::song::Position> positions)
{
    Song song;
    song.positions = positions;
    return song;
}

Event eventAt(int position, double beat, EventType type, int part, int parameter, float value)
{
    return kiv::test::songEventAt(position, beat, type, part, parameter, value);
}
} // namespace

TEST(SongMode, PositionsPlayInOrderWithTheirTemposAndTransposes)
{
    SongRig r;
    r.setSongs(songOf({ { 1, 0 }, { 2, 2 }, { 3, -3 } }));
    r.p.status.running = true;
    r.run(330000);

    // 120 bpm: 6000 samples a sixteenth; 150 bpm: 4800; 100 bpm: 7200.
    const std::vector<NoteOn> expected = {
        { 0, 60 },      { 48000, 60 }, // pattern 1, as written
        { 96000, 66 },  { 134400, 66 }, // pattern 2, two semitones up
        { 172800, 64 }, { 230400, 64 }, // pattern 3, three down
    };
    EXPECT_EQ(r.notes, expected);
    // A song without a next song ends after its last position and stays there.
    EXPECT_TRUE(Access::songEnded(r.p));
    EXPECT_EQ(r.p.status.songPosition.load(), 3);
    EXPECT_EQ(r.p.status.playingStep.load(), -1);
    EXPECT_NEAR(r.p.currentSongBeat(), 4.0 + 4.0 + 4.0, 1e-9); // the song's end

    // Starting again after the end needs a position to start from.
    r.p.status.songPosition = 1;
    r.run(kBlock);
    EXPECT_FALSE(Access::songEnded(r.p));
    ASSERT_FALSE(r.notesFrom(330000).empty());
    EXPECT_EQ(r.notesFrom(330000).front(), (NoteOn { 330000, 66 }));
}

TEST(SongMode, RecordedMutesTemposAndKnobsActAtTheirBeats)
{
    SongRig r;
    Song song = songOf({ { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(r.p.selectPattern(2));
    ASSERT_TRUE(r.p.setPatternTempo(120));
    ASSERT_TRUE(r.p.writePattern());
    // At beat 2 S1 is muted and the tempo doubles; pattern 2's position takes
    // its own mutes again.
    song.addEvent(eventAt(0, 2.0, EventType::Mute, kS1, 0, 1.0f));
    song.addEvent(eventAt(0, 2.0, EventType::Tempo, -1, 0, 240.0f));
    // The master volume glides from 0.2 to 1.0 over one quarter (half a second).
    song.addEvent(eventAt(0, 0.0, EventType::Knob, -1, 2000, 0.2f));
    song.addEvent(eventAt(0, 1.0, EventType::Knob, -1, 2000, 1.0f));
    r.setSongs(song);
    r.p.status.running = true;

    r.run(12000, 1000);
    EXPECT_NEAR(r.p.settings.master.load(), 0.6f, 0.01f);

    // The glide waits while the song is stopped and goes on when it plays again.
    r.p.status.running = false;
    r.run(12000, 1000);
    EXPECT_NEAR(r.p.settings.master.load(), 0.6f, 0.01f);
    r.p.status.running = true;
    r.run(6000, 1000);
    EXPECT_NEAR(r.p.settings.master.load(), 0.8f, 0.01f);
    r.run(18000, 1000);
    EXPECT_FLOAT_EQ(r.p.settings.master.load(), 1.0f);

    r.run(150000);
    // Song samples run 12000 behind the clock from the stop on. The hit at
    // beat 2 is muted; the second half of position 0 runs at 240 bpm, so
    // position 1 starts at 48000 + 8 x 3000 and S1 sounds again there.
    const long pause = 12000;
    const std::vector<NoteOn> expected = { { 0, 60 }, { pause + 72000, 64 }, { pause + 72000 + 48000, 64 } };
    EXPECT_EQ(r.notes, expected);
}

TEST(SongMode, ASongEndsOrGoesOnToItsNextSong)
{
    struct Case
    {
        const char* what;
        int nextSong; // -1: switch off
        bool nextHasPositions;
        bool stopAtSongEnd;
        int expectedNote; // at sample 96000, -1 for none
    };
    const Case cases[] = {
        { "next song", 1, true, false, 64 },           { "itself again", 0, true, false, 60 },
        { "no next song", -1, true, false, -1 },       { "next song without positions", 1, false, false, -1 },
        { "export never goes on", 1, true, true, -1 },
    };
    for (const auto& c : cases)
    {
        SongRig r;
        r.p.setStopAtSongEnd(c.stopAtSongEnd);
        Song first = songOf({ { 1, 0 } });
        first.nextSong = static_cast<std::uint8_t>(std::max(c.nextSong, 0));
        first.nextSongEnabled = c.nextSong >= 0;
        const Song second = c.nextHasPositions ? songOf({ { 2, 0 } }) : Song {};
        r.setSongs(first, { { 1, second } });
        r.p.status.running = true;
        r.run(96000 + 20000);

        const auto after = r.notesFrom(90000);
        if (c.expectedNote < 0)
        {
            EXPECT_TRUE(after.empty()) << c.what;
            EXPECT_TRUE(Access::songEnded(r.p)) << c.what;
            EXPECT_EQ(r.p.status.songPosition.load(), 1) << c.what;
            continue;
        }
        // The next song starts on the sample after the last one ended.
        ASSERT_FALSE(after.empty()) << c.what;
        EXPECT_EQ(after.front(), (NoteOn { 96000, c.expectedNote })) << c.what;
        EXPECT_EQ(Access::currentSong(r.p), c.nextSong) << c.what;
        EXPECT_FALSE(Access::songEnded(r.p)) << c.what;
    }
}

TEST(SongMode, ANewSnapshotIsNoticedAndOnlyAChangedSongStartsAgain)
{
    // Each case edits between the block that ends at sample 1024 and the next.
    struct Case
    {
        const char* what;
        void (*edit)(SongRig&);
        std::vector<NoteOn> expected;
    };
    const Case cases[] = {
        { "an edit of the playing song plays from its position again",
          [](SongRig& r) {
              r.setSongs(songOf({ { 1, 7 }, { 2, 0 } }));
          },
          { { 0, 60 }, { 1024, 67 }, { 49024, 67 }, { 97024, 64 }, { 135424, 64 } } },
        { "choosing another song starts it",
          [](SongRig& r)
          {
              auto bank = r.p.copySongs();
              ASSERT_TRUE(bank.select(2));
              r.p.replaceSongs(bank);
          },
          { { 0, 60 }, { 1024, 67 }, { 1024 + 57600, 67 } } },
        { "a publication that leaves the song alone changes nothing",
          [](SongRig& r)
          {
              ASSERT_TRUE(r.p.selectPattern(5));
              ASSERT_TRUE(r.p.setPatternTempo(90)); // publishes the songs too
          },
          { { 0, 60 }, { 48000, 60 }, { 96000, 64 }, { 134400, 64 } } },
        { "TEMPO LOCK goes on without a restart and holds the tempo from the next position",
          [](SongRig& r)
          {
              r.p.tempoScanCommands.push(static_cast<std::uint8_t>(kiv::dsp::TempoScanCommand::TempoLock));
              r.run(kBlock);
              r.p.handleAsyncUpdate(); // what the processor's timer does on the message thread
              EXPECT_TRUE(r.p.status.tempoLock.load());
              EXPECT_TRUE(r.p.copySongs().edit.tempoLock);
          },
          { { 0, 60 }, { 48000, 60 }, { 96000, 64 }, { 144000, 64 } } },
    };
    for (const auto& c : cases)
    {
        SongRig r;
        r.setSongs(songOf({ { 1, 0 }, { 2, 0 } }), { { 2, songOf({ { 3, 0 } }) } });
        r.p.status.running = true;
        r.run(1024);
        c.edit(r);
        r.run(150000 - r.clock);
        std::vector<NoteOn> heard;
        for (const auto& n : r.notes)
            if (n.sample < 150000)
                heard.push_back(n);
        EXPECT_EQ(heard, c.expected) << c.what;
    }
}

TEST(SongMode, ARecordedPassLandsInTheSongAndPlaysBack)
{
    SongRig r;
    r.setSongs(songOf({ { 1, 0 }, { 2, 0 } }));
    EXPECT_FALSE(r.p.armSongCapture(Song {})); // nothing to record over
    ASSERT_TRUE(r.p.armSongCapture());
    EXPECT_FALSE(r.p.armSongCapture()); // one pass at a time
    r.p.status.running = true;

    // A MIDI note on S1's channel at sample 30100 (heard and captured by the
    // audio thread), a knob and a mute from the panel in position 1.
    r.run(29696);
    r.pendingMidi.addEvent(juce::MidiMessage::noteOn(1, 72, 0.8f), 404);
    r.run(kBlock);
    r.p.drainSongCapture();
    r.run(120000 - r.clock);
    r.p.recordUiKnob(-1, 2000, 0.5f);
    r.p.setPartMuted(3, true);
    r.run(kBlock);
    const auto revision = r.p.songsRevision();
    ASSERT_TRUE(r.p.finishSongCapture());
    EXPECT_FALSE(r.p.songCaptureArmed());
    EXPECT_GT(r.p.songsRevision(), revision);

    const auto song = r.p.copySongs().edit;
    ASSERT_EQ(song.events.size(), 3u);
    EXPECT_EQ(song.events[0].type, EventType::Keyboard);
    EXPECT_EQ(song.events[0].position, 0);
    EXPECT_NEAR(song.events[0].beat, 30100.0 / 24000.0, 1e-9);
    EXPECT_EQ(song.events[0].part, kS1);
    EXPECT_EQ(song.events[0].value, 72.0f);
    // At 120000 samples: 24000 samples at 150 bpm into position 1.
    EXPECT_EQ(song.events[1].type, EventType::Knob);
    EXPECT_EQ(song.events[1].position, 1);
    EXPECT_NEAR(song.events[1].beat, 1.25, 1e-9);
    EXPECT_EQ(song.events[1].parameter, 2000);
    EXPECT_EQ(song.events[2].type, EventType::Mute);
    EXPECT_EQ(song.events[2].part, 3);

    // Played again from the start, the recorded note sounds at its sample.
    r.p.resetRequest = true;
    const long start = r.clock;
    r.run(50000);
    const auto replay = r.notesFrom(start);
    ASSERT_EQ(replay.size(), 3u);
    EXPECT_EQ(replay[1].note, 72);
    EXPECT_NEAR(static_cast<double>(replay[1].sample - start), 30100.0, 1.0);
}

TEST(SongMode, APassGoingOnPastTheSongsEndIsKept)
{
    // Pattern 1 lasts a bar (96000 samples at 120 bpm). A knob touched before
    // the end and another after it: the song time holds at the end instead of
    // moving back, the move past the end has no place in the song and is left
    // out, and the pass lands with the first one.
    SongRig r;
    r.setSongs(songOf({ { 1, 0 } }));
    ASSERT_TRUE(r.p.armSongCapture());
    r.p.status.running = true;
    r.run(48000);
    r.p.recordUiKnob(-1, 2000, 0.25f);
    r.run(96000);
    EXPECT_TRUE(Access::songEnded(r.p));
    EXPECT_NEAR(r.p.currentSongBeat(), 4.0, 1e-9);
    r.p.recordUiKnob(-1, 2000, 0.75f);
    r.run(kBlock);
    EXPECT_EQ(r.p.songCaptureDropped(), 0u);
    ASSERT_TRUE(r.p.finishSongCapture());
    const auto song = r.p.copySongs().edit;
    ASSERT_EQ(song.events.size(), 1u);
    EXPECT_NEAR(song.events[0].beat, 2.0, 0.05);
    EXPECT_EQ(song.events[0].value, 0.25f);
}

TEST(SongMode, APassThatLostAnEventIsDroppedWhole)
{
    SongRig r;
    r.setSongs(songOf({ { 1, 0 } }));
    ASSERT_TRUE(r.p.armSongCapture());
    r.p.status.running = true;
    r.run(kBlock);
    // More than the ring holds before anything is drained.
    for (int i = 0; i < 5000; ++i)
        r.p.recordUiTempo(130.0f);
    EXPECT_GT(r.p.songCaptureDropped(), 0u);
    r.run(kBlock);
    EXPECT_FALSE(r.p.finishSongCapture());
    EXPECT_TRUE(r.p.copySongs().edit.events.empty());

    // Outside song mode nothing is captured.
    ASSERT_TRUE(r.p.armSongCapture());
    r.p.settings.songMode = false;
    r.p.recordUiTempo(130.0f);
    r.p.recordUiKeyboard(kS1, 60);
    r.p.settings.songMode = true;
    r.run(kBlock);
    EXPECT_FALSE(r.p.finishSongCapture());
    EXPECT_TRUE(r.p.copySongs().edit.events.empty());
}
