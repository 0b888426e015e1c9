// The editor window headless: its top bar, the two pages, the studio's working
// song bank and how it meets the processor's, mixer writes, song-event
// capture, and opening and closing while the processor plays.
#include "integration/EditorFixture.h"
#include "support/ProcessorTestAccess.h"
#include "synth/Parameter.h"

#include <atomic>
#include <thread>

namespace kiv::test
{
namespace
{
using song::EventType;

TEST_F(EditorFixture, TopBarSizesAndCreditLink)
{
    // The window opens at 1280 x 940 and may shrink to 880 x 658, the size the page snapshots are
    // drawn at. Changing either limit moves the snapshot references as well as these numbers.
    EXPECT_EQ(editor->getWidth(), 1280);
    EXPECT_EQ(editor->getHeight(), 940);
    ASSERT_NE(editor->getConstrainer(), nullptr);
    EXPECT_EQ(editor->getConstrainer()->getMinimumWidth(), 880);
    EXPECT_EQ(editor->getConstrainer()->getMinimumHeight(), 658);
    EXPECT_EQ(editor->getConstrainer()->getMaximumWidth(), 2400);
    EXPECT_EQ(editor->getConstrainer()->getMaximumHeight(), 1800);

    auto& credit = Access::creditLink(*editor);
    EXPECT_EQ(credit.getButtonText(), "Panel artwork: KIV Studio (GPL-3.0)");
    EXPECT_EQ(credit.getURL().toString(false), "https://www.gnu.org/licenses/gpl-3.0.html");
    // At the opening width the row ends with the import button, which covers x 896 to 1006, then a
    // gap of 8 and the credit link from 1014 to 1270, leaving a margin of 10 before 1280.
    EXPECT_EQ(Access::importKitButton(*editor).getBounds(), juce::Rectangle<int>(896, 4, 110, 30));
    EXPECT_EQ(credit.getBounds(), juce::Rectangle<int>(1014, 4, 256, 30));
    // At 900 wide there is no room left for the link, so its width drops to 0. Both pages get the
    // same rectangle below the 38 pixel bar: 700 - 38 = 662.
    editor->setSize(900, 700);
    EXPECT_EQ(credit.getWidth(), 0);
    EXPECT_EQ(Access::panel(*editor).getBounds(), juce::Rectangle<int>(0, 38, 900, 662));
    EXPECT_EQ(studio().getBounds(), juce::Rectangle<int>(0, 38, 900, 662));
}

TEST_F(EditorFixture, SelectorsWriteAndFollowTheSettings)
{
    auto& clock = Access::clockSelector(*editor);
    for (int id = 1; id <= 3; ++id)
    {
        // The synchronous notification runs the selector's change handler before the call returns,
        // so the setting can be read on the next line without a tick. Ids start at 1 because a
        // JUCE ComboBox uses 0 for nothing selected, hence the id - 1.
        clock.setSelectedId(id, juce::sendNotificationSync);
        EXPECT_EQ(processor.settings.midiClockMode.load(), id - 1) << id;
    }
    auto& tail = Access::tailSelector(*editor);
    // Pairs of selector id and stored seconds. The two are equal except for Auto: it is stored as
    // 0, which cannot be an item id, so it takes id 1.
    const std::pair<int, int> tails[] = { { 2, 2 }, { 1, 0 }, { 8, 8 }, { 4, 4 } };
    for (const auto& [id, seconds] : tails)
    {
        tail.setSelectedId(id, juce::sendNotificationSync);
        EXPECT_EQ(processor.settings.exportTailSeconds.load(), seconds) << id;
    }

    // Values set elsewhere (host, state restore) show on the next tick.
    processor.settings.midiClockMode = 2;
    processor.settings.exportTailSeconds = 0;
    tick();
    EXPECT_EQ(clock.getSelectedId(), 3);
    EXPECT_EQ(tail.getSelectedId(), 1);
    EXPECT_EQ(tail.getText(), "Export tail: Auto");
    processor.settings.exportTailSeconds = 8;
    tick();
    EXPECT_EQ(tail.getText(), "Export tail: 8 s");
    // Showing a value sends nothing back.
    EXPECT_EQ(processor.settings.midiClockMode.load(), 2);
}

TEST_F(EditorFixture, SynthPcmButtonChoosesAFolderAndShowsTheCount)
{
    tick();
    EXPECT_EQ(Access::loadPcmButton(*editor).getButtonText(), "SYNTH PCM 0/76");

    TempFolder folder;
    // This folder is the answer the chooser gives. The processor's path is checked straight after
    // the click with no wait, so the choice has to be handled within onClick.
    prompts.folder = folder.file();
    Access::loadPcmButton(*editor).onClick();
    ASSERT_EQ(prompts.chooserTitles.size(), 1u);
    EXPECT_EQ(prompts.chooserTitles[0], "Choose numbered synth PCM WAV folder (1-76)");
    EXPECT_EQ(KIVStudioProcessorTestAccess::synthPcmFolder(processor), folder.file().getFullPathName());
}

TEST_F(EditorFixture, TabsSwitchPagesAndStudioTurnsSongModeOn)
{
    auto& panel = Access::panel(*editor);
    EXPECT_FALSE(editor->studioShown());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(studio().isVisible());
    EXPECT_FALSE(Access::writeMidiButton(*editor).isVisible());

    EXPECT_TRUE(Access::hardwareTab(*editor).getToggleState());
    // Calling onClick directly skips what a real mouse click does to a button's toggle state, so
    // the checks below hold just when the page switch itself sets both tabs.
    Access::studioTab(*editor).onClick();
    EXPECT_TRUE(editor->studioShown());
    EXPECT_TRUE(Access::studioTab(*editor).getToggleState());
    EXPECT_FALSE(Access::hardwareTab(*editor).getToggleState());
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(studio().isVisible());
    EXPECT_TRUE(Access::writeMidiButton(*editor).isVisible());
    EXPECT_TRUE(processor.settings.songMode.load());

    Access::hardwareTab(*editor).onClick();
    EXPECT_FALSE(editor->studioShown());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(studio().isVisible());
    EXPECT_FALSE(Access::writeMidiButton(*editor).isVisible());
    EXPECT_TRUE(processor.settings.songMode.load()); // left as it is

    // An editor opened in song mode starts on the studio page.
    close();
    // Song mode is still on from the visit to the studio page, and the processor outlives the
    // editor, so the new window finds it set.
    open();
    EXPECT_TRUE(editor->studioShown());
    EXPECT_TRUE(studio().isVisible());
}

TEST_F(EditorFixture, StudioEditsReachTheProcessor)
{
    // The revision is read before the edit, so the later comparison shows that the processor
    // counted the change and not just that it holds the right song.
    const auto before = processor.songsRevision();
    editSongs(
        [](song::Bank& bank)
        {
            bank.edit.name = "Verse";
            bank.edit.positions = { { 3, 2 }, { 4, -5 } };
        });
    const auto song = processor.copySongs().edit;
    EXPECT_EQ(song.name, "Verse");
    EXPECT_EQ(song.positions, (std::vector<song::Position> { { 3, 2 }, { 4, -5 } }));
    EXPECT_GT(processor.songsRevision(), before);

    // A change the view made without announcing it goes over on the seventh tick.
    songs().edit.tempo = 97.0;
    // Both sides of the boundary are checked: six ticks still leave the default tempo of 120 in
    // the processor, and one more carries 97 over. Changing the interval means changing this count
    // and the tick(14) calls in the tests below.
    tick(6);
    EXPECT_EQ(processor.copySongs().edit.tempo, 120.0);
    tick();
    EXPECT_EQ(processor.copySongs().edit.tempo, 97.0);

    // The song has two positions, so index 1 is the last one. canWrite is asked again after
    // protect is set with no tick in between, so it must follow the setting at once.
    studio().onPositionSelected(1);
    EXPECT_EQ(processor.status.songPosition.load(), 1);
    EXPECT_TRUE(studio().canWrite());
    processor.settings.protect = true;
    EXPECT_FALSE(studio().canWrite());
}

TEST_F(EditorFixture, SongsChangedElsewhereAreTakenNotOverwritten)
{
    // Gives the editor a working copy that differs from what is restored below; if it were sent
    // again, the loss of "Restored" would show.
    setPositions(2);
    // A state restore from the host: another instrument's saved songs.
    {
        KIVStudioProcessor other;
        auto bank = other.copySongs();
        bank.edit.name = "Restored";
        bank.edit.positions = { { 7, 0 } };
        other.replaceSongs(bank);
        juce::MemoryBlock state;
        other.getStateInformation(state);
        processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }
    ASSERT_EQ(processor.copySongs().edit.name, "Restored");
    // Fourteen ticks are two full intervals of the seven-tick check for unannounced changes. A
    // stale working copy would have been written over the restored songs by then.
    tick(14);
    EXPECT_EQ(processor.copySongs().edit.name, "Restored");
    EXPECT_EQ(songs().edit.name, "Restored");
    EXPECT_EQ(songs().edit.positions.size(), 1u);

    // The same for a replacement by another caller; the editor's next edit
    // builds on it.
    auto bank = processor.copySongs();
    bank.edit.tempo = 88.0;
    processor.replaceSongs(bank);
    tick();
    EXPECT_EQ(songs().edit.tempo, 88.0);
    // The edit touches the name alone, yet the whole bank goes over. The tempo stays 88 just
    // because the working copy took the replacement first.
    editSongs([](song::Bank& b) { b.edit.name = "Mine"; });
    const auto song = processor.copySongs().edit;
    EXPECT_EQ(song.name, "Mine");
    EXPECT_EQ(song.tempo, 88.0);
}

TEST_F(EditorFixture, MixerWritesPartSettings)
{
    struct Case
    {
        int part;
        Strip strip;
        float level, pan;
        int synthLevel, synthPan; // -1: a drum part
    };
    // Level is held to 0..1 and pan to -1..1, so -0.2 and -3.0 are stored as 0 and -1. Synth parts
    // also get whole-number values, level times 127 and pan times 63, rounded: 0.25 gives 31.75,
    // so 32, and 0.1 gives 6.3, so 6.
    const Case cases[] = {
        { 2, { 0.5f, -0.5f, true, false }, 0.5f, -0.5f, -1, -1 },
        { 11, { 1.0f, 1.0f, false, true }, 1.0f, 1.0f, 127, 63 },
        { 9, { -0.2f, -3.0f, true, true }, 0.0f, -1.0f, 0, -63 },
        { 13, { 0.25f, 0.1f, false, false }, 0.25f, 0.1f, 32, 6 },
    };
    for (const auto& c : cases)
    {
        studio().onMixerChange(c.part, c.strip);
        const auto p = static_cast<std::size_t>(c.part);
        EXPECT_FLOAT_EQ(processor.settings.level[p].load(), c.level) << c.part;
        EXPECT_FLOAT_EQ(processor.settings.pan[p].load(), c.pan) << c.part;
        EXPECT_EQ(processor.settings.mute[p].load(), c.strip.mute) << c.part;
        EXPECT_EQ(processor.settings.solo[p].load(), c.strip.solo) << c.part;
        if (c.synthLevel >= 0)
        {
            // Synth parts follow the nine drum parts, so part 9 is synth part 0 and part 13 is
            // synth part 4.
            EXPECT_EQ(processor.synthParts.get(c.part - 9, synth::Parameter::Level), c.synthLevel) << c.part;
            EXPECT_EQ(processor.synthParts.get(c.part - 9, synth::Parameter::Pan), c.synthPan) << c.part;
        }
    }
    // Parts outside 0..13 change nothing.
    const float level = processor.settings.level[0].load();
    // One step past either end. Part 0 is the one watched because a -1 pulled into range would
    // land there.
    studio().onMixerChange(14, { 0.1f, 0.0f, true, true });
    studio().onMixerChange(-1, { 0.1f, 0.0f, true, true });
    EXPECT_EQ(processor.settings.level[0].load(), level);

    // The strips start from the processor's settings.
    close();
    open();
    // The reopened strips show the stored values: part 9 comes back with the limited pan of -1,
    // not the -3 that was sent.
    EXPECT_FLOAT_EQ(studio().strips[2].level, 0.5f);
    EXPECT_TRUE(studio().strips[2].mute);
    EXPECT_FLOAT_EQ(studio().strips[9].pan, -1.0f);
}

TEST_F(EditorFixture, EachStripChoosesItsPartsOutputAndShowsWhereThePartPlays)
{
    using View = studio::StudioView;
    auto& s = processor.settings;
    // The host has part 4's own output off at first.
    studio().chooseOutput(3, View::kOwnOutput);
    EXPECT_TRUE(s.ownBus[3].load());
    EXPECT_EQ(s.bus[3].load(), 0);
    EXPECT_EQ(studio().playsOn[3], "Main");
    // The choice made above stays stored while the bus is off and the part falls back to Main.
    // Once the host enables the bus, a tick is enough for the strip to say Own, with no new
    // choice.
    processor.getBus(false, KIVStudioProcessor::kFirstOwnOutputBus + 3)->enable(true);
    tick();
    EXPECT_EQ(studio().playsOn[3], "Own");

    // The output lives in two settings, the ownBus flag and the bus number. Choosing Individual
    // must clear the flag as well as set bus to 1, or the part would still ask for its own output.
    studio().chooseOutput(3, View::kIndividualOutput);
    EXPECT_FALSE(s.ownBus[3].load());
    EXPECT_EQ(s.bus[3].load(), 1);
    EXPECT_EQ(studio().playsOn[3], "3/4");
    studio().chooseOutput(3, View::kMainOutput);
    EXPECT_EQ(s.bus[3].load(), 0);
    EXPECT_EQ(studio().playsOn[3], "Main");

    // An effect send keeps a part on Main, its own output on or not.
    processor.getBus(false, KIVStudioProcessor::kFirstOwnOutputBus + 5)->enable(true);
    s.send[5] = true;
    s.select[5] = 2;
    // The effect number is stored from zero, so select 2 reads as FX 3. The send wins although
    // this part's own bus is enabled and chosen.
    studio().chooseOutput(5, View::kOwnOutput);
    EXPECT_EQ(studio().playsOn[5], "FX 3");

    // The panel's switch to Individual 3/4 shows on the strip.
    s.bus[7] = 1;
    tick();
    EXPECT_EQ(studio().strips[7].output, View::kIndividualOutput);
    EXPECT_EQ(studio().playsOn[7], "3/4");
}

TEST_F(EditorFixture, MixerMovesAreRecordedWhileAPassRuns)
{
    setPositions(2);
    playUntil(0.5);
    studio().onMixerChange(0, { 0.9f, 0.0f, false, false }); // before the pass: not recorded
    recordEvents(true);
    ASSERT_TRUE(processor.songCaptureArmed());
    ASSERT_TRUE(studio().recording);
    // Each mixer change records four events, level, pan, mute and solo, even for a value that is
    // off, so the two moves give eight.
    studio().onMixerChange(3, { 0.5f, 0.25f, true, false });
    studio().onMixerChange(10, { 0.25f, -0.5f, false, true });
    playUntil(1.5);
    tick(); // drains the ring
    recordEvents(false);
    EXPECT_FALSE(processor.songCaptureArmed());

    struct Expected
    {
        EventType type;
        int part, parameter;
        float value;
    };
    // Listed in recording order, since the loop compares by index. Knob values run on a 0..127
    // scale with pan centred on 64: level 0.5 becomes 64, level 0.25 becomes 32, pan 0.25 becomes
    // 80 and pan -0.5 becomes 32. Drum and synth parts use different parameter numbers for the
    // same two knobs.
    const Expected expected[] = {
        { EventType::Knob, 3, 37, 64.0f }, { EventType::Knob, 3, 38, 80.0f },  { EventType::Mute, 3, 0, 1.0f },
        { EventType::Solo, 3, 0, 0.0f },   { EventType::Knob, 10, 16, 32.0f }, { EventType::Knob, 10, 14, 32.0f },
        { EventType::Mute, 10, 0, 0.0f },  { EventType::Solo, 10, 0, 1.0f },
    };
    const auto& events = songs().edit.events;
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].part, expected[i].part) << i;
        EXPECT_EQ(events[i].parameter, expected[i].parameter) << i;
        EXPECT_EQ(events[i].value, expected[i].value) << i;
    }
    // Ending the pass hands the events to the processor as well; no tick runs between the two
    // checks.
    EXPECT_EQ(processor.copySongs().edit.events, events);
}

TEST_F(EditorFixture, RecordingCannotStartOnAnEmptySong)
{
    recordEvents(true);
    EXPECT_FALSE(processor.songCaptureArmed());
    // A refused start must also reset the view's own flag, or the studio would show a recording
    // that the processor never began.
    EXPECT_FALSE(studio().recording);
    EXPECT_FALSE(studio().exportEnabled);
    EXPECT_FALSE(Access::writeMidiButton(*editor).isEnabled());
    setPositions(1);
    EXPECT_TRUE(studio().exportEnabled);
    EXPECT_TRUE(Access::writeMidiButton(*editor).isEnabled());
}

TEST_F(EditorFixture, AnArmedPassKeepsItsSongAndEndsWithTheProcessors)
{
    setPositions(2);
    playUntil(0.5);
    recordEvents(true);
    ASSERT_TRUE(processor.songCaptureArmed());

    // Another caller replaces the songs while the pass runs: switching to the
    // studio and ticking keep the song the pass was armed over.
    auto bank = processor.copySongs();
    // One position against the two in the working copy, so the size tells which song the editor
    // holds.
    bank.edit.positions = { { 5, 0 } };
    bank.edit.name = "Other";
    processor.replaceSongs(bank);
    editor->showStudio(true);
    tick();
    EXPECT_EQ(songs().edit.positions.size(), 2u);

    // The pass has no place on the new arrangement: it is dropped, and the
    // working copy follows the processor instead of overwriting it.
    studio().onMixerChange(1, { 0.3f, 0.0f, true, false });
    playUntil(1.0);
    recordEvents(false);
    EXPECT_FALSE(processor.songCaptureArmed());
    EXPECT_EQ(songs().edit.name, "Other");
    // Two more intervals of the periodic check, long enough for a leftover event or the old song
    // to reach the processor if the working copy still held one.
    tick(14);
    const auto song = processor.copySongs().edit;
    EXPECT_EQ(song.name, "Other");
    EXPECT_TRUE(song.events.empty());
}

TEST_F(EditorFixture, ClosingWhileArmedDropsThePass)
{
    setPositions(2);
    playUntil(0.5);
    recordEvents(true);
    ASSERT_TRUE(processor.songCaptureArmed());
    studio().onMixerChange(1, { 0.3f, 0.0f, true, false });
    playUntil(1.0);
    close();
    EXPECT_FALSE(processor.songCaptureArmed());
    EXPECT_TRUE(processor.copySongs().edit.events.empty());
    // A new editor can record again.
    open();
    // Arming is refused on an empty song, so this also shows that the new editor took the two
    // positions from the processor.
    recordEvents(true);
    EXPECT_TRUE(processor.songCaptureArmed());
}

TEST_F(EditorFixture, ClosingEndsTheHostGesturesItOpened)
{
    studio().onMixerChange(2, { 0.2f, 0.4f, false, false });
    tick();
    const auto inGesture = [&]
    {
        int open = 0;
        // Entries can be null, so each is tested before its gesture flag is read.
        for (const auto* parameter : processor.getHostParameters())
            open += parameter != nullptr && parameter->inGesture ? 1 : 0;
        return open;
    };
    // Without an open gesture here, the zero after closing would prove nothing.
    ASSERT_GT(inGesture(), 0);
    close();
    EXPECT_EQ(inGesture(), 0);
}

// Editors come and go while another thread plays blocks, as hosts do; every
// song edit survives its editor.
TEST(EditorLifecycle, OpensAndClosesWhileTheProcessorPlays)
{
    ProcessorRig rig;
    auto& processor = rig.processor;
    // Both are set before the audio thread starts, so its first block already plays in song mode.
    processor.settings.songMode = true;
    processor.status.running = true;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (! stop.load())
            {
                buffer.clear();
                midi.clear();
                processor.processBlock(buffer, midi);
                blocks.fetch_add(1);
            }
        });

    for (int round = 0; round < 12; ++round)
    {
        auto editor = std::make_unique<MainEditor>(processor);
        auto& songs = Access::songs(*editor);
        // Each earlier round added one position, so a new editor must find as many as the round
        // number: none in round 0, three in round 3.
        ASSERT_EQ(songs.edit.positions.size(), static_cast<std::size_t>(round)) << round;
        songs.edit.positions.push_back({ static_cast<std::uint16_t>(round), 0 });
        Access::studio(*editor).onSongsChanged();
        const int seen = blocks.load();
        // Ticks until at least five more blocks are counted, so the editor's work really overlaps
        // with playback before it is closed.
        ASSERT_TRUE(waitFor(
            [&]
            {
                Access::tick(*editor);
                return blocks.load() > seen + 4;
            }));
        // Rounds 1, 4, 7 and 10 close with a pass requested. The flag is set before the callback,
        // by hand, in place of the view's record button.
        if (round % 3 == 1)
        {
            auto& view = Access::studio(*editor);
            view.recording = true;
            view.onRecordEvents(true);
        }
        editor.reset();
        EXPECT_FALSE(processor.songCaptureArmed()) << round;
    }
    stop = true;
    audio.join();
    EXPECT_EQ(processor.copySongs().edit.positions.size(), 12u);
}

TEST_F(EditorFixture, SpacePlaysAndStopsOnBothPagesAndTheTimelineSeeksTheSong)
{
    setPositions(2);
    editor->showStudio(true);
    const juce::KeyPress space(juce::KeyPress::spaceKey);
    EXPECT_TRUE(editor->keyPressed(space));
    EXPECT_TRUE(processor.status.running.load());
    EXPECT_TRUE(studio().keyPressed(space));
    EXPECT_FALSE(processor.status.running.load());

    // A click on the timeline sends the song there; the play head shows it.
    studio().onSeek(4.0);
    // The seek is a request that the processor takes up while running a block. Playback is stopped
    // here, so the play head stays on exactly 4.0, the start of the second position.
    rig.run(512);
    studio().refreshTransport();
    EXPECT_EQ(studio().transport().quarter, 4.0);
    EXPECT_EQ(processor.status.songPosition.load(), 1);
    studio().togglePlay();
    rig.run(4800);
    studio().refreshTransport();
    EXPECT_TRUE(studio().transport().playing);
    // Samples times tempo over 60 times the sample rate gives quarters. At 48 kHz, for example,
    // 4800 samples at 128 BPM move the head about 0.213 past 4.0.
    EXPECT_NEAR(studio().transport().quarter, 4.0 + 4800 * 128.0 / (60.0 * rig.sampleRate), 1e-9);

    // Played to its end, play starts it again from the top.
    studio().togglePlay();
    // Far past the end: two positions of four quarters make the song 8 long, and the head is held
    // there.
    processor.requestSongSeek(100.0);
    rig.run(512);
    studio().refreshTransport();
    EXPECT_EQ(studio().transport().quarter, 8.0);
    studio().togglePlay();
    rig.run(512);
    // Counted from 0 and not from 8, which is what shows the restart.
    EXPECT_NEAR(processor.songPlayHead().quarter, 512 * 128.0 / (60.0 * rig.sampleRate), 1e-9);

    // On the hardware page Space is the panel's play key.
    editor->showStudio(false);
    // Playback was left running above, so the test compares with the state before the key and does
    // not assume a direction.
    const bool before = processor.status.running.load();
    EXPECT_TRUE(editor->keyPressed(space));
    EXPECT_NE(processor.status.running.load(), before);
}
} // namespace
} // namespace kiv::test
