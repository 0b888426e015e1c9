#pragma once

#include <juce_core/juce_core.h>

namespace kiv::plugin
{
// Where the quick start installs the factory drum kit and PCM waves; the
// editor's folder choosers start there too.
juce::File factoryContentFolder();
juce::File factoryKitFolder();
juce::File factoryPcmFolder();
} // namespace kiv::plugin
