// Import kit: a folder of 207 named 24-bit mono files of one second each at
// 48 kHz, converted to a kit (decoding, dithering, writing the slot files and
// the names file).
#include <benchmark/benchmark.h>

#include "plugin/KitImport.h"

#include <cmath>

namespace
{
void kitImportBench(benchmark::State& state)
{
    const auto root = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("kiv-kit-import-bench");
    // Leftovers of an interrupted run would add to the import, so the source folder starts out
    // empty and holds just the files written here.
    root.deleteRecursively();
    const auto source = root.getChildFile("Source");
    source.createDirectory();
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> audio(1, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample(0, i,
                        0.5f * std::sin(0.05f * static_cast<float>(i)) * std::exp(-0.0001f * static_cast<float>(i)));
    const char* kinds[] = { "Kick", "Snare", "Clap", "Closed Hat", "Open Hat", "Tom", "Crash", "Ride", "Zap" };
    for (int n = 0; n < 207; ++n)
    {
        // The running number keeps the names unique while the nine kinds repeat: n = 0 gives "Kick
        // 0.wav", n = 10 gives "Snare 10.wav".
        const auto file = source.getChildFile(juce::String(kinds[n % 9]) + " " + juce::String(n) + ".wav");
        // The writer owns the stream once created. Its destruction at the end of each pass
        // completes the WAV header and closes the file, which must happen before the import reads
        // it.
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(file), 48000, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }
    const auto kits = root.getChildFile("Kits");
    for (auto _ : state)
    {
        // This is inside the timing: the second iteration also pays for deleting the kit the first
        // one wrote.
        kits.deleteRecursively();
        kits.createDirectory();
        const auto result = kiv::plugin::importKit({ source }, kits, "Source");
        benchmark::DoNotOptimize(result.ok);
    }
    root.deleteRecursively();
}
BENCHMARK(kitImportBench)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
