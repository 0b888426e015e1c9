/*
 * Renders each wave's key zones to mono WAV files and describes them in two text files, a CSV map
 * and a list of display names. One pass over the waves writes the audio while the map text and
 * names build up in memory. Both lists are written only after the last zone has succeeded, so a
 * failed render leaves no new map behind. The first failure ends the run with its path in `error`.
 */
#include "tools/factory/PcmWriter.h"

#include "tools/factory/dsp/Constants.h"
#include "tools/factory/dsp/WavWriter.h"
#include "tools/factory/pcm/PcmLayout.h"
#include "kit/SoundNames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>
#include <vector>

namespace kiv::factory
{
namespace
{
// Wave 7 named "fm-bell" with root 60 gives "007-fm-bell-60.wav". The root key tells a wave's
// zones apart, and text beyond 95 characters is cut off.
std::string zoneFileName(int wave, const std::string& name, int rootKey)
{
    char text[96];
    std::snprintf(text, sizeof text, "%03d-%s-%d.wav", wave, name.c_str(), rootKey);
    return text;
}
// "tine-piano-soft" shows as "Tine Piano Soft", "fm-bell" as "FM Bell".
std::string displayName(const std::string& fileName)
{
    std::string out;
    std::size_t start = 0;
    while (start <= fileName.size())
    {
        // Without a further hyphen, find returns npos and min clamps it to the length. For
        // "fm-bell" the words end at 2 and 7; start then becomes 8, past the length, and the loop
        // ends.
        const std::size_t end = std::min(fileName.find('-', start), fileName.size());
        std::string word = fileName.substr(start, end - start);
        if (word == "fm" || word == "pwm")
            for (auto& c : word)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (! word.empty())
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        if (! word.empty())
            out += (out.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out;
}
} // namespace

bool writePcmFolder(const std::filesystem::path& folder, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
    {
        error = "cannot create " + folder.string();
        return false;
    }
    std::string map = "# KIV Studio factory PCM waves: one row per key zone.\n"
                      "# Loop points are frames, end exclusive; 0,0 plays the file once.\n"
                      "wave,file,root,low,high,loop start,loop end\n";
    std::vector<std::string> names;
    for (int wave = 1; wave <= pcmWaveCount; ++wave)
    {
        const PcmWaveSpec spec = pcmWaveSpec(wave);
        // Added once per wave, outside the zone loop, so wave n sits at index n - 1.
        names.push_back(displayName(spec.name));
        map += "# " + std::to_string(wave) + " " + spec.name + "\n";
        for (std::size_t z = 0; z < spec.zones.size(); ++z)
        {
            const ZonePlan& zone = spec.zones[z];
            const RenderedWave rendered = renderPcmZone(wave, zone, static_cast<int>(z));
            const std::string file = zoneFileName(wave, spec.name, zone.rootKey);
            // The same root and loop points go into the WAV markers and the map row below, which
            // keeps the two in agreement.
            const WaveMarkers markers { zone.rootKey, rendered.loopStart, rendered.loopEnd };
            if (! writeFile(folder / file,
                            encodeMono16(rendered.samples, static_cast<std::uint32_t>(sampleRate), markers)))
            {
                error = "cannot write " + (folder / file).string();
                return false;
            }
            // The row is added only once its WAV file has been written, in the column order of the
            // header line above.
            map += std::to_string(wave) + "," + file + "," + std::to_string(zone.rootKey) + ","
                   + std::to_string(zone.lowKey) + "," + std::to_string(zone.highKey) + ","
                   + std::to_string(rendered.loopStart) + "," + std::to_string(rendered.loopEnd) + "\n";
        }
    }
    const std::string mapText = map;
    if (! writeFile(folder / "pcm-map.csv", std::vector<std::uint8_t>(mapText.begin(), mapText.end())))
    {
        error = "cannot write " + (folder / "pcm-map.csv").string();
        return false;
    }
    if (! kit::writeSoundNames(folder / kit::pcmNamesFileName, names, "KIV Studio factory PCM waves"))
    {
        error = "cannot write " + (folder / kit::pcmNamesFileName).string();
        return false;
    }
    return true;
}
} // namespace kiv::factory
