/*
 * Resolves a file name to its real path and accepts it only if that path starts with all
 * components of the folder's path and has at least one more.
 */
#include "synth/PcmFolderPath.h"

namespace kiv::synth
{
PcmFolderPathCheck locateInFolder(const std::filesystem::path& canonicalFolder, const std::string& file,
                                  std::filesystem::path& resolved) noexcept
{
    try
    {
        if (canonicalFolder.empty())
            return PcmFolderPathCheck::Missing;
        std::error_code error;
        // canonical() needs an existing target and follows its links. An absolute name would
        // replace the folder in the join, and the comparison below then finds it outside.
        std::filesystem::path target = std::filesystem::canonical(canonicalFolder / file, error);
        if (error)
            return PcmFolderPathCheck::Missing;

        // Compare whole components, so that "/a/bank2" does not count as under "/a/bank".
        auto folderPart = canonicalFolder.begin();
        auto targetPart = target.begin();
        // The end test comes first, since a target shorter than the folder's path would otherwise
        // be read past its end.
        for (; folderPart != canonicalFolder.end(); ++folderPart, ++targetPart)
            if (targetPart == target.end() || *folderPart != *targetPart)
                return PcmFolderPathCheck::Outside;
        if (targetPart == target.end())
            return PcmFolderPathCheck::Outside; // the folder itself
        resolved = std::move(target);
        return PcmFolderPathCheck::Inside;
    }
    catch (...)
    {
        return PcmFolderPathCheck::Missing;
    }
}
} // namespace kiv::synth
