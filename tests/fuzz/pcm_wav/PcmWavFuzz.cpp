// Feeds arbitrary bytes to the PCM wave decoder and checks what it accepts.
#include "synth/PcmWavReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kiv::synth::PcmWavAudio audio;
    // A refusal ends the run, so audio is examined only after a successful decode.
    if (! kiv::synth::decodePcmWav({ data, size }, audio))
        return 0;
    const std::size_t frames = audio.samples.size();
    if (frames == 0 || frames > kiv::synth::pcmwav::maxFrames)
        std::abort();
    if (audio.sampleRate < 8000.0 || audio.sampleRate > 192000.0 || audio.rootKey < -1 || audio.rootKey > 127)
        std::abort();
    // Both ends at 0 stand for no loop. Otherwise the end may equal the frame count but not the
    // start: with 100 frames, 0 to 100 passes and 100 to 100 aborts.
    const bool noLoop = audio.loopStart == 0 && audio.loopEnd == 0;
    if (! noLoop && ! (audio.loopStart < audio.loopEnd && audio.loopEnd <= frames))
        std::abort();
    for (float s : audio.samples)
        if (! std::isfinite(s))
            std::abort();
    return 0;
}
