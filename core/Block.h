#pragma once

// Internal to the instrument's block pipeline: the values one audio block
// computes at its start and uses for every sample.
#include "core/Instrument.h"

namespace kiv::core
{
struct Instrument::Block
{
    static constexpr int kMaxSampleEvents = 128;

    Instrument* instrument = nullptr;
    const BlockContext* context = nullptr;
    AudioChannels audio;
    // The output pairs the host has on, resolved once: the individual pair's
    // first channel (-1: off), each part's own pair and the parts whose own
    // pair is on (bit p for part p).
    int individualPair = -1;
    std::array<int, kParts> ownPair {};
    std::uint32_t ownOpen = 0;
    MidiInput* midi = nullptr;

    const seq::Store* store = nullptr;
    const drum::Bank* drumBank = nullptr;
    const synth::PcmBank* pcmBank = nullptr;
    const PublishedSong* songs = nullptr;
    const song::SongEntry* songEntry = nullptr; // the song being played, from `songs`

    bool hostSync = false;
    bool run = false;
    double blockTempo = 120.0;
    bool songActive = false;
    bool patternMode = true;
    double hostPpq = 0.0;
    double hostBpm = 0.0;
    bool hostPlaying = false;
    bool looping = false;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    bool hasHostSamplePosition = false;
    std::int64_t hostSamplePosition = 0;
    bool followsExternalClock = false;
    double externalTempo = 0.0;
    int inputChannels = 0;

    // Per sample.
    int lastSample = 0;
    bool clockTick = false;
    dsp::Stereo metronomeMain {};
    dsp::Stereo metronomeIndividual {};
    int sample = 0;
    std::array<seq::Event, kMaxSampleEvents> events {};
    int eventCount = 0;
    bool eventOverflow = false;
    // A non-finite output sample silenced the rest of the block.
    bool outputSilenced = false;
};
} // namespace kiv::core
