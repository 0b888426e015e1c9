/*
 * Turns a captured song into a MIDI file by playing it offline once per part and collecting the
 * notes that come out. The tempo changes are first laid out as a map between seconds and quarters;
 * that one map writes the tempo track and also converts each note's sample time back to ticks, so
 * the two agree. Each part is played by a fresh processor restored from the same saved state. The
 * file is assembled in memory and takes its final name only after a complete write.
 */
#include "plugin/SongMidiFile.h"

#include "plugin/KIVStudioProcessor.h"
#include "song/Duration.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace kiv::plugin
{
namespace
{
constexpr int kRate = 44100;
constexpr int kBlock = 512;

// Where the tempo changes, in seconds and quarters, by the same rules as the
// song's length.
struct TempoSegment
{
    double seconds = 0.0;
    double quarter = 0.0;
    double tempo = 120.0;
};

// Walks the positions in order, adding up elapsed seconds at the tempo in force. The map is empty
// when timeline and song disagree or there are no positions; ticksAt reads its first segment, so
// callers must rule that out beforehand.
std::vector<TempoSegment> tempoMap(const song::Song& song, const song::Timeline& timeline)
{
    std::vector<TempoSegment> map;
    if (! timeline.matches(song) || song.positions.empty())
        return map;
    double t = timeline.tempos[0];
    double seconds = 0.0;
    map.push_back({ 0.0, 0.0, t });
    // Reads the running seconds by reference, so seconds must already stand at the change when
    // this is called.
    const auto change = [&](double quarter, double tempo)
    {
        if (tempo == map.back().tempo)
            return;
        // Two changes on one quarter, such as a new pattern's tempo and an event on its beat 0,
        // leave a single segment with the later tempo.
        if (map.back().quarter == quarter)
            map.back().tempo = tempo;
        else
            map.push_back({ seconds, quarter, tempo });
    };
    for (std::size_t i = 0; i < song.positions.size(); ++i)
    {
        // A repeat of the same pattern keeps whatever tempo the events left behind, and a locked
        // tempo carries across every position.
        if (i > 0 && ! song.tempoLock && song.positions[i].pattern != song.positions[i - 1].pattern)
        {
            t = timeline.tempos[i];
            change(timeline.starts[i], t);
        }
        const double length = timeline.starts[i + 1] - timeline.starts[i];
        double done = 0.0;
        for (const auto& e : song.events)
        {
            const double v = e.value;
            // Events must come in beat order: one that lies before the last applied change is
            // skipped. The negated comparison also rejects a beat that is not a number.
            if (e.position != i || e.type != song::EventType::Tempo || ! (e.beat >= done && e.beat < length)
                || ! std::isfinite(v) || v < song::kMinTempo || v > song::kMaxTempo)
                continue;
            // The stretch before the event still runs at the old tempo, so t changes afterwards.
            // With 8 quarters at 120 and a change to 60 on beat 4, this adds 2 s and the remainder
            // below adds 4 s.
            seconds += (e.beat - done) * 60.0 / t;
            t = v;
            done = e.beat;
            change(timeline.starts[i] + e.beat, t);
        }
        seconds += (length - done) * 60.0 / t;
    }
    return map;
}

// A time exactly on a change belongs to the new segment, and the last segment extends without end.
// If 60 takes over at 2 s on quarter 4, then 3 s gives quarter 5, tick 4800.
double ticksAt(const std::vector<TempoSegment>& map, double seconds)
{
    std::size_t k = 0;
    while (k + 1 < map.size() && map[k + 1].seconds <= seconds)
        ++k;
    const auto& s = map[k];
    return std::round((s.quarter + (seconds - s.seconds) * s.tempo / 60.0) * kMidiTicksPerQuarter);
}

const char* partName(int part)
{
    static const char* names[] = { "1", "2", "3", "4", "5", "6A", "6B", "7A", "7B", "S1", "S2", "S3", "S4", "S5" };
    return names[part];
}

// The notes one part sends while the song plays once through.
juce::MidiMessageSequence partNotes(const juce::MemoryBlock& state, int part, std::int64_t frames,
                                    const std::vector<TempoSegment>& map, const std::atomic<bool>* cancel)
{
    KIVStudioProcessor processor(KIVStudioProcessor::Role::Offline);
    processor.setStopAtSongEnd(true);
    processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Set after the state is restored, because restoring copies the saved settings over these.
    processor.settings.midiNoteEnabled = true;
    for (int p = 0; p < core::kParts; ++p)
        processor.settings.solo[static_cast<std::size_t>(p)] = p == part;
    processor.setRenderPart(part);
    processor.settings.songMode = true;
    processor.prepareToPlay(kRate, kBlock);
    processor.status.songPosition = 0;
    processor.status.running = true;

    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    juce::MidiMessageSequence sequence;
    for (std::int64_t at = 0; at < frames; at += kBlock)
    {
        if (cancel != nullptr && cancel->load())
            break;
        // The MIDI buffer is handed in as well as read back, so notes left from the last block
        // would be collected again.
        buffer.clear();
        midi.clear();
        processor.processBlock(buffer, midi);
        for (const auto metadata : midi)
        {
            auto message = metadata.getMessage();
            if (! message.isNoteOnOrOff())
                continue;
            // Event positions count from the block's start: sample 68 of the block at 44032 is
            // frame 44100, or 1 s.
            const double seconds = static_cast<double>(at + metadata.samplePosition) / kRate;
            message.setTimeStamp(ticksAt(map, seconds));
            sequence.addEvent(message);
        }
    }
    // Links each note-on to its note-off, adding a note-off where the same note starts again while
    // still held.
    sequence.updateMatchedPairs();
    return sequence;
}
} // namespace

MidiFileResult writeSongMidiFile(const ExportCapture& capture, const juce::File& file, bool currentPatternOnly,
                                 const std::atomic<bool>* cancel)
{
    MidiFileResult result;
    try
    {
        if (capture.state == nullptr)
        {
            result.message = "Song, timeline, or engine factory unavailable";
            return result;
        }
        ExportCapture source = capture;
        if (currentPatternOnly)
        {
            // One pass of the selected pattern, played as a one-position song.
            KIVStudioProcessor processor(KIVStudioProcessor::Role::Offline);
            processor.setStateInformation(capture.state->getData(), static_cast<int>(capture.state->getSize()));
            auto bank = processor.copySongs();
            bank.edit = song::Song {};
            bank.edit.positions = { song::Position { static_cast<std::uint16_t>(capture.currentPattern), 0 } };
            processor.replaceSongs(std::move(bank));
            // The parts play from the state bytes, not from source.song, so the one-position song
            // has to be captured anew to be heard.
            source = processor.captureExport();
        }
        if (source.song.positions.empty() || ! source.timeline.matches(source.song))
        {
            result.message = "Song, timeline, or engine factory unavailable";
            return result;
        }

        const auto map = tempoMap(source.song, source.timeline);
        // Half a second past the end lets the last notes end.
        const double seconds = song::durationSeconds(source.song, source.timeline).seconds + 0.5;
        const auto frames = static_cast<std::int64_t>(std::ceil(seconds * kRate));

        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote(kMidiTicksPerQuarter);
        juce::MidiMessageSequence tempoTrack;
        for (const auto& segment : map)
        {
            // MIDI stores tempo as microseconds per quarter: 120 becomes 500000.
            auto tempo = juce::MidiMessage::tempoMetaEvent(static_cast<int>(std::lround(60000000.0 / segment.tempo)));
            tempo.setTimeStamp(std::round(segment.quarter * kMidiTicksPerQuarter));
            tempoTrack.addEvent(tempo);
        }
        midiFile.addTrack(tempoTrack);
        for (int part = 0; part < core::kParts; ++part)
        {
            auto track = partNotes(*source.state, part, frames, map, cancel);
            // A cancelled part returns the notes gathered so far, so the flag is checked again
            // before that track can be used.
            if (cancel != nullptr && cancel->load())
            {
                result.message = kMidiFileCancelledMessage;
                result.notes = 0;
                return result;
            }
            for (int i = 0; i < track.getNumEvents(); ++i)
                result.notes += track.getEventPointer(i)->message.isNoteOn() ? 1 : 0;
            auto name = juce::MidiMessage::textMetaEvent(3, partName(part));
            name.setTimeStamp(0.0);
            track.addEvent(name);
            track.sort();
            midiFile.addTrack(track);
        }

        if (! file.getParentDirectory().createDirectory())
        {
            result.message =
                "Cannot create output directory: " + file.getParentDirectory().getFullPathName().toStdString();
            return result;
        }
        // Written beside the final name and moved over it when complete.
        const juce::File temporary = file.getSiblingFile("." + file.getFileName() + ".partial");
        bool written = false;
        {
            juce::FileOutputStream out(temporary);
            // An existing file is opened for appending, so leftovers of an earlier partial write
            // must be cut off first. Type 1 keeps the tracks separate and simultaneous.
            written = out.openedOk() && out.truncate().wasOk() && midiFile.writeTo(out, 1);
            out.flush();
            written = written && out.getStatus().wasOk();
        }
        // The stream's scope has ended by now, so the file is closed before it is moved.
        if (! written || ! temporary.moveFileTo(file))
        {
            temporary.deleteFile();
            result.message = "MIDI file write failed: " + file.getFileName().toStdString();
            return result;
        }
        result.ok = true;
        result.message = "MIDI file written: " + file.getFileName().toStdString();
        return result;
    }
    catch (const std::exception&)
    {
        result.message = "MIDI file write failed: " + file.getFileName().toStdString();
        return result;
    }
}
} // namespace kiv::plugin
