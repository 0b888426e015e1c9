/*
 * Renders drum slots to 16-bit stereo WAV data, either one file per slot plus a list of slot
 * names, or slots 1 to 9 joined into a single preview. Both functions stop at the first failure,
 * put the path concerned in `error` and return false; files written before that stay on disk.
 */
#include "tools/factory/KitWriter.h"

#include "tools/factory/dsp/WavWriter.h"
#include "tools/factory/drums/KitLayout.h"
#include "kit/SoundNames.h"

#include <system_error>

namespace kiv::factory
{
bool writeKit(const std::filesystem::path& folder, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
    {
        error = "cannot create " + folder.string();
        return false;
    }
    for (int slot = 1; slot <= kitSlotCount; ++slot)
    {
        const StereoSound sound = renderSlot(slot);
        const auto path = folder / slotFileName(slot);
        if (! writeFile(path, encodeStereo16(sound.left, sound.right, static_cast<std::uint32_t>(sampleRate))))
        {
            error = "cannot write " + path.string();
            return false;
        }
    }
    std::vector<std::string> names;
    // Names are added in slot order from 1, so slot n sits at index n - 1.
    for (int slot = 1; slot <= kitSlotCount; ++slot)
        names.push_back(slotName(slot));
    const auto namesFile = folder / kit::kitNamesFileName;
    if (! kit::writeSoundNames(namesFile, names, "KIV Studio factory kit"))
    {
        error = "cannot write " + namesFile.string();
        return false;
    }
    return true;
}

bool writeKitPreview(const std::filesystem::path& file, std::string& error)
{
    constexpr double gap = 0.25;
    std::vector<StereoSound> sounds;
    double total = 0.0;
    for (int slot = 1; slot <= 9; ++slot)
    {
        sounds.push_back(renderSlot(slot));
        // The preview's length must be known in seconds before mixing; the last sound gets a gap
        // too.
        total += static_cast<double>(sounds.back().frames()) / sampleRate + gap;
    }
    StereoSound preview(total);
    std::size_t at = 0;
    for (const StereoSound& sound : sounds)
    {
        preview.mix(sound, at, 1.0);
        // The gap becomes whole frames: 0.25 s at 44.1 kHz is 11025.
        at += sound.frames() + static_cast<std::size_t>(gap * sampleRate);
    }
    if (! writeFile(file, encodeStereo16(preview.left, preview.right, static_cast<std::uint32_t>(sampleRate))))
    {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}
} // namespace kiv::factory
