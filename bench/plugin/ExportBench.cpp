// Song export speed: a three-minute song with all fourteen parts on every
// step, rendered as the mix alone and as mix + 14 stems, on one thread and on
// all cores. The real-time factor is seconds of song per second of wall time.
#include <benchmark/benchmark.h>

#include "plugin/ExportCapture.h"
#include "plugin/KIVStudioProcessor.h"
#include "plugin/SongExportJob.h"
#include "tests/support/StereoWav.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{
namespace fs = std::filesystem;

void writeKit(const fs::path& dir)
{
    fs::create_directories(dir);
    for (int slot = 1; slot <= 207; ++slot)
    {
        const int frames = 11025;
        std::vector<std::int16_t> data;
        for (int i = 0; i < frames; ++i)
        {
            const double v = std::sin(i * 0.01 * (slot % 40 + 1)) * std::exp(-i / 3000.0) * 20000.0;
            data.push_back(static_cast<std::int16_t>(v));
            data.push_back(static_cast<std::int16_t>(v));
        }
        kiv::test::writeStereoWav(dir / (std::to_string(slot) + ".wav"), data, 44100);
    }
}

// 90 positions of a one-bar pattern at 120 bpm: 180 s. The test suite's quick
// run of every benchmark asks for 4 (8 s) so that it stays quick.
const kiv::plugin::ExportCapture& busySong()
{
    static const auto capture = []
    {
        const auto kit = fs::temp_directory_path() / "kiv-export-bench-kit";
        fs::remove_all(kit);
        writeKit(kit);
        KIVStudioProcessor p(KIVStudioProcessor::Role::Offline);
        p.loadDrumFolder(kit.string());
        for (int part = 0; part < 14; ++part)
            for (int step = 0; step < 16; ++step)
                if (p.stepEnabled(part, step) == 0)
                    p.toggleStep(part, step);
        p.settings.fxType[0] = 1;
        p.settings.fxEdit1[0] = 64;
        p.settings.fxEdit2[0] = 64;
        for (int part = 0; part < 14; ++part)
            p.settings.send[static_cast<std::size_t>(part)] = true;
        auto bank = p.copySongs();
        const bool smoke = std::getenv("KIV_EXPORT_BENCH_SMOKE") != nullptr;
        bank.edit.positions.assign(smoke ? 4u : 90u, kiv::song::Position {});
        p.replaceSongs(std::move(bank));
        return p.captureExport();
    }();
    return capture;
}

void BM_ExportThreeMinuteSong(benchmark::State& state)
{
    const auto& capture = busySong();
    const bool stems = state.range(0) != 0;
    const int jobs = state.range(1) == 0 ? 1 : kiv::plugin::SongExportJob::defaultJobs();
    const auto out = fs::temp_directory_path() / "kiv-export-bench-out";
    kiv::plugin::ExportSettings settings;
    settings.stems = stems;
    settings.tailSeconds = 1.0;
    settings.jobs = jobs;
    double songSeconds = 0.0;
    for (auto _ : state)
    {
        const auto result = kiv::plugin::renderCapturedSong(capture, juce::File(out.string()), settings);
        if (! result.ok)
            state.SkipWithError(result.message.c_str());
        songSeconds += static_cast<double>(result.frames) / 44100.0;
    }
    fs::remove_all(out);
    state.counters["jobs"] = jobs;
    state.counters["realtime"] = benchmark::Counter(songSeconds, benchmark::Counter::kIsRate);
}
// {stems, all cores}
BENCHMARK(BM_ExportThreeMinuteSong)
    ->Args({ 0, 0 })
    ->Args({ 0, 1 })
    ->Args({ 1, 0 })
    ->Args({ 1, 1 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
} // namespace
