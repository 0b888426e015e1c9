#include "drum/SlotFileName.h"

#include <cstdio>
#include <system_error>

namespace kiv::drum
{
std::filesystem::path slotFilePath(const std::filesystem::path& folder, int slot)
{
    char name[16];
    std::snprintf(name, sizeof name, "%03d.wav", slot);
    std::filesystem::path padded = folder / name;

    // symlink_status so that an entry of any kind (even a dangling link) keeps the padded
    // name, as the lookup rule asks.
    std::error_code error;
    const auto status = std::filesystem::symlink_status(padded, error);
    if (! error && status.type() != std::filesystem::file_type::not_found)
        return padded;

    std::snprintf(name, sizeof name, "%d.wav", slot);
    return folder / name;
}
} // namespace kiv::drum
