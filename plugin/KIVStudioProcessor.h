#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "drum/Engine.h"
#include "dsp/AutoBpmScan.h"
#include "dsp/CountIn.h"
#include "dsp/Metronome.h"
#include "dsp/PartOutputAdapter.h"
#include "dsp/TempoScanCommand.h"
#include "midi/MasterClock.h"
#include "midi/Router.h"
#include "midi/TransportCursor.h"
#include "plugin/AudioRuntime.h"
#include "plugin/FallbackTones.h"
#include "plugin/HandOffQueues.h"
#include "plugin/HostParameters.h"
#include "plugin/MidiOutput.h"
#include "plugin/PanelPatternView.h"
#include "plugin/PanelRequestRing.h"
#include "plugin/ProcessorSettings.h"
#include "plugin/Published.h"
#include "plugin/PublishedSong.h"
#include "plugin/Ramps.h"
#include "plugin/SampleWorkers.h"
#include "plugin/SynthPartSettings.h"
#include "seq/Arpeggiator.h"
#include "seq/BlockAdapter.h"
#include "seq/CloneStore.h"
#include "seq/Playback.h"
#include "seq/Store.h"
#include "song/Bank.h"
#include "song/LiveCapture.h"
#include "song/Playback.h"
#include "song/Render.h"
#include "synth/Voice.h"

namespace kiv::state
{
struct RestoredState;
}

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// The one object a host creates: owns every engine, setting and piece of
// musical state of the instrument. Its work is split by concern over several
// files: lifecycle (ProcessorLifecycle.cpp), the audio block (BlockPipeline.cpp,
// BlockStart.cpp, SampleSteps.cpp), playing parts (Triggering.cpp), motion and
// knob replay (Motion.cpp), MIDI output (MidiOutput.cpp), the hand-off between
// threads (EditHandOff.cpp), editing (Editing.cpp), song mode in the block
// (SongMode.cpp, SongPlayerSteps.cpp) and the songs' message-thread operations
// (SongEditing.cpp).
namespace kiv::plugin
{
struct ExportCapture;
}

class KIVStudioProcessor : public juce::AudioProcessor
{
public:
    // An offline processor (one file of an export) starts no sample workers and
    // no update timer: it is driven by one thread, and a state restore never
    // reloads its folders; it plays the banks it is given.
    enum class Role
    {
        Live,
        Offline
    };
    explicit KIVStudioProcessor(Role role = Role::Live);
    ~KIVStudioProcessor() override;

    // Identity and abilities reported to the host.
    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override { }
    const juce::String getProgramName(int) override { return "Pattern 01"; }
    void changeProgramName(int, const juce::String&) override { }
    double getTailLengthSeconds() const override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Folds what the audio thread recorded into the master copies and reloads
    // changed sample folders; the processor's timer runs it when asked.
    void handleAsyncUpdate();

    // Settings and status, read by the panel and the host parameters.
    kiv::plugin::Settings settings;
    kiv::plugin::Status status;
    kiv::plugin::SynthPartSettings synthParts;

    // Step-on flags of the current pattern, for the panel.
    std::array<std::array<std::atomic<bool>, kiv::plugin::kGridSteps>, kiv::plugin::kParts> stepGrid;

    // Panel requests taken by the next block. Plays and releases queue in
    // order (message thread only); a full queue drops the request and counts it.
    bool requestPanelTrigger(int part, int note);
    bool requestPanelRelease(int part);
    int panelRequestsDropped() const { return panelRequestDrops.load(); }
    std::atomic<bool> resetRequest { false };
    kiv::dsp::TempoScanCommandRing tempoScanCommands;

    double currentSampleRate() const { return sampleRate; }
    std::uint64_t samplesProcessed() const { return sampleClock; }

    // Sample folders (message thread).
    void loadDrumFolder(const juce::String& path);
    void loadSynthPcmFolder(const juce::String& path);
    int drumLoadedCount() const { return workers.drumLoadedCount.load(); }
    int pcmLoadedCount() const { return workers.pcmLoadedCount.load(); }
    std::uint64_t drumBankPublications() const { return workers.drumPublications.load(); }
    std::uint64_t pcmBankPublications() const { return workers.pcmPublications.load(); }

    // A copy of the master pattern store, taken under the store lock.
    std::unique_ptr<kiv::seq::Store> copyPatternStore() const;

    // Editing (message thread): each takes the store lock and publishes when
    // something changed. Steps are storage steps 0..127.
    bool selectPattern(int pattern);
    bool selectPatternSet(int set, int slot);
    bool assignPatternSet(int set, int slot, int pattern);
    bool writePattern();
    bool setStepNote(int part, int step, int note);
    bool setStepGate(int part, int step, int gate);
    void toggleStep(int part, int step);
    kiv::seq::Step stepCell(int part, int step) const;
    int stepEnabled(int part, int step) const;
    int patternMotionValue(int target, int parameter, int step) const;
    bool setPatternMotion(int target, int parameter, int mode, int step, int value);
    bool setArpScale(int scale);
    int arpScale() const;
    int arpCenterNote(int part) const;
    void setPatternLength(int steps);
    bool setPatternTempo(int tempo);
    void toggleDrumRoll(int part);
    bool drumRollEnabled(int part) const;
    int currentRollType() const;
    void cycleRollType();
    void setPartMuted(int part, bool on);
    void setPartSoloed(int part, bool on);

    // Recording, on the message thread: the live-note and knob queues have the
    // message thread as their one producer.
    bool queueLivePatternNote(int part, int note);
    void recordUiKnob(int part, int parameter, float value);
    void recordUiAction(int part, int parameter, float value);
    void recordUiKeyboard(int part, int note);
    void recordUiTempo(float tempo);
    bool recordStepEntry(int part, int step, int note);
    bool recordStepRestOrTie(int part, int step, bool tie);
    // A live note's release for the recording (a note of -1: the part's last held note).
    bool queueLivePatternRelease(int part);

    // The panel's one read of the current pattern per paint (PanelRequests.cpp).
    kiv::plugin::PanelPatternView panelPatternView(const kiv::plugin::PanelPatternQuery& query) const;

    // Synth sound edits from the panel, host, MIDI or motion.
    void setSynthParameter(int part, int parameter, int value);

    // Lets a processor used for export play only one part (-1: all).
    void setRenderPart(int part) { renderPart = part; }
    // An export's processor never continues into a next song. Set before the
    // first block.
    void setStopAtSongEnd(bool on) { runtime.stopAtSongEnd = on; }

    // Plays the given banks (an export shares the banks it loaded). Message
    // thread, or the one thread of an offline processor.
    void adoptSampleBanks(std::shared_ptr<const kiv::drum::Bank> drum, std::shared_ptr<const kiv::synth::PcmBank> pcm);

    // --- song export (SongExport.cpp) ---
    // Everything an export needs from the live instrument: the state document,
    // the edit song with its timeline, the folder paths and the effect settings.
    // Message thread (saving the state drains the recording rings).
    kiv::plugin::ExportCapture captureExport();
    // Captures and renders the edit song to "mix.wav" (and the fourteen stems)
    // in `folder`; tail 0 asks for the automatic tail. Message thread.
    kiv::song::RenderResult renderSongToDirectory(const juce::File& folder, bool stems, int tailSeconds);

    // --- songs (message thread; SongEditing.cpp) ---
    // The master bank (64 songs, the edit song, the selection and the dirty
    // flag) is changed only under the song lock. Its revision moves with every
    // change made here or by the processor itself (tempo edits from the audio
    // thread, a restore), so an editor's working copy can tell when to refresh.
    kiv::song::Bank copySongs() const;
    kiv::song::Bank copySongs(std::uint64_t& revision) const;
    std::uint64_t songsRevision() const;
    // Replaces the master bank and publishes it: the editor's edits, or a
    // state restore. The new snapshot is built first, so when that fails
    // (std::bad_alloc) nothing has changed. Returns the new revision.
    std::uint64_t replaceSongs(kiv::song::Bank bank);
    // Positions of the edit song.
    int currentSongPositionCount() const;
    // The pattern catalogue songs are laid out with: each pattern's steps,
    // length and tempo and its part-mute mask, taken under the store lock.
    kiv::song::Catalogue songCatalogue() const;
    // Song time in quarters where the song player is (any thread).
    double currentSongBeat() const { return songBeat.load(); }

    // --- song event capture: one recorded pass over a playing song ---
    // An editor arms a pass, drains it on its timer and finishes it; events
    // reach it from wherever they happen (audio thread included) through a
    // lock-free ring, each stamped with the current song time.
    // Arms a pass over `song` (the song being edited) from the current song
    // time; refused when a pass is armed already, the song has no positions or
    // the song time lies outside it. Message thread.
    bool armSongCapture(const kiv::song::Song& song);
    // The same over the master bank's edit song.
    bool armSongCapture();
    // One event for the armed pass, stamped with the current song time; does
    // nothing while no pass is armed or for a part outside -1..15 or a value
    // that is not finite. Any thread; never blocks or allocates.
    void captureSongEvent(kiv::song::EventType type, int part, int parameter, float value);
    // Hands what the ring holds to the pass (the editor's timer), so a long
    // pass never fills the ring. Message thread.
    void drainSongCapture();
    // Ends the pass at the current song time and merges it into `song`; true
    // when the song changed (the caller then publishes it, e.g. replaceSongs).
    // A pass that lost anything changes nothing. Always disarms. Message thread.
    bool finishSongCapture(kiv::song::Song& song);
    // The same into the master bank's edit song, which is then marked dirty
    // and published.
    bool finishSongCapture();
    // Ends the pass and drops it (the editor closing). Message thread.
    void abandonSongCapture();
    bool songCaptureArmed() const { return songCapture.isArmed(); }
    // Captures lost in the current pass (ring full, or refused by the pass).
    std::uint64_t songCaptureDropped() const { return songCapture.droppedCount(); }

    // The update that the audio thread asks for; runs on the message thread.
    void requestAsyncUpdate();

    // The 287 host parameters in registration order (owned by the base class).
    const std::vector<KIVHostParameter*>& getHostParameters() const { return hostParameters; }
    // Tells the host about values the panel changed (the editor's timer calls it).
    void notifyHostParametersFromUi() { ::notifyHostParametersFromUi(hostParameters); }
    // Delivers the last panel changes and ends their gestures (the editor closing).
    void finishHostParameterGestures()
    {
        ::notifyHostParametersFromUi(hostParameters);
        ::endHostParameterGestures(hostParameters);
    }

private:
    friend class KIVStudioProcessorTestAccess;

    static BusesProperties declaredBuses();
    void seedDefaultGroove();
    void clearStepGrid();

    // --- state save and restore (StateSaveRestore.cpp) ---
    void applyRestoredState(kiv::state::RestoredState& restored, std::shared_ptr<const kiv::seq::Store> publishedCopy);

    // --- hand-off between threads (EditHandOff.cpp) ---
    void publishPatternStoreLocked();
    void publishSongLocked();
    void publishStore();
    void publishSongs();
    void syncGridLocked();
    void applyPendingPatternRecords();
    void applyPendingTempoEdits();
    void applyPendingPatternSelection();
    void applyPendingMidiRoll();
    bool hasPendingMidiRoll() const;
    int copyCurrentPatternNumber() const;
    template <typename Edit>
    bool editCurrentPattern(Edit&& edit);
    void freeRetiredCopies();

    // --- the audio block (BlockPipeline.cpp, BlockStart.cpp, SampleSteps.cpp) ---
    struct Block;
    void beginBlock(Block& block, juce::AudioBuffer<float>& buffer);
    void renderSample(Block& block, juce::AudioBuffer<float>& buffer, int n);
    bool blockIsQuiet(const Block& block, const juce::AudioBuffer<float>& buffer) const;
    void renderQuietBlock(Block& block, juce::AudioBuffer<float>& buffer);
    void endBlock(Block& block, int samples);
    void readHostTransport(Block& block);
    void startRecordingRequest(Block& block);
    void chooseDriver(Block& block);
    void applyRunStateChange(Block& block);
    void prepareHostSyncedBlock(Block& block, int samples);
    void takeTempoScanCommands(Block& block);
    void takePanelTrigger(Block& block, int n);
    void takePanelRelease(int n);
    void releasePanelPart(int part, int n);
    void takeLiveCapture(Block& block, int n);
    void takeKnobCapture(Block& block);
    double capturePosition(const Block& block, int n, bool wrapLoop) const;
    void routeMidiInput(Block& block, int n);
    void advanceMidiRouter(int samples);
    void handleMidiEvent(Block& block, const kiv::midi::Event& event);
    static void onMidiEvent(void* context, const kiv::midi::Event& event);
    static void onMidiEventOutsideBlock(void* context, const kiv::midi::Event& event);
    static bool writeClockMessage(void* context, const std::uint8_t* bytes, int length, int offset);
    void runMasterClock(Block& block, int n);
    void runMetronome(Block& block);
    void runPatternSequencer(Block& block, int n);
    void advanceRamps();
    void advanceRecordedKnobRamps();
    // Adds the sounding stand-in tones to their parts' frames; returns those parts as bits.
    std::uint16_t renderFallbackTones(std::array<kiv::dsp::Stereo, kiv::plugin::kParts>& frames);
    void guardOutput(Block& block, kiv::dsp::OutputFrame& out, int n);
    double sampleTempo(const Block& block) const;
    int beatsPerBarOfCurrentPattern(const Block& block) const;
    void releaseSynthPart(int part, int offset);
    // Silences the drum engine and synth voices and releases their notes at MIDI out.
    void resetVoices(int offset);
    // Silences the voices only, outside a block; their MIDI notes are released
    // at the next block's start.
    void silenceVoices();
    void adoptPatternTempo(const Block& block);
    static void collectSequencerEvent(void* context, const kiv::seq::Event& event);

    // --- song mode in the block (SongMode.cpp, SongPlayerSteps.cpp) ---
    void takeSongSnapshot(Block& block);
    void bindSongEntry(Block& block);
    void handleSongEnd(Block& block);
    void finishSong(Block& block);
    void startSongPlayer(Block& block, int position);
    void stopSongPlayer();
    void holdSongPlayer(bool hold);
    void runSongPlayer(Block& block, int n);
    void applySongOutputState(const kiv::song::Playback::Output& output);
    void playSongPatternEvent(Block& block, const kiv::seq::Event& event, int n, bool drumAccent, bool synthAccent);
    void playSongEvent(Block& block, const kiv::song::Playback::Output& output, int n, bool drumAccent,
                       bool synthAccent);
    void applySongKey(const kiv::song::Event& event);
    void seekSongToQuarter(Block& block, double quarter);
    void captureMidiForSong(const kiv::midi::Event& event);
    static void collectSongOutput(void* context, const kiv::song::Playback::Output& output);

    // --- recording (Recording.cpp) ---
    void capturePatternNote(int part, int note, bool isOff, int pattern, double position, std::uint64_t sampleTime,
                            double tempo, const kiv::seq::Store* playing);
    void queueNoteRecord(const kiv::plugin::NoteRecord& record);
    void resetHeldPatternNotes();

    // --- playing parts (Triggering.cpp) ---
    bool isAudible(int part) const;
    void trigger(int part, int note, const kiv::drum::Bank* drumBank, bool legato, bool accent);
    void dispatchPatternEvent(const kiv::seq::Event& event, int offset, const kiv::drum::Bank* drumBank,
                              bool drumAccent, bool synthAccent);
    void updateSynthVoice(int part);
    void refreshSynthVoice(int part, const kiv::synth::PcmBank* pcmBank);
    int resolveTriggerNote(int part, int note) const;

    // --- motion and knob replay (Motion.cpp) ---
    void applyMotion(const kiv::seq::Event& event);
    void applyMotionValue(int target, int parameter, int value);
    void beginRecordedKnob(const kiv::song::Playback::Output& played, bool followsExternalClock);
    void applyRecordedKnob(int part, int code, float value);
    void applyMidiParameter(int part, int parameter, int value);

    // --- MIDI output (MidiOutput.cpp) ---
    void emitMidiTrigger(int part, int note, int offset);
    void emitMidiAllNotesOff(int offset);
    int midiChannelOf(int part) const;
    // A note-off for a part's note when notes go out and the part has a channel.
    void sendNoteOff(int part, int note, int offset);

    // Master pattern store; edited on the message thread under storeMutex.
    mutable std::mutex storeMutex;
    std::unique_ptr<kiv::seq::Store> store;
    std::array<std::uint16_t, kiv::seq::kPatterns> patternMutes {};
    kiv::plugin::Published<kiv::seq::Store> publishedStore;

    // Songs and the folder paths, under the song lock. The revision moves
    // whenever the master bank changes (restore, tempo edits), so an editor's
    // working copy knows when to refresh.
    juce::CriticalSection songLock;
    kiv::song::Bank songBank;
    std::uint64_t songBankRevision = 0;
    kiv::plugin::Published<kiv::plugin::PublishedSong> publishedSongs;
    std::uint64_t songEntryNumbers = 0; // numbers handed to published song entries
    juce::String folder;
    juce::String synthPcmFolder;
    juce::String lastRequestedDrumFolder;
    juce::String lastRequestedPcmFolder;
    std::atomic<bool> forceFolderReload { false };

    // Queues between the audio thread and the message thread.
    kiv::plugin::NoteRecordRing noteRecords;
    kiv::plugin::MotionRecordRing motionRecords;
    kiv::plugin::LiveNoteRing liveNotes;
    kiv::plugin::KnobMoveRing knobMoves;
    kiv::plugin::PendingSlots pending;
    kiv::plugin::PanelRequestRing panelRequests;
    std::atomic<int> panelRequestDrops { 0 };
    std::atomic<bool> asyncUpdateRequested { false };

    // Engines and players, touched only by the audio thread once constructed.
    kiv::seq::Playback playback;
    kiv::seq::BlockAdapter blockAdapter;
    kiv::seq::Arpeggiator arpeggiator;
    kiv::drum::Engine drumEngine;
    std::array<kiv::synth::Voice, kiv::plugin::kSynthParts> synthVoices;
    kiv::dsp::PartOutputAdapter output;
    kiv::dsp::Metronome metronome;
    kiv::dsp::CountIn countIn;
    kiv::dsp::AutoBpmScan tempoScanner;
    kiv::plugin::FallbackTones fallbackTones;
    kiv::plugin::Ramps ramps;
    kiv::song::Playback songPlayer;
    // What the song player emitted during one sample; sized once at construction.
    static constexpr int kSongOutputs = 20129;
    std::vector<kiv::song::Playback::Output> songOutputs;
    int songOutputCount = 0;
    bool songOutputOverflow = false;
    // Song time in quarters: the start of the player's position plus its beat in it.
    std::atomic<double> songBeat { 0.0 };
    kiv::song::SongCapture songCapture;
    kiv::plugin::AudioRuntime runtime;
    kiv::plugin::MidiOutput midiOut;
    kiv::midi::Router router;
    kiv::midi::MasterClock masterClock;
    kiv::midi::TransportCursor transportCursor;
    int clockOffset = 0; // sample of the master clock's current render
    const kiv::synth::PcmBank* blockPcmBank = nullptr; // the PCM bank of the running block
    std::array<std::array<kiv::plugin::HeldNote, 128>, kiv::plugin::kParts> heldNotes {};
    std::array<int, kiv::plugin::kParts> lastHeldNote {};

    double sampleRate = 44100.0;
    std::uint64_t sampleClock = 0;
    int renderPart = -1;
    std::atomic<int> activeBlocks { 0 };
    std::vector<KIVHostParameter*> hostParameters;

    // Sample-loading threads; declared last so they stop before anything they use goes.
    kiv::plugin::SampleWorkers workers { activeBlocks };

    // Polls the audio thread's update request on the message thread (the audio
    // thread itself never posts a message: that would lock and allocate).
    struct UpdatePoller : juce::Timer
    {
        explicit UpdatePoller(KIVStudioProcessor& p) : owner(p) { }
        void timerCallback() override;
        KIVStudioProcessor& owner;
    };
    UpdatePoller updatePoller { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KIVStudioProcessor)
};
