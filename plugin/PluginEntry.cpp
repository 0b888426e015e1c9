#include "plugin/FactoryContent.h"
#include "plugin/KIVStudioProcessor.h"

// The host's entry point. If construction throws, `new` frees the memory and
// the exception passes on to the host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new KIVStudioProcessor();
    // A new instance plays the factory kit and waves when they are installed;
    // a project the host restores afterwards brings its own folders.
    if (const auto kit = kiv::plugin::factoryKitFolder(); kit.isDirectory())
        processor->loadDrumFolder(kit.getFullPathName());
    if (const auto pcm = kiv::plugin::factoryPcmFolder(); pcm.isDirectory())
        processor->loadSynthPcmFolder(pcm.getFullPathName());
    return processor;
}
