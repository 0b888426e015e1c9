// Incoming MIDI at its exact sample: the router decodes each message and the
// handler here plays, records, changes parameters and follows the transport.
#include "core/Block.h"

#include "midi/Normalization.h"

#include <algorithm>

namespace kiv::core
{

// Hands the router every queued message due by sample n, in queue order, with onMidiEvent as the
// callback for what it decodes. The loop ends at the first message still ahead, so messages land
// on time only if the queue is sorted by offset.
void Instrument::routeMidiInput(Block& block, int n)
{
    MidiMessageView message;
    while (block.midi->peek(message))
    {
        // Messages stamped at or past the block's end are handled at its last
        // sample rather than lost (a lost note-off would leave a note hanging).
        if (message.offset > n && n < block.lastSample)
            break;
        // The router works on the bytes the view refers to, so the message is popped only once it
        // has been processed.
        router.process(message.data, message.size, n, &Instrument::onMidiEvent, &block);
        block.midi->pop();
    }
}

void Instrument::advanceMidiRouter(int samples)
{
    router.advance(samples, sampleRate, &Instrument::onMidiEventOutsideBlock, this);
}

void Instrument::onMidiEventOutsideBlock(void* context, const kiv::midi::Event& event)
{
    // Only clock loss arrives here; the cursor notes it, and the next block
    // runs on the internal clock because the router no longer follows.
    auto& self = *static_cast<Instrument*>(context);
    self.transportCursor.apply(event);
}

// The context is the Block here but the Instrument in onMidiEventOutsideBlock. Each callback must
// stay paired with its own context, because the compiler cannot check the cast from void*.
void Instrument::onMidiEvent(void* context, const kiv::midi::Event& event)
{
    auto& block = *static_cast<Block*>(context);
    block.instrument->handleMidiEvent(block, event);
}

void Instrument::handleMidiEvent(Block& block, const kiv::midi::Event& event)
{
    using kiv::midi::EventType;
    const int n = block.sample;

    // Every event goes through the cursor first, since its action and not the event type decides
    // whether a clock tick or a seek follows. Both are ignored while the host drives the
    // transport.
    const auto cursor = transportCursor.apply(event);
    if (cursor.action == static_cast<int>(kiv::midi::CursorAction::Clock) && ! block.hostSync)
        block.clockTick = true;
    if (cursor.action == static_cast<int>(kiv::midi::CursorAction::SongPosition) && ! block.hostSync
        && block.store != nullptr)
    {
        // A seek needs a started pattern, so a stopped one is started and paused at once: the
        // position is set, and Continue can later lift the pause.
        if (! playback.playing)
        {
            playback.start(settings.currentPattern.load());
            playback.paused = true;
        }
        // The cursor counts MIDI clocks, 24 to a quarter note, so position 48 becomes quarter 2.0.
        playback.seekToQuarter(*block.store, static_cast<double>(cursor.position) / 24.0);
        if (event.type == EventType::SongPosition)
            seekSongToQuarter(block, static_cast<double>(cursor.position) / 24.0);
    }

    captureMidiForSong(event);

    const bool noteEvent = event.type == EventType::NoteOn || event.type == EventType::NoteOff;
    if (noteEvent && block.store != nullptr && ! settings.songMode.load() && event.part >= 0)
    {
        // In quarter notes. With the host at 120 BPM and 48000 Hz, sample 240 adds 240 * 120 /
        // 2880000 = 0.01; on the internal clock, step 6 at phase 0.5 with steps of 0.25 quarters
        // gives 1.625.
        const double position = block.hostSync ? block.hostPpq + n * block.hostBpm / (sampleRate * 60.0)
                                               : (playback.step + playback.phase)
                                                     * block.store->patternForPlay(playback.pattern).stepQuarters();
        const double tempo = block.hostSync ? block.hostBpm : block.blockTempo;
        capturePatternNote(event.part, event.data1, event.type == EventType::NoteOff, playback.pattern, position,
                           sampleClock + static_cast<std::uint64_t>(n), tempo, block.store);
    }

    switch (event.type)
    {
        case EventType::NoteOn: trigger(event.part, event.data1, block.drumBank, false, false); break;
        case EventType::NoteOff:
        case EventType::AllNotesOff:
            if (event.part >= kFirstSynthPart && event.part < kParts)
                synthVoices[static_cast<std::size_t>(event.part - kFirstSynthPart)].release();
            break;
        case EventType::Parameter:
        {
            // The value is normalised before it is applied, as applyRecordedKnob also does for its
            // codes 0 to 55.
            const auto normalised = kiv::midi::normalizedForProcessor(event);
            applyMidiParameter(normalised.part, static_cast<int>(normalised.parameter), normalised.data2);
            break;
        }
        case EventType::ProgramChange:
            if (event.data2 >= 0 && event.data2 < kiv::seq::kPatterns)
            {
                settings.currentPattern = event.data2;
                // The store's selection follows on the message thread, so the
                // store and currentPattern never disagree for long.
                pending.patternSelection.store(event.data2);
                requestAsyncUpdate();
            }
            break;
        case EventType::Start:
            if (! block.hostSync)
            {
                // Recorded knob glides and song accents are dropped before playback restarts, so
                // they cannot carry over into the new run.
                ramps.stopRecordedKnobs();
                runtime.songDrumAccent = false;
                runtime.songSynthAccent = false;
                status.running = true;
                runtime.wasRunning = true;
                runtime.songEnded = false;
                playback.start(settings.currentPattern.load());
                runtime.resumePending = false;
                if (settings.songMode.load() && block.store != nullptr && block.songEntry != nullptr
                    && ! block.songEntry->song.positions.empty())
                    startSongPlayer(block, status.songPosition.load());
            }
            break;
        case EventType::Continue:
            if (! block.hostSync)
            {
                status.running = true;
                runtime.wasRunning = true;
                // A paused pattern resumes where it stood; the selected pattern is started only
                // when there is nothing to resume.
                if (playback.playing)
                    playback.paused = false;
                else
                    playback.start(settings.currentPattern.load());
                holdSongPlayer(false);
            }
            break;
        case EventType::Stop:
            if (! block.hostSync)
            {
                status.running = false;
                runtime.wasRunning = false;
                runtime.resumePending = true;
                // Stop only pauses and leaves playback.playing alone, which is what lets Continue
                // resume at the same place.
                playback.paused = true;
                holdSongPlayer(true);
            }
            break;
        default: break;
    }
}
} // namespace kiv::core
