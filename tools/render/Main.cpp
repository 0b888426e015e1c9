// kiv-render STATE.file OUTDIR [options]: renders a song of a saved state (the
// bytes the instrument saves into a project, or the stand-alone program's
// saved state) to WAV files, with the same messages as the editor's export.
#include "plugin/ExportCapture.h"
#include "plugin/SongExportJob.h"
#include "plugin/SongMidiFile.h"
#include "tools/render/CommandLine.h"
#include "tools/render/StopSignals.h"

#include <cmath>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace
{
// Returns the status it is given, so main can report and leave in one statement; status 1 marks a
// failed run, while main returns 2 for a bad command line.
int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "kiv-render: %s\n", message.c_str());
    return status;
}

void drawProgress(double progress)
{
    constexpr int width = 40;
    const int filled = static_cast<int>(std::lround(progress * width));
    // At progress 0.5, filled is 20: the precision prints the first 20 hashes and the empty string
    // is padded to the other 20 columns. The leading carriage return draws over the previous bar,
    // so no newline is written until the export ends.
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", width - filled, "",
                 static_cast<int>(std::lround(progress * 100.0)));
    std::fflush(stderr);
}
} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto line = kiv::render::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (! line)
    {
        std::fprintf(stderr, "kiv-render: %s\n%s", error.c_str(), kiv::render::kUsage);
        return 2;
    }

    const juce::File stateFile(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(line->stateFile)));
    juce::MemoryBlock bytes;
    if (! stateFile.existsAsFile() || ! stateFile.loadFileAsData(bytes))
        return fail("cannot read state file " + line->stateFile);

    kiv::plugin::ExportCapture capture;
    if (! kiv::plugin::captureFromState(bytes.getData(), bytes.getSize(), line->song, capture))
        return fail("not a KIV Studio state: " + line->stateFile);

    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(line->outputFolder)));
    kiv::plugin::ExportSettings settings;
    settings.stems = line->stems;
    settings.tailSeconds = line->tailSeconds;
    settings.sampleRate = line->sampleRate;
    settings.bitsPerSample = line->bitsPerSample;
    settings.jobs = line->jobs;

    // From here on files are written: a stop signal cancels the export, which
    // removes its unfinished files, and then ends the program as the signal would.
    kiv::render::catchStopSignals();
    const auto& stop = kiv::render::stopRequested();
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    kiv::song::RenderResult result;
    {
        // The job lives in its own block so that it is destroyed before endByStopSignal() can
        // raise the signal, which would end the process without running destructors.
        kiv::plugin::SongExportJob job(capture, folder, settings);
        while (! job.isDone())
        {
            // A stop only asks the job to cancel; the loop keeps polling until the job reports
            // that it is done. Repeated cancel calls are therefore normal.
            if (stop.load())
                job.cancel();
            if (terminal)
                drawProgress(job.progress());
            // A terminal gets about ten redraws a second. Without one there is nothing to draw,
            // and the shorter sleep notices the end of the job sooner.
            std::this_thread::sleep_for(std::chrono::milliseconds(terminal ? 100 : 20));
        }
        result = job.wait();
        if (terminal)
        {
            // The last poll may have drawn less than 100%, so a run that was not stopped closes
            // with a full bar; a stopped one shows how far it got.
            drawProgress(stop.load() ? job.progress() : 1.0);
            std::fprintf(stderr, "\n");
        }
    }
    if (! result.ok)
    {
        fail(result.message);
        // This returns only for an ordinary failure, which then exits with status 1.
        kiv::render::endByStopSignal();
        return 1;
    }
    std::printf("%s\n", result.message.c_str());

    if (line->midi || line->midiPattern)
    {
        // The MIDI file is written after the audio has succeeded, and it gets the same stop flag.
        const auto midi =
            kiv::plugin::writeSongMidiFile(capture, folder.getChildFile("song.mid"), line->midiPattern, &stop);
        if (! midi.ok)
        {
            fail(midi.message);
            kiv::render::endByStopSignal();
            return 1;
        }
        std::printf("%s\n", midi.message.c_str());
    }
    // A signal that came too late to cancel anything still decides how the program ends.
    kiv::render::endByStopSignal();
    return 0;
}
