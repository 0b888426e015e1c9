#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/Instrument.h"
#include "core/Published.h"
#include "core/PublishedSong.h"
#include "plugin/HostParameters.h"
#include "plugin/HostPlayHead.h"
#include "plugin/PanelPatternView.h"
#include "plugin/SampleWorkers.h"
#include "seq/CloneStore.h"
#include "seq/Store.h"
#include "song/Bank.h"
#include "song/Render.h"

namespace kiv::state
{
struct RestoredState;
}

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// The one object a host creates: the JUCE adapter around the instrument's
// audio path (kiv::core::Instrument, in core/), which it feeds with the host's
// buffers, MIDI and play head, plus everything on the message thread: the
// master pattern store and song bank with their editing and publication
// (Editing.cpp, EditHandOff.cpp, SongEditing.cpp), recording requests
// (Recording.cpp, PanelRequests.cpp), state save and restore, sample folders,
// export and the host parameters.
namespace kiv::plugin
{
struct ExportCapture;
}

class KIVStudioProcessor : public juce::AudioProcessor
{
    // The audio path; first, so the references below bind to a constructed object.
    kiv::core::Instrument instrument;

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
    // Output buses: 0 "Main L/R", 1 "Individual 3/4", then one per part from
    // this index, named as the panel names the parts (none in LV2).
    static constexpr int kFirstOwnOutputBus = 2;
    // Whether the host has part's own output on (message thread).
    bool ownOutputEnabled(int part) const;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    // The stand-alone program has no audio device running (none chosen, or
    // it stopped): nothing would be heard, so the panel does not start.
    bool audioOutputMissing() const { return wrapperType == wrapperType_Standalone && ! audioPrepared.load(); }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // Silence while the host bypasses the instrument, notes still on ended (BypassedBlock.cpp).
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Folds what the audio thread recorded into the master copies and reloads
    // changed sample folders; the processor's timer runs it when asked.
    void handleAsyncUpdate();

    // Settings and status, read by the panel and the host parameters.
    kiv::core::Settings& settings = instrument.settings;
    kiv::core::Status& status = instrument.status;
    kiv::core::SynthPartSettings& synthParts = instrument.synthParts;
    // The editor's zoom in percent, kept with the project; 0 until one is chosen.
    std::atomic<int> editorZoom { 0 };
    // Between prepareToPlay and releaseResources: the host or a device runs blocks.
    std::atomic<bool> audioPrepared { false };

    // Step-on flags of the current pattern, for the panel.
    std::array<std::array<std::atomic<bool>, kiv::core::kGridSteps>, kiv::core::kParts> stepGrid;

    // Panel requests taken by the next block. Plays and releases queue in
    // order (message thread only); a full queue drops the request and counts it.
    bool requestPanelTrigger(int part, int note);
    bool requestPanelRelease(int part);
    int panelRequestsDropped() const { return panelRequestDrops.load(); }
    std::atomic<bool>& resetRequest = instrument.resetRequest;
    kiv::dsp::TempoScanCommandRing& tempoScanCommands = instrument.tempoScanCommands;

    double currentSampleRate() const { return instrument.currentSampleRate(); }
    std::uint64_t samplesProcessed() const { return instrument.samplesProcessed(); }

    // Sample folders (message thread).
    void loadDrumFolder(const juce::String& path);
    void loadSynthPcmFolder(const juce::String& path);
    int drumLoadedCount() const { return workers.drumLoadedCount.load(); }
    int pcmLoadedCount() const { return workers.pcmLoadedCount.load(); }
    std::uint64_t drumBankPublications() const { return workers.drumPublications.load(); }
    std::uint64_t pcmBankPublications() const { return workers.pcmPublications.load(); }
    // A folder the musician chose: as above, but when it gives nothing usable
    // the folder of the bank that keeps playing stays the one the project saves.
    void chooseDrumFolder(const juce::String& path);
    void chooseSynthPcmFolder(const juce::String& path);
    // What the last finished load did, in words (any thread).
    kiv::plugin::SampleLoadReport drumLoadReport() const { return workers.drumReport(); }
    kiv::plugin::SampleLoadReport pcmLoadReport() const { return workers.pcmReport(); }
    // Names of the playing kit's slots and PCM waves; empty where none is given (any thread).
    juce::String drumSlotName(int slot) const;
    juce::String pcmWaveName(int wave) const;
    // Where Import kit writes new kits: a folder under the user's data folder.
    static juce::File importedKitsFolder();
    // What an editor tells the musician about finished loads: every load that
    // kept the old bank, and every chosen folder that did not load whole.
    struct LoadNotice
    {
        std::uint64_t sequence = 0;
        juce::String title;
        juce::String message;
        bool ok = false;
    };
    // Notices after `seen`, oldest first; 0 for all kept (message thread).
    std::vector<LoadNotice> loadNoticesAfter(std::uint64_t seen) const;
    std::uint64_t lastLoadNotice() const { return noticeSequence; }
    // Takes the workers' latest reports (the update timer, and an editor's timer).
    void followLoadReports();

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
    void setSynthParameter(int part, int parameter, int value) { instrument.setSynthParameter(part, parameter, value); }

    // Lets a processor used for export play only one part (-1: all).
    void setRenderPart(int part) { instrument.setRenderPart(part); }
    // An export's processor never continues into a next song. Set before the
    // first block.
    void setStopAtSongEnd(bool on) { instrument.setStopAtSongEnd(on); }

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
    double currentSongBeat() const { return instrument.songBeat.load(); }
    // The song's play head as the last audio block left it (any thread).
    kiv::core::PlayHeadState songPlayHead() const { return instrument.playHead.read(); }
    // Sends the song to a song time in quarters at the next block; a time at
    // or past the end leaves it ended there. Ignored outside song mode and
    // while a host transport drives the instrument (any thread).
    void requestSongSeek(double quarter) { instrument.songSeekRequest.store(quarter); }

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
    void captureSongEvent(kiv::song::EventType type, int part, int parameter, float value)
    {
        instrument.captureSongEvent(type, part, parameter, value);
    }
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
    bool songCaptureArmed() const { return instrument.songCapture.isArmed(); }
    // Captures lost in the current pass (ring full, or refused by the pass).
    std::uint64_t songCaptureDropped() const { return instrument.songCapture.droppedCount(); }

    // The update that the audio thread asks for; runs on the message thread.
    void requestAsyncUpdate() { instrument.requestAsyncUpdate(); }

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
    // Replaces the host's MIDI buffer with the instrument's output of the block.
    void writeMidiOutput(juce::MidiBuffer& midi, int samples) const;
    // Where each output pair lies in the host's buffer for the current layout.
    void mapOutputPairs(kiv::core::AudioChannels& channels) const;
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

    // Master pattern store; edited on the message thread under storeMutex.
    mutable std::mutex storeMutex;
    std::unique_ptr<kiv::seq::Store> store;
    std::array<std::uint16_t, kiv::seq::kPatterns> patternMutes {};
    kiv::core::Published<kiv::seq::Store> publishedStore;

    // Songs and the folder paths, under the song lock. The revision moves
    // whenever the master bank changes (restore, tempo edits), so an editor's
    // working copy knows when to refresh.
    juce::CriticalSection songLock;
    kiv::song::Bank songBank;
    std::uint64_t songBankRevision = 0;
    kiv::core::Published<kiv::core::PublishedSong> publishedSongs;
    std::uint64_t songEntryNumbers = 0; // numbers handed to published song entries
    juce::String folder;
    juce::String synthPcmFolder;
    juce::String lastRequestedDrumFolder;
    juce::String lastRequestedPcmFolder;
    juce::String chosenDrumFolder; // under the song lock
    juce::String chosenPcmFolder;
    std::uint64_t seenDrumReport = 0; // message thread
    std::uint64_t seenPcmReport = 0;
    std::vector<LoadNotice> loadNotices; // the last few (message thread)
    std::uint64_t noticeSequence = 0;

    std::atomic<int> panelRequestDrops { 0 };
    // Blocks running now: a retired copy is freed only when none runs.
    std::atomic<int> activeBlocks { 0 };

    std::vector<KIVHostParameter*> hostParameters;

    // The host's transport as the blocks read it (audio thread).
    kiv::plugin::HostPlayHead hostPlayHead;

    // Sample-loading threads; declared last so they stop before anything they use goes.
    kiv::plugin::SampleWorkers workers { activeBlocks };

    // Polls the audio thread's update request on the message thread (the audio
    // thread itself never posts a message: that would lock and allocate).
    // A host may destroy the processor on its own thread while the message
    // thread is inside the callback: the destructor takes `running` to wait
    // for that pass and marks the poller stopped before the members go.
    struct UpdatePoller : juce::Timer
    {
        explicit UpdatePoller(KIVStudioProcessor& p) : owner(p) { }
        void timerCallback() override;
        void stopForGood();
        KIVStudioProcessor& owner;
        std::mutex running;
        bool stopped = false;
    };
    UpdatePoller updatePoller { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KIVStudioProcessor)
};
