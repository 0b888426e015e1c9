// kiv_render_demo <output.wav> [drum folder] [PCM folder] [bars]
// Plays the default groove of a fresh instrument for a few bars, stopping on
// the last bar line, and writes the main output, its ringing faded out, as a
// 24-bit stereo WAV file.
// kiv_render_demo --state <file> [drum folder] [PCM folder] [bars]
// Saves the state of a fresh instrument whose edit song plays the default
// groove for a few bars, for kiv-render to render.
#include "plugin/KIVStudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
constexpr double kDemoTailSeconds = 0.75;

// Polls the counter every 5 ms for up to 60 seconds and returns false on timeout. It tests for a
// nonzero count, so it can tell that a first bank has arrived but not that a later one has
// replaced it.
bool waitForPublication(const std::function<std::uint64_t()>& count)
{
    // The steady clock keeps the deadline right if the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count() == 0)
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
// Arguments sit one place later than in the WAV mode because argv[1] is "--state". Returns 2 for
// bad usage, 1 when the state cannot be written and 0 on success.
int writeDemoState(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s --state <file> [drum folder] [PCM folder] [bars]\n", argv[0]);
        return 2;
    }
    KIVStudioProcessor processor(KIVStudioProcessor::Role::Offline);
    // An empty argument skips a folder while keeping the later ones in place, as in --state out ""
    // "" 8.
    if (argc > 3 && juce::String(argv[3]).isNotEmpty())
        processor.loadDrumFolder(juce::File(juce::String(argv[3])).getFullPathName());
    if (argc > 4 && juce::String(argv[4]).isNotEmpty())
        processor.loadSynthPcmFolder(juce::File(juce::String(argv[4])).getFullPathName());
    // Text that is not a number parses as 0, which the lower limit turns into one bar.
    const int bars = argc > 5 ? std::max(1, juce::String(argv[5]).getIntValue()) : 4;
    // The song bank is changed as a copy and handed back whole. assign() drops the positions
    // already there and leaves one default position per bar.
    auto bank = processor.copySongs();
    bank.edit.positions.assign(static_cast<std::size_t>(bars), kiv::song::Position {});
    processor.replaceSongs(std::move(bank));

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[2])));
    // An empty state counts as a failure and is caught before the target file is touched.
    if (state.isEmpty() || ! file.replaceWithData(state.getData(), state.getSize()))
    {
        std::fprintf(stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    std::printf("%s\n", file.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <output.wav> [drum folder] [PCM folder] [bars]\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    if (juce::String(argv[1]) == "--state")
        return writeDemoState(argc, argv);
    const double rate = 44100.0;
    const int block = 512;

    auto processor = std::make_unique<KIVStudioProcessor>();
    processor->prepareToPlay(rate, block);

    if (argc > 2 && juce::String(argv[2]).isNotEmpty())
    {
        processor->loadDrumFolder(juce::File(juce::String(argv[2])).getFullPathName());
        if (! waitForPublication([&] { return processor->drumBankPublications(); }))
            std::fprintf(stderr, "drum folder did not load in time\n");
    }
    if (argc > 3 && juce::String(argv[3]).isNotEmpty())
    {
        processor->loadSynthPcmFolder(juce::File(juce::String(argv[3])).getFullPathName());
        if (! waitForPublication([&] { return processor->pcmBankPublications(); }))
            std::fprintf(stderr, "PCM folder did not load in time\n");
    }
    const int bars = argc > 4 ? std::max(1, juce::String(argv[4]).getIntValue()) : 4;

    // The groove plays its bars exactly, so the file ends on the bar line; then
    // a short tail lets the last hits ring and fades them out to silence.
    const int music = static_cast<int>(std::lround(bars * 4 * 60.0 / processor->settings.bpm.load() * rate));
    const int tail = static_cast<int>(kDemoTailSeconds * rate);
    const int total = music + tail;
    juce::AudioBuffer<float> song(2, total);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;

    processor->status.running = true;
    for (int start = 0; start < total;)
    {
        // No block runs across the bar line: the stop lands on it exactly.
        const int n = start < music ? std::min(block, music - start) : std::min(block, total - start);
        if (start == music)
            processor->status.running = false;
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        midi.clear();
        processor->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            song.copyFrom(ch, start, buffer, ch, 0, n);
        start += n;
    }
    // A raised-cosine fade over the tail, reaching exactly zero on the last sample.
    for (int i = 0; i < tail; ++i)
    {
        const double x = tail > 1 ? static_cast<double>(i) / (tail - 1) : 1.0;
        const auto gain = static_cast<float>(0.5 * (1.0 + std::cos(juce::MathConstants<double>::pi * x)));
        for (int ch = 0; ch < 2; ++ch)
            song.setSample(ch, music + i, song.getSample(ch, music + i) * gain);
    }

    const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1])));
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), rate, 2, 24, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer(song, 0, song.getNumSamples()))
    {
        std::fprintf(stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    writer.reset();
    std::printf("%s\n", file.getFullPathName().toRawUTF8());
    return 0;
}
