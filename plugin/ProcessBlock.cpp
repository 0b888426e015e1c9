// The host's block handed to the instrument: the play head read into plain
// values (HostPlayHead), the published copies taken for the block, the channels and the MIDI
// buffer passed through, and the instrument's MIDI output written back.
#include "plugin/KIVStudioProcessor.h"

#include <algorithm>
#include <chrono>

namespace
{
// How long an offline block waits for sample folders still loading: long
// enough for any real folder, short enough that a broken one cannot hang the host.
constexpr std::chrono::milliseconds kOfflineLoadWaitLimit { 30000 };

// The host's MIDI buffer as the instrument reads it, front to back.
class MidiBufferInput final : public kiv::core::MidiInput
{
public:
    explicit MidiBufferInput(const juce::MidiBuffer& buffer) : next(buffer.cbegin()), end(buffer.cend()) { }

    bool peek(kiv::core::MidiMessageView& message) const override
    {
        if (next == end)
            return false;
        const auto m = *next;
        message = { m.data, m.numBytes, m.samplePosition };
        return true;
    }
    void pop() override
    {
        if (next != end)
            ++next;
    }

private:
    juce::MidiBufferIterator next;
    juce::MidiBufferIterator end;
};
} // namespace

void KIVStudioProcessor::mapOutputPairs(kiv::core::AudioChannels& channels) const
{
    // The host's buffer holds the enabled output buses one after another
    // (the input shares the first channel), so each pair starts where the
    // channels of the buses before it end. A disabled bus takes no channels.
    // Only reads the bus layout, which the host changes outside blocks.
    channels.individual = -1;
    channels.own = kiv::core::AudioChannels::offOutputs();
    int first = 0;
    const int buses = getBusCount(false);
    for (int bus = 0; bus < buses; ++bus)
    {
        const auto* b = getBus(false, bus);
        const int width = b != nullptr ? b->getNumberOfChannels() : 0;
        if (width == 2 && bus == 1)
            channels.individual = first;
        else if (width == 2 && bus >= kFirstOwnOutputBus && bus - kFirstOwnOutputBus < kiv::core::kParts)
            channels.own[static_cast<std::size_t>(bus - kFirstOwnOutputBus)] = first;
        first += width;
    }
}

void KIVStudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // A bounce plays the sample folders the project names, not what was there
    // while they loaded (a real-time host never waits).
    if (isNonRealtime())
        workers.waitForPendingLoads(kOfflineLoadWaitLimit);

    // Counted before any published pointer is loaded, so a copy retired while
    // this block runs is not freed under it.
    activeBlocks.fetch_add(1);

    kiv::core::BlockContext context;
    context.samples = buffer.getNumSamples();
    context.inputChannels = getTotalNumInputChannels();
    // A stand-alone program has no host transport to follow; an LV2 host's
    // position is kept between the blocks it sends one in.
    if (wrapperType != wrapperType_Standalone)
        context.host = hostPlayHead.read(getPlayHead(), context.samples, instrument.currentSampleRate(),
                                         wrapperType == wrapperType_LV2);
    context.store = publishedStore.acquire()->value;
    const auto* drum = workers.drumBank();
    context.drumBank = { drum->value, drum->generation };
    const auto* pcm = workers.pcmBank();
    context.pcmBank = { pcm->value, pcm->generation };
    const auto* songs = publishedSongs.acquire();
    if (songs != nullptr)
        context.songs = { songs->value, songs->generation };

    // Taken without marking the buffer as written, so a buffer the host
    // cleared stays marked clear when the block is silence; any other block
    // marks it afterwards.
    kiv::core::AudioChannels channels { const_cast<float* const*>(buffer.getArrayOfReadPointers()),
                                        buffer.getNumChannels() };
    mapOutputPairs(channels);
    {
        MidiBufferInput input(midi);
        instrument.process(context, channels, input);
    }
    if (! instrument.lastBlockWasQuiet())
        buffer.getArrayOfWritePointers();

    // The input was read through iterators that this invalidates, so it comes last.
    writeMidiOutput(midi, context.samples);

    activeBlocks.fetch_sub(1);
}

void KIVStudioProcessor::writeMidiOutput(juce::MidiBuffer& midi, int samples) const
{
    // The host's buffer carries exactly this block's output.
    midi.clear();
    const auto& out = instrument.midiOutput();
    midi.ensureSize(out.usedBytes());
    const int end = std::max(samples, 1);
    out.forEach(
        [&](const std::uint8_t* data, int size, int offset)
        {
            if (offset >= 0 && offset < end)
                midi.addEvent(data, size, offset);
        });
}
