/*
 * Resolves the factory folders as paths below one data folder in the user's home directory,
 * without checking that they exist.
 */
#include "plugin/FactoryContent.h"

namespace kiv::plugin
{
juce::File factoryContentFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share/KIV Studio");
}

juce::File factoryKitFolder() { return factoryContentFolder().getChildFile("Factory Kit"); }

juce::File factoryPcmFolder() { return factoryContentFolder().getChildFile("Factory PCM"); }
} // namespace kiv::plugin
