// Feeds arbitrary bytes to the drum WAV slot reader and checks what it hands back.
#include "drum/SlotMessages.h"
#include "drum/WavSlotReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
bool isKnownFailure(const char* message)
{
    using namespace kiv::drum::slotmessage;
    for (const char* known : { invalidHeader, oversizedChunk, shortFormatChunk, truncatedFormatChunk,
                               truncatedDataChunk, unsupportedFormat })
        if (std::strcmp(message, known) == 0)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kiv::drum::Sample sample;
    const char* message = kiv::drum::readWavSlot({ data, size }, sample);
    if (message == nullptr)
        std::abort();
    if (message[0] != '\0')
    {
        // A failed slot is always empty and names one of the fixed reasons.
        if (! isKnownFailure(message) || ! sample.left.empty() || ! sample.right.empty() || sample.sampleRate != 0.0)
            std::abort();
        return 0;
    }
    // A loaded slot is usable and can't hold more frames than the file had bytes for.
    if (! sample.isUsable() || sample.left.size() * 4 > size)
        std::abort();
    for (std::size_t i = 0; i < sample.left.size(); ++i)
        if (! (sample.left[i] >= -1.0f && sample.left[i] < 1.0f && sample.right[i] >= -1.0f && sample.right[i] < 1.0f))
            std::abort();
    return 0;
}
