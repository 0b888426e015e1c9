#pragma once

#include "core/AudioRuntime.h"
#include "core/BlockContext.h"
#include "core/FallbackTones.h"
#include "core/HandOffQueues.h"
#include "core/MidiOutput.h"
#include "core/PanelRequestRing.h"
#include "core/PlayHead.h"
#include "core/PublishedSong.h"
#include "core/Ramps.h"
#include "core/RunScratch.h"
#include "core/Settings.h"
#include "core/SynthPartSettings.h"
#include "drum/Engine.h"
#include "dsp/AutoBpmScan.h"
#include "dsp/CountIn.h"
#include "dsp/Metronome.h"
#include "dsp/PartOutputAdapter.h"
#include "dsp/TempoScanCommand.h"
#include "midi/MasterClock.h"
#include "midi/Router.h"
#include "midi/TransportCursor.h"
#include "seq/Arpeggiator.h"
#include "seq/BlockAdapter.h"
#include "seq/Playback.h"
#include "seq/Store.h"
#include "song/LiveCapture.h"
#include "song/Playback.h"
#include "synth/Voice.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class InstrumentTestAccess;

namespace kiv::core
{
// The instrument's audio path: every engine and player, and the work of one
// audio block (its start, the per-sample steps, triggering, motion, MIDI in
// and out, song playback and the mix). It knows nothing of a plug-in format:
// a driver hands it a block context, the incoming MIDI and the channels, and
// reads the MIDI output afterwards. The plug-in, the song export and the tests
// drive this same object.
//
// Threads: `process` runs on the audio thread, `prepare` and `release` outside
// any block. The settings, status and queues below are what the message thread
// shares with the block; they are atomics and single-producer rings.
class Instrument
{
public:
    Instrument();

    // Rate of the blocks to come; stops and silences everything, keeps the settings.
    void prepare(double sampleRate);
    // Stops playing and silences the voices outside a block; notes still on at
    // MIDI out go off at the next block's start.
    void release();

    // One block: `channels` are read (input) and written (outputs) in place.
    void process(const BlockContext& context, const AudioChannels& channels, MidiInput& midi);
    // A block the host bypasses: silence on every channel; the first one also
    // silences the voices and ends their notes at MIDI out (Bypass.cpp).
    void processBypassed(const AudioChannels& channels, int samples);
    // The MIDI output of the last block, stamped with offsets in it.
    const MidiOutput& midiOutput() const { return midiOut; }
    // The last block had nothing to play and wrote silence in one go.
    bool lastBlockWasQuiet() const { return quietBlock; }

    // An export renders one part only (-1: all), and never goes on into a next song.
    void setRenderPart(int part) { renderPart = part; }
    void setStopAtSongEnd(bool on) { runtime.stopAtSongEnd = on; }

    double currentSampleRate() const { return sampleRate; }
    std::uint64_t samplesProcessed() const { return sampleClock; }

    // Synth sound edits from the panel, host, MIDI or motion (any thread).
    void setSynthParameter(int part, int parameter, int value);
    // One event for the armed song pass, stamped with the current song time
    // (any thread; never blocks or allocates).
    void captureSongEvent(song::EventType type, int part, int parameter, float value);
    // Asks the message thread to fold what the audio thread recorded (an
    // atomic store only, so safe on the audio thread).
    void requestAsyncUpdate() { asyncUpdateRequested.store(true); }
    // Takes the request (the message thread's poll).
    bool takeAsyncUpdateRequest() { return asyncUpdateRequested.exchange(false); }

    // --- shared with the message thread ---
    Settings settings;
    Status status;
    SynthPartSettings synthParts;
    NoteRecordRing noteRecords;
    MotionRecordRing motionRecords;
    LiveNoteRing liveNotes;
    KnobMoveRing knobMoves;
    PendingSlots pending;
    PanelRequestRing panelRequests;
    std::atomic<bool> resetRequest { false };
    dsp::TempoScanCommandRing tempoScanCommands;
    // Song time in quarters: the start of the player's position plus its beat in it.
    std::atomic<double> songBeat { 0.0 };
    song::SongCapture songCapture;
    // The play head of the last block (the studio page reads it).
    PlayHeadSlot playHead;
    // A song time in quarters the song should go to (NaN: none); taken at the
    // start of the next block in song mode, without a host transport.
    std::atomic<double> songSeekRequest { std::numeric_limits<double>::quiet_NaN() };

private:
    friend class ::InstrumentTestAccess;

    // --- the audio block (BlockPipeline.cpp, BlockStart.cpp, SampleSteps.cpp) ---
    struct Block;
    void beginBlock(Block& block);
    void renderSample(Block& block, int n);
    // The sample's sound: part frames, mix, output stage and the guard.
    void renderFrame(Block& block, int n, float x, float inputGain);
    // After a full sample: how many of the next samples (at most `limit`)
    // have nothing but sound to render, and their rendering (QuietRun.cpp).
    int quietRunLength(const Block& block, int n, int limit) const;
    int renderQuietRun(Block& block, int n, int limit);
    // The sound of `count` (at most RunScratch::kFrames) samples of a run (RunSound.cpp).
    void renderRunSound(Block& block, int n, int count);
    bool blockIsQuiet(const Block& block) const;
    void renderQuietBlock(Block& block);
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
    void handleMidiEvent(Block& block, const midi::Event& event);
    static void onMidiEvent(void* context, const midi::Event& event);
    static void onMidiEventOutsideBlock(void* context, const midi::Event& event);
    static bool writeClockMessage(void* context, const std::uint8_t* bytes, int length, int offset);
    void runMasterClock(Block& block, int n);
    void runMetronome(Block& block);
    void runPatternSequencer(Block& block, int n);
    void advanceRamps();
    void advanceRecordedKnobRamps();
    // Adds the sounding stand-in tones to their parts' frames; returns those parts as bits.
    std::uint16_t renderFallbackTones(std::array<dsp::Stereo, kParts>& frames);
    // ownFinite: the frames of the parts on their own outputs are all finite.
    void guardOutput(Block& block, dsp::OutputFrame& out, int n, bool ownFinite = true);
    double sampleTempo(const Block& block) const;
    int beatsPerBarOfCurrentPattern(const Block& block) const;
    void releaseSynthPart(int part, int offset);
    // Silences the drum engine and synth voices and releases their notes at MIDI out.
    void resetVoices(int offset);
    // Silences the voices only, outside a block; their MIDI notes are released
    // at the next block's start.
    void silenceVoices();
    void adoptPatternTempo(const Block& block);
    static void collectSequencerEvent(void* context, const seq::Event& event);

    // --- song mode in the block (SongMode.cpp, SongPlayerSteps.cpp) ---
    void takeSongSnapshot(Block& block);
    void bindSongEntry(Block& block);
    void handleSongEnd(Block& block);
    void finishSong(Block& block);
    void startSongPlayer(Block& block, int position);
    void stopSongPlayer();
    void holdSongPlayer(bool hold);
    void runSongPlayer(Block& block, int n);
    // Song time from where the song player is.
    void updateSongBeat(const Block& block);
    void applySongOutputState(const song::Playback::Output& output);
    void playSongPatternEvent(Block& block, const seq::Event& event, int n, bool drumAccent, bool synthAccent);
    void playSongEvent(Block& block, const song::Playback::Output& output, int n, bool drumAccent, bool synthAccent);
    void applySongKey(const song::Event& event);
    void seekSongToQuarter(Block& block, double quarter);
    void takeSongSeekRequest(Block& block);
    void publishPlayHead(const Block& block);
    void captureMidiForSong(const midi::Event& event);
    static void collectSongOutput(void* context, const song::Playback::Output& output);

    // --- recording capture (PatternCapture.cpp) ---
    void capturePatternNote(int part, int note, bool isOff, int pattern, double position, std::uint64_t sampleTime,
                            double tempo, const seq::Store* playing);
    void queueNoteRecord(const NoteRecord& record);
    void resetHeldPatternNotes();

    // --- playing parts (Triggering.cpp, UnheardParts.cpp) ---
    bool isAudible(int part) const;
    // The parts heard now, as bits: unmuted ones, or the soloed ones while any is.
    std::uint16_t heardParts() const;
    // Synth parts no longer heard since the last call release their notes at `offset`.
    void releaseNotesOfUnheardParts(int offset);
    void trigger(int part, int note, const drum::Bank* drumBank, bool legato, bool accent);
    void dispatchPatternEvent(const seq::Event& event, int offset, const drum::Bank* drumBank, bool drumAccent,
                              bool synthAccent);
    void updateSynthVoice(int part);
    void refreshSynthVoice(int part, const synth::PcmBank* pcmBank);
    int resolveTriggerNote(int part, int note) const;

    // --- motion and knob replay (Motion.cpp) ---
    void applyMotion(const seq::Event& event);
    void applyMotionValue(int target, int parameter, int value);
    void beginRecordedKnob(const song::Playback::Output& played, bool followsExternalClock);
    void applyRecordedKnob(int part, int code, float value);
    void applyMidiParameter(int part, int parameter, int value);

    // --- MIDI output (MidiOutput.cpp) ---
    void emitMidiTrigger(int part, int note, int offset);
    void emitMidiAllNotesOff(int offset);
    int midiChannelOf(int part) const;
    // A note-off for a part's note when notes go out and the part has a channel.
    void sendNoteOff(int part, int note, int offset);

    std::atomic<bool> asyncUpdateRequested { false };

    // Engines and players, touched only by the audio thread once constructed.
    seq::Playback playback;
    seq::BlockAdapter blockAdapter;
    seq::Arpeggiator arpeggiator;
    drum::Engine drumEngine;
    std::array<synth::Voice, kSynthParts> synthVoices;
    dsp::PartOutputAdapter output;
    dsp::Metronome metronome;
    dsp::CountIn countIn;
    dsp::AutoBpmScan tempoScanner;
    FallbackTones fallbackTones;
    Ramps ramps;
    song::Playback songPlayer;
    // What the song player emitted during one sample; sized once at construction.
    static constexpr int kSongOutputs = 20129;
    std::vector<song::Playback::Output> songOutputs;
    int songOutputCount = 0;
    bool songOutputOverflow = false;
    AudioRuntime runtime;
    MidiOutput midiOut;
    midi::Router router;
    midi::MasterClock masterClock;
    midi::TransportCursor transportCursor;
    int clockOffset = 0; // sample of the master clock's current render
    const synth::PcmBank* blockPcmBank = nullptr; // the PCM bank of the running block
    std::array<std::array<HeldNote, 128>, kParts> heldNotes {};
    std::array<int, kParts> lastHeldNote {};
    std::unique_ptr<RunScratch> runScratch = std::make_unique<RunScratch>();

    double sampleRate = 44100.0;
    std::uint64_t sampleClock = 0;
    int renderPart = -1;
    bool quietBlock = false;
    bool bypassed = false; // the last block was bypassed
    // Off only in tests, which compare quiet runs with sample-by-sample rendering.
    bool quietRuns = true;
    // Samples rendered in runs so far, for the tests that keep runs happening.
    std::uint64_t samplesInRuns = 0;
};
} // namespace kiv::core
