// Feeds arbitrary text, line by line, to the pcm-map.csv row parser and checks the rows
// it accepts against the rules a loader relies on.
#include "synth/PcmMapLine.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (! text.empty())
    {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const kiv::synth::PcmMapLine parsed = kiv::synth::parsePcmMapLine(line);
        if (parsed.kind != kiv::synth::PcmMapLineKind::Row)
            continue;
        const kiv::synth::PcmMapRow& row = parsed.row;
        if (row.wave < 1 || row.wave > 76 || row.low < 0 || row.low > row.high || row.high > 127 || row.root > 127)
            std::abort();
        if (row.loopStart < 0 || row.loopEnd < 0 || row.file.empty() || row.file.find("..") != std::string::npos
            || row.file.front() == '/')
            std::abort();
    }
    return 0;
}
