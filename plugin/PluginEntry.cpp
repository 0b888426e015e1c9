#include "plugin/KIVStudioProcessor.h"

// The host's entry point. If construction throws, `new` frees the memory and
// the exception passes on to the host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KIVStudioProcessor();
}
