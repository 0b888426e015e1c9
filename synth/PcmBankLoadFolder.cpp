/*
 * Builds a PcmBank from a folder. If pcm-map.csv exists there, its rows alone decide which files
 * become zones; otherwise files are looked up by wave number. A refused row or file leaves a
 * message and loading goes on with the next one. The zones' views are bound only after the last
 * zone has been added, and the finished bank is then handed out as a shared pointer to const.
 */
#include "synth/PcmBank.h"
#include "synth/PcmFolderPath.h"
#include "synth/PcmMapLine.h"
#include "kit/SoundNames.h"

#include <fstream>

namespace kiv::synth
{
namespace
{
namespace fs = std::filesystem;

bool pathExists(const fs::path& path)
{
    std::error_code error;
    // The error_code form reports a filesystem failure without throwing, so one bad path does not
    // end the whole load.
    return fs::exists(path, error);
}

void loadNumberedFiles(PcmBank& bank, const fs::path& folder, std::vector<std::string>& messages)
{
    for (int w = 1; w <= PcmBank::waveCount; ++w)
    {
        fs::path file = folder / (PcmBank::pad3(w) + ".wav");
        // The padded name wins: wave 7 tries 007.wav, then 7.wav. If 007.wav exists but cannot be
        // decoded, 7.wav is not tried.
        if (! pathExists(file))
        {
            file = folder / (std::to_string(w) + ".wav");
            if (! pathExists(file))
                continue;
        }
        PcmBank::Zone zone;
        zone.lowKey = 0;
        zone.highKey = 127;
        if (PcmBank::readWave(file, zone, -1))
            bank.waves[std::size_t(w - 1)].push_back(std::move(zone));
        else
            messages.push_back("Cannot decode wave " + std::to_string(w));
    }
}

// One row that passed the text checks: the path must stay inside the folder, the wave
// must have room, the file must decode and the map's loop must fit the audio.
void loadMapRow(PcmBank& bank, const fs::path& canonicalFolder, const PcmMapRow& row, int lineNumber,
                std::vector<std::string>& messages)
{
    fs::path resolved;
    // Only Outside is reported here; Missing falls through to the decode message below.
    const PcmFolderPathCheck check = locateInFolder(canonicalFolder, row.file, resolved);
    if (check == PcmFolderPathCheck::Outside)
    {
        messages.push_back("Out-of-range pcm-map.csv row " + std::to_string(lineNumber));
        return;
    }
    // The index is not checked here, so a row must arrive with its wave already in 1..76.
    auto& zones = bank.waves[std::size_t(row.wave - 1)];
    // Tested before decoding, so a row beyond the limit costs no file read. Refused rows take up
    // no room.
    if (zones.size() >= std::size_t(PcmBank::maxZonesPerWave))
    {
        messages.push_back("Too many zones for wave " + std::to_string(row.wave));
        return;
    }
    PcmBank::Zone zone;
    zone.lowKey = row.low;
    zone.highKey = row.high;
    if (check != PcmFolderPathCheck::Inside || ! PcmBank::readWave(resolved, zone, row.root))
    {
        messages.push_back("Cannot decode " + row.file);
        return;
    }
    // With 0,0 the map gives no loop and whatever readWave set stays. Otherwise the end is
    // exclusive: for 1000 samples 0,1000 fits, while 0,1001 and 500,500 drop the whole zone.
    if (row.loopStart != 0 || row.loopEnd != 0)
    {
        if (! (row.loopStart < row.loopEnd && std::size_t(row.loopEnd) <= zone.samples.size()))
        {
            messages.push_back("Invalid loop for wave " + std::to_string(row.wave));
            return;
        }
        zone.wave.loopStart = std::uint32_t(row.loopStart);
        zone.wave.loopEnd = std::uint32_t(row.loopEnd);
    }
    // Row order becomes bank order, so where key ranges overlap the earlier row is the one
    // findZone returns.
    zones.push_back(std::move(zone));
}

void loadMap(PcmBank& bank, const fs::path& folder, const fs::path& mapFile, std::vector<std::string>& messages)
{
    std::error_code error;
    std::ifstream in;
    // A directory named pcm-map.csv also ends here with a message; numbered files are not tried
    // instead.
    if (fs::is_regular_file(mapFile, error))
        in.open(mapFile, std::ios::binary);
    if (! in.is_open())
    {
        messages.push_back("Cannot open pcm-map.csv");
        return;
    }
    // Empty when the folder cannot be resolved; every mapped file then fails to decode.
    std::error_code folderError;
    const fs::path canonicalFolder = fs::canonical(folder, folderError);

    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line))
    {
        // Counted before parsing, so skipped lines count too and messages give the line's place in
        // the file.
        ++lineNumber;
        const PcmMapLine parsed = parsePcmMapLine(line);
        switch (parsed.kind)
        {
            case PcmMapLineKind::Skipped: break;
            case PcmMapLineKind::Invalid:
                messages.push_back("Invalid pcm-map.csv row " + std::to_string(lineNumber));
                break;
            case PcmMapLineKind::OutOfRange:
                messages.push_back("Out-of-range pcm-map.csv row " + std::to_string(lineNumber));
                break;
            case PcmMapLineKind::Row: loadMapRow(bank, canonicalFolder, parsed.row, lineNumber, messages); break;
        }
    }
}
} // namespace

PcmBank::LoadResult PcmBank::loadFolder(const std::filesystem::path& folder)
{
    LoadResult result;
    try
    {
        auto bank = std::make_shared<PcmBank>();
        try
        {
            // An empty path names no folder; it must not fall back to the working directory.
            if (! folder.empty())
            {
                const fs::path mapFile = folder / "pcm-map.csv";
                if (pathExists(mapFile))
                    loadMap(*bank, folder, mapFile, result.messages);
                else
                    loadNumberedFiles(*bank, folder, result.messages);
            }
        }
        catch (...)
        {
            // Out of memory part-way: keep the waves loaded so far.
        }
        // A separate try, so that a failure while reading names cannot cost the zones already
        // loaded.
        try
        {
            if (! folder.empty())
            {
                const auto read = kit::readSoundNames(folder / kit::pcmNamesFileName, waveCount);
                for (std::size_t i = 0; i < bank->names.size() && i < read.size(); ++i)
                    bank->names[i] = read[i];
            }
            bank->loadMessages = result.messages;
        }
        catch (...)
        {
            // Out of memory: the waves keep their numbers.
        }
        // Runs even when loading stopped part-way, since the zones kept still need their views.
        bank->bindWaves();
        for (const auto& zones : bank->waves)
        {
            if (! zones.empty())
                ++result.wavesLoaded;
            result.zonesLoaded += int(zones.size());
        }
        result.bank = std::move(bank);
    }
    catch (...)
    {
    }
    return result;
}
} // namespace kiv::synth
