#include "drum/Bank.h"

#include "drum/FileByteSource.h"
#include "drum/SlotFileName.h"
#include "drum/SlotMessages.h"
#include "drum/WavSlotReader.h"
#include "kit/SoundNames.h"

#include <system_error>

namespace kiv::drum
{
namespace
{
const char* loadSlot(const std::filesystem::path& folder, int slot, Sample& sample)
{
    sample.clear();
    const std::filesystem::path path = slotFilePath(folder, slot);
    // Only a regular file (or a link to one) is opened: a folder or a pipe of that name
    // would fail to read or block the loading thread for good.
    std::error_code error;
    if (! std::filesystem::is_regular_file(path, error))
        return slotmessage::missingFile;
    FileByteSource source(path);
    if (! source.isOpen())
        return slotmessage::missingFile;
    return readWavSlot(source, sample);
}

void setMessage(std::string& message, const char* text) noexcept
{
    try
    {
        message = text;
    }
    catch (...)
    {
        message.clear();
    }
}
} // namespace

bool Bank::loadFolder(const std::filesystem::path& folder) noexcept
{
    for (int slot = 1; slot <= slotCount; ++slot)
    {
        Sample& sample = samples[slot - 1];
        const char* message = slotmessage::oversizedChunk;
        try
        {
            message = loadSlot(folder, slot, sample);
        }
        catch (...)
        {
            // Only memory can run out here (paths, stream buffers); the slot stays empty.
            sample.clear();
        }
        setMessage(messages[slot - 1], message);
    }
    try
    {
        const auto read = kit::readSoundNames(folder / kit::kitNamesFileName, slotCount);
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = i < read.size() ? read[i] : std::string();
    }
    catch (...)
    {
        // Out of memory: the slots keep their numbers.
        for (auto& name : names)
            name.clear();
    }
    return loadedCount() == slotCount;
}

int Bank::loadedCount() const noexcept
{
    int count = 0;
    for (const Sample& sample : samples)
        if (sample.isUsable())
            ++count;
    return count;
}

const Sample* Bank::usableSlot(int slot) const noexcept
{
    if (slot < 1 || slot > slotCount)
        return nullptr;
    const Sample& sample = samples[slot - 1];
    return sample.isUsable() ? &sample : nullptr;
}
} // namespace kiv::drum
