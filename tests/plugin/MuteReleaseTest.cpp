// A synth part that stops being heard while its note sounds: whatever muted
// it (the panel, the host, another part's solo, a MIDI controller, a song
// event), the voice goes into its release and the note ends at MIDI out at
// that sample, instead of playing on to the end of its gate.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/ProcessorRig.h"
#include "support/ProcessorTestAccess.h"
#include "support/SongEvent.h"

#include <functional>
#include <vector>

namespace
{
using Access = KIVStudioProcessorTestAccess;

constexpr int kMuteS1 = 9;
constexpr int kMuteS2 = 10;
constexpr int kMuteBlock = 512;
constexpr long kMuteAt = 4096; // a block boundary: message-thread changes land there

struct MuteNote
{
    long sample;
    int status; // 0x90 note-on, 0x80 note-off (channel stripped)
    int note;
    bool operator==(const MuteNote&) const = default;
};

std::ostream& operator<<(std::ostream& os, const MuteNote& n)
{
    return os << "{" << n.sample << ", 0x" << std::hex << n.status << std::dec << ", " << n.note << "}";
}

// S1 alone in pattern 0, holding note 60 from step 0 for a gate of 1200
// (twelve steps, well past every mute below), with the internal clock running.
struct MuteRig
{
    MuteRig()
    {
        Access::editStore(p,
                          [](kiv::seq::Store& store)
                          {
                              auto& pattern = store.editPattern();
                              pattern = kiv::seq::Pattern {};
                              pattern.setLastStep(16);
                              pattern.setStep(kMuteS1, 0, true, 60, 1200);
                          });
        p.prepareToPlay(48000.0, kMuteBlock);
    }

    // Runs blocks until `until`; `beforeBlock` may act between blocks and
    // `midiAt` adds incoming MIDI to the block that starts at the given sample.
    void run(long until, const std::function<void(long)>& beforeBlock = {},
             const std::function<void(long, juce::MidiBuffer&)>& midiAt = {})
    {
        for (; clock < until; clock += kMuteBlock)
        {
            if (beforeBlock)
                beforeBlock(clock);
            juce::MidiBuffer midi;
            if (midiAt)
                midiAt(clock, midi);
            juce::AudioBuffer<float> buffer(2, kMuteBlock);
            buffer.clear();
            p.processBlock(buffer, midi);
            for (const auto m : midi)
            {
                const auto* d = m.data;
                if (m.numBytes == 3 && ((d[0] & 0xf0) == 0x90 || (d[0] & 0xf0) == 0x80))
                    notes.push_back({ clock + m.samplePosition, d[0] & 0xf0, d[1] });
            }
            for (int i = 0; i < kMuteBlock; ++i)
                peak.push_back(std::max(std::abs(buffer.getSample(0, i)), std::abs(buffer.getSample(1, i))));
        }
    }

    float loudest(long from, long to) const
    {
        float m = 0.0f;
        for (long i = from; i < to && i < static_cast<long>(peak.size()); ++i)
            m = std::max(m, peak[static_cast<std::size_t>(i)]);
        return m;
    }

    KIVStudioProcessor p;
    long clock = 0;
    std::vector<MuteNote> notes;
    std::vector<float> peak;
};

KIVHostParameter& muteHostParameter(KIVStudioProcessor& p, const juce::String& id)
{
    for (auto* parameter : p.getHostParameters())
        if (parameter->getParameterID() == id)
            return *parameter;
    ADD_FAILURE() << "no parameter " << id;
    return *p.getHostParameters().front();
}

// The 14-bit NRPN that sets the mutes of S1..S5 (bits 0..4), on the drum channel.
void addSynthMuteNrpn(juce::MidiBuffer& midi, int bits, int offset)
{
    constexpr int nrpn = 1527;
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 99, nrpn >> 7), offset);
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 98, nrpn & 127), offset);
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 6, bits >> 7), offset);
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 38, bits & 127), offset);
}
} // namespace

TEST(MuteRelease, EveryWayOfSilencingAHeldSynthNoteReleasesIt)
{
    {
        // Unmuted, the note holds on through the whole stretch the cases look at.
        MuteRig reference;
        reference.p.status.running = true;
        reference.run(kMuteAt + 12000);
        EXPECT_EQ(reference.notes, (std::vector<MuteNote> { { 0, 0x90, 60 } }));
        EXPECT_GT(reference.loudest(kMuteAt + 4800, kMuteAt + 12000), 0.01f);
    }

    struct Case
    {
        const char* name;
        long releasedAt;
        std::function<void(KIVStudioProcessor&)> atMute; // between blocks, at kMuteAt
        std::function<void(juce::MidiBuffer&)> midiInMuteBlock;
    };
    const std::vector<Case> cases = {
        { "panel mute", kMuteAt, [](KIVStudioProcessor& p) { p.setPartMuted(kMuteS1, true); }, {} },
        { "another part soloed", kMuteAt, [](KIVStudioProcessor& p) { p.setPartSoloed(kMuteS2, true); }, {} },
        { "host mute parameter",
          kMuteAt,
          [](KIVStudioProcessor& p) { muteHostParameter(p, "synth1Mute").setValue(1.0f); },
          {} },
        { "host solo parameter of another part",
          kMuteAt,
          [](KIVStudioProcessor& p) { muteHostParameter(p, "drum3Solo").setValue(1.0f); },
          {} },
        { "mute NRPN inside a block",
          kMuteAt + 100,
          {},
          [](juce::MidiBuffer& midi) { addSynthMuteNrpn(midi, 0b00001, 100); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MuteRig rig;
        rig.p.status.running = true;
        rig.run(
            kMuteAt + 12000,
            [&](long at)
            {
                if (at == kMuteAt && c.atMute)
                    c.atMute(rig.p);
            },
            [&](long at, juce::MidiBuffer& midi)
            {
                if (at == kMuteAt && c.midiInMuteBlock)
                    c.midiInMuteBlock(midi);
            });
        EXPECT_EQ(rig.notes, (std::vector<MuteNote> { { 0, 0x90, 60 }, { c.releasedAt, 0x80, 60 } }));
        // The voice was sounding and went into its short release.
        EXPECT_GT(rig.loudest(c.releasedAt - 512, c.releasedAt), 0.01f);
        EXPECT_EQ(rig.loudest(c.releasedAt + 4800, kMuteAt + 12000), 0.0f);
    }
}

TEST(MuteRelease, ASongMuteEventReleasesTheNoteAtItsBeat)
{
    MuteRig rig;
    kiv::song::Song song;
    song.tempo = 120.0;
    song.tempoLock = true;
    song.positions = { { 0, 0 } };
    song.events = { kiv::test::songEventAt(0, 0.5, kiv::song::EventType::Mute, kMuteS1, 0, 1.0f) };
    auto bank = rig.p.copySongs();
    bank.songs[0] = song;
    bank.edit = song;
    bank.selected = 0;
    rig.p.replaceSongs(bank);
    rig.p.settings.songMode = true;
    rig.p.status.running = true;
    rig.run(24000);

    // Half a beat at 120 bpm is 12000 samples.
    EXPECT_EQ(rig.notes, (std::vector<MuteNote> { { 0, 0x90, 60 }, { 12000, 0x80, 60 } }));
    EXPECT_EQ(rig.loudest(12000 + 4800, 24000), 0.0f);
}

TEST(MuteRelease, TheReleasedNotesGateEndLeavesALaterNoteAlone)
{
    // Muted and unmuted again while the pattern's gate would still run, the
    // part is then played from a keyboard: that held key sounds on where the
    // released pattern note's gate would have ended (step 12, 72000 samples).
    MuteRig rig;
    rig.p.status.running = true;
    rig.run(
        80000,
        [&](long at)
        {
            if (at == kMuteAt)
                rig.p.setPartMuted(kMuteS1, true);
            if (at == kMuteAt + kMuteBlock)
                rig.p.setPartMuted(kMuteS1, false);
        },
        [&](long at, juce::MidiBuffer& midi)
        {
            if (at == 24064)
                midi.addEvent(juce::MidiMessage::noteOn(1, 67, 0.8f), 0);
        });
    EXPECT_EQ(rig.notes, (std::vector<MuteNote> { { 0, 0x90, 60 }, { kMuteAt, 0x80, 60 } }));
    EXPECT_GT(rig.loudest(24064, 30000), 0.01f);
    EXPECT_GT(rig.loudest(76000, 80000), 0.01f);
}
