// kiv_factory_content: renders the factory drum kit and PCM wave folder.
//   kiv_factory_content <kit folder> <pcm folder> [--preview <file.wav>]
//   kiv_factory_content --preview <file.wav>
#include "tools/factory/KitWriter.h"
#include "tools/factory/PcmWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Returns the exit code 2, so main can print the help and leave in one statement.
int usage()
{
    std::fprintf(stderr, "usage: kiv_factory_content <kit folder> <pcm folder> [--preview <file.wav>]\n"
                         "       kiv_factory_content --preview <file.wav>\n");
    return 2;
}

// Hands the result back unchanged, so a step can be run, reported and tested inside one condition.
bool report(bool ok, const std::string& error)
{
    if (! ok)
        std::fprintf(stderr, "kiv_factory_content: %s\n", error.c_str());
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> folders;
    std::string preview;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--preview")
        {
            // The option needs a value after it; the increment below consumes that value so it is
            // not taken for a folder.
            if (i + 1 >= argc)
                return usage();
            preview = argv[++i];
        }
        else if (! arg.empty() && arg[0] == '-')
            return usage();
        else
            folders.push_back(arg);
    }
    // Accepts two folders with or without a preview, or a preview alone. One folder, three folders
    // or an empty preview name with no folders ends in the help text.
    if (! (folders.size() == 2 || (folders.empty() && ! preview.empty())))
        return usage();

    std::string error;
    // The first failing step ends the run with 1, and output from earlier steps stays on disk.
    if (folders.size() == 2)
    {
        if (! report(kiv::factory::writeKit(folders[0], error), error))
            return 1;
        if (! report(kiv::factory::writePcmFolder(folders[1], error), error))
            return 1;
    }
    if (! preview.empty() && ! report(kiv::factory::writeKitPreview(preview, error), error))
        return 1;
    return 0;
}
