// The stand-alone program with no audio device: nothing can sound, so the
// transport does not pretend to run and the user learns where to pick one.
#include "integration/IntegratedModel.h"
#include "integration/MainEditor.h"
#include "plugin/KIVStudioProcessor.h"

namespace kiv::integration
{
void MainEditor::checkAudioOutput()
{
    auto& model = static_cast<IntegratedModel<KIVStudioProcessor>&>(panel.model());
    int refused = model.takeNoAudioOutputNotices();
    // Any other way of starting (the studio page, a restored state) stops here.
    if (processor.audioOutputMissing() && processor.status.running.load())
    {
        processor.status.running = false;
        ++refused;
    }
    if (refused > 0)
        prompts.notify("KIV Studio",
                       juce::String(juce::CharPointer_UTF8(
                           "No audio output device: choose one in Options \xe2\x86\x92 Audio settings")),
                       false);
}
} // namespace kiv::integration
