/*
 * Reads a whole WAV file into memory, decodes it and moves the audio into a zone. Every step that
 * can fail comes before the first write to the zone, and exceptions are turned into false.
 */
#include "synth/PcmBank.h"
#include "synth/PcmWavReader.h"

#include <fstream>

namespace kiv::synth
{
bool PcmBank::readWave(const std::filesystem::path& file, Zone& zone, int rootOverride)
{
    try
    {
        // Only plain files: opening a pipe or device would block or never end.
        std::error_code error;
        if (! std::filesystem::is_regular_file(file, error))
            return false;
        std::ifstream in(file, std::ios::binary);
        if (! in)
            return false;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        // A failed tellg() gives -1, which is refused here too. The upper limit is checked before
        // the buffer is allocated.
        if (size < std::streamoff(pcmwav::minFileBytes) || size > std::streamoff(pcmwav::maxFileBytes))
            return false;
        in.seekg(0, std::ios::beg);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        // A file that became shorter since it was measured is refused rather than decoded with a
        // tail of zeros.
        if (in.gcount() != size)
            return false;

        PcmWavAudio audio;
        if (! decodePcmWav(bytes, audio))
            return false;

        zone.samples = std::move(audio.samples);
        zone.wave.data = zone.samples.data();
        zone.wave.frameCount = std::uint32_t(zone.samples.size());
        zone.wave.sampleRate = audio.sampleRate;
        // The override wins, then the file's own key, then 60. Key 0 is a valid root, so only
        // negative values count as absent.
        zone.wave.rootKey = rootOverride >= 0 ? rootOverride : audio.rootKey >= 0 ? audio.rootKey : 60;
        zone.wave.loopStart = audio.loopStart;
        zone.wave.loopEnd = audio.loopEnd;
        return true;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace kiv::synth
