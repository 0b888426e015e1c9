// kiv-render end to end: a saved state rendered to a folder, the MIDI file
// read back, and each kind of bad input refused with its message and status.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "plugin/SongMidiFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A status of -1 means the program never started or did not exit by itself. No case expects -1, so
// a crash cannot pass for a refusal.
struct Run
{
    int status = -1;
    std::string output; // stdout and stderr
};

// The command goes through the shell, so paths must come already quoted. The redirection at the
// end joins stderr to stdout, so a message is found whichever stream carried it.
Run runRender(const std::string& arguments)
{
    const std::string command = std::string(KIV_RENDER_PATH) + " " + arguments + " 2>&1";
    Run run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 256> chunk {};
    // fgets takes at most 255 characters at a time, so a longer line arrives in pieces that the
    // append joins again. Reading to the end before pclose keeps the child from blocking on a full
    // pipe.
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr)
        run.output += chunk.data();
    const int raw = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: an exit with 2 arrives as 512 on Linux. A
    // child ended by a signal has no exit code and gives -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// A temporary folder that lives as long as the object. The process id keeps parallel test runs
// apart, the counter keeps folders within one process apart.
struct Folder
{
    Folder()
    {
        path = fs::temp_directory_path()
               / ("kiv-render-cli-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a folder left by an earlier run may have this name. Tests
        // that look for absent files need it empty.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    // The single quotes keep the shell from splitting or expanding the path. The name need not
    // exist yet, which the output folders rely on.
    std::string quoted(const std::string& name) const
    {
        std::string q(1, '\'');
        q.append((path / name).string());
        q.push_back('\'');
        return q;
    }
    fs::path path;
    static inline int counter = 0;
};

// Parts count from 0, and the MIDI file puts one track before those of the parts, so this part is
// read from track 10.
constexpr int kS1 = 9;

// A state whose edit song plays pattern 1 twice: S1 on steps 0 and 8 (notes 60
// and 64), and a tempo event halfway through the first position.
void writeState(const fs::path& file)
{
    KIVStudioProcessor p;
    EXPECT_TRUE(p.selectPattern(1));
    p.toggleStep(kS1, 0);
    p.toggleStep(kS1, 8);
    EXPECT_TRUE(p.setStepNote(kS1, 0, 60));
    EXPECT_TRUE(p.setStepNote(kS1, 8, 64));
    EXPECT_TRUE(p.writePattern());
    // This is a copy: the changes below reach the processor through replaceSongs, which therefore
    // has to run before the state is taken.
    auto bank = p.copySongs();
    bank.edit.positions = { kiv::song::Position { 1, 0 }, kiv::song::Position { 1, 0 } };
    kiv::song::Event tempo;
    tempo.type = kiv::song::EventType::Tempo;
    tempo.beat = 1.0;
    tempo.value = 90.0f;
    bank.edit.events = { tempo };
    p.replaceSongs(std::move(bank));
    juce::MemoryBlock state;
    p.getStateInformation(state);
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before kiv-render is started on it.
    std::ofstream(file, std::ios::binary)
        .write(static_cast<const char*>(state.getData()), static_cast<std::streamsize>(state.getSize()));
}

TEST(KivRender, RendersASavedStateWithStemsAndMidi)
{
    Folder dir;
    writeState(dir.path / "song.kiv");
    const auto run = runRender(dir.quoted("song.kiv") + " " + dir.quoted("out")
                               + " --stems --tail 1 --rate 8000 --bits 16 --jobs 3 --midi");
    ASSERT_EQ(run.status, 0) << run.output;
    // S1's notes have died away within the 1 s: nothing was cut off, nothing to warn of.
    // (A debug build of JUCE prints its version first, so look for the line.)
    EXPECT_NE(run.output.find("Rendered\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("may truncate"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("MIDI file written: song.mid"), std::string::npos) << run.output;
    // 1 quarter at 120, 3 at 90 and 4 at 90: 0.5 + 2 + 2.667 s, and the 1 s tail.
    const auto frames = static_cast<std::uintmax_t>(std::ceil((0.5 + 2.0 + 8.0 / 3.0 + 1.0) * 8000.0));
    // The sum is 6.1667 s, or 49333.3 frames at 8000 Hz, rounded up to 49334. With 4 bytes per
    // stereo frame and a 44-byte header each file has 197380 bytes, and stems are as long as the
    // mix.
    for (const char* name : { "mix.wav", "part-01.wav", "part-14.wav" })
        EXPECT_EQ(fs::file_size(dir.path / "out" / name), 44u + 4u * frames) << name;

    // The notes of S1 at their ticks, whatever the tempo does between them.
    juce::FileInputStream in(juce::File((dir.path / "out" / "song.mid").string()));
    juce::MidiFile midi;
    ASSERT_TRUE(midi.readFrom(in));
    EXPECT_EQ(midi.getTimeFormat(), kiv::plugin::kMidiTicksPerQuarter);
    // One track for the tempo and 14 for the parts.
    ASSERT_EQ(midi.getNumTracks(), 15);
    std::vector<std::pair<int, int>> notes;
    const auto* s1 = midi.getTrack(1 + kS1);
    for (int i = 0; i < s1->getNumEvents(); ++i)
    {
        const auto& m = s1->getEventPointer(i)->message;
        // Note-offs lie on the same track and are passed over, so the list holds note starts
        // alone.
        if (m.isNoteOn())
        {
            EXPECT_EQ(m.getChannel(), 1);
            notes.emplace_back(static_cast<int>(m.getTimeStamp()), m.getNoteNumber());
        }
    }
    // Step 8 is two quarters in, 2 x 960 = 1920 ticks. The second position starts after four
    // quarters, at 3840, and its second note falls at 3840 + 1920 = 5760.
    const std::vector<std::pair<int, int>> expected = { { 0, 60 }, { 1920, 64 }, { 3840, 60 }, { 5760, 64 } };
    EXPECT_EQ(notes, expected);
    // The tempo track: 120, then 90 from beat 1.
    juce::MidiMessageSequence tempos;
    midi.findAllTempoEvents(tempos);
    ASSERT_EQ(tempos.getNumEvents(), 2);
    EXPECT_EQ(tempos.getEventPointer(1)->message.getTimeStamp(), 960.0);
    // MIDI stores whole microseconds per quarter. 90 bpm is 666666.67 of them, so the value read
    // back is slightly off and needs the tolerance.
    EXPECT_NEAR(60.0 / tempos.getEventPointer(1)->message.getTempoSecondsPerQuarterNote(), 90.0, 1e-3);

    // The selected pattern alone: one pass of its two notes.
    const auto pattern =
        runRender(dir.quoted("song.kiv") + " " + dir.quoted("pattern") + " --rate 8000 --midi-pattern");
    ASSERT_EQ(pattern.status, 0) << pattern.output;
    juce::FileInputStream patternIn(juce::File((dir.path / "pattern" / "song.mid").string()));
    juce::MidiFile patternMidi;
    ASSERT_TRUE(patternMidi.readFrom(patternIn));
    ASSERT_EQ(patternMidi.getNumTracks(), 15);
    std::vector<int> ticks;
    const auto* track = patternMidi.getTrack(1 + kS1);
    for (int i = 0; i < track->getNumEvents(); ++i)
        if (track->getEventPointer(i)->message.isNoteOn())
            ticks.push_back(static_cast<int>(track->getEventPointer(i)->message.getTimeStamp()));
    // The song's second position would add 3840 and 5760; their absence shows that the pattern was
    // exported and not the song.
    EXPECT_EQ(ticks, (std::vector<int> { 0, 1920 }));
}

TEST(KivRender, BadInputsFailWithAMessage)
{
    Folder dir;
    writeState(dir.path / "song.kiv");
    std::ofstream(dir.path / "junk.kiv") << "not a state";
    // A plain file where a parent folder is needed: nothing can be created below it, whatever the
    // user's permissions.
    std::ofstream(dir.path / "file") << "x";
    const std::string state = dir.quoted("song.kiv");
    const std::string out = dir.quoted("out");
    struct Case
    {
        std::string arguments;
        int status;
        const char* message;
    };
    // Status 2 goes with a command line that is refused, status 1 with a well-formed one whose
    // state file, folder or song cannot be used.
    const Case cases[] = {
        { "", 2, "a state file and an output folder are needed" },
        { state, 2, "a state file and an output folder are needed" },
        { state + " " + out + " --bits 20", 2, "--bits takes 16, 24 or 32" },
        { state + " " + out + " --rate 100", 2, "--rate takes a sample rate" },
        { state + " " + out + " --tail forever", 2, "--tail takes auto or a number" },
        { state + " " + out + " --tail 500", 2, "--tail takes auto or a number" },
        { state + " " + out + " --song 65", 2, "--song takes a song number 1..64" },
        { state + " " + out + " --jobs 0", 2, "--jobs takes a number" },
        { state + " " + out + " --loud", 2, "unknown option --loud" },
        { dir.quoted("missing.kiv") + " " + out, 1, "cannot read state file" },
        { dir.quoted("junk.kiv") + " " + out, 1, "not a KIV Studio state" },
        { state + " " + dir.quoted("file/out"), 1, "Cannot create output directory: " },
        // Song 2 of the bank has no positions.
        { state + " " + out + " --song 2", 1, "Song, timeline, or engine factory unavailable" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRender(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        // The message is looked for inside the output, since other lines may surround it.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }
    // Checked once after the loop, because the cases share this folder name: none of them may
    // create it, not even the song without positions, which is refused by the renderer itself.
    EXPECT_FALSE(fs::exists(dir.path / "out"));
}
} // namespace
