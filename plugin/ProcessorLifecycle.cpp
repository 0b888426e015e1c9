// Construction, preparation, release and destruction of the processor.
#include "plugin/KIVStudioProcessor.h"

#include "core/PartNames.h"

#include <algorithm>
#include <cmath>

juce::AudioProcessor::BusesProperties KIVStudioProcessor::declaredBuses()
{
    auto buses = BusesProperties()
                     .withInput("Audio In", juce::AudioChannelSet::mono(), false)
                     .withOutput("Main L/R", juce::AudioChannelSet::stereo(), true)
                     .withOutput("Individual 3/4", juce::AudioChannelSet::stereo(), false);
    // JUCE's LV2 wrapper turns every declared bus on and fixes its ports in
    // the plug-in's description, with no way to turn one off: there the
    // parts' own outputs would be ports a host may leave unconnected (their
    // sound lost) that also move the MIDI ports of saved sessions. LV2 keeps
    // the two pairs, and parts asking for their own output play on Main.
    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_LV2)
        return buses;
    for (const char* name : kiv::core::kPartNames)
        buses = buses.withOutput(name, juce::AudioChannelSet::stereo(), false);
    return buses;
}

KIVStudioProcessor::KIVStudioProcessor(Role role) : juce::AudioProcessor(declaredBuses())
{
    clearStepGrid();
    store = std::make_unique<kiv::seq::Store>();
    seedDefaultGroove();

    {
        const std::lock_guard<std::mutex> lock(storeMutex);
        syncGridLocked();
        publishPatternStoreLocked();
    }
    // Publishing the songs takes the store lock itself (for the catalogue).
    publishSongs();
    hostParameters = registerHostParameters(*this);

    if (role == Role::Offline)
        return;
    kiv::plugin::SampleWorkers::MidiRollHooks hooks;
    hooks.context = this;
    hooks.pending = [](void* c) { return static_cast<KIVStudioProcessor*>(c)->hasPendingMidiRoll(); };
    hooks.apply = [](void* c) { static_cast<KIVStudioProcessor*>(c)->applyPendingMidiRoll(); };
    workers.start(hooks);
    updatePoller.startTimerHz(30);
}

KIVStudioProcessor::~KIVStudioProcessor()
{
    updatePoller.stopForGood();
    workers.stop();
}

void KIVStudioProcessor::prepareToPlay(double newSampleRate, int)
{
    instrument.prepare(newSampleRate);
    hostPlayHead.reset();
    audioPrepared = true;
}

void KIVStudioProcessor::releaseResources()
{
    audioPrepared = false;
    instrument.release();
}
