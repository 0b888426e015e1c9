// The studio view's mixer: strips loaded from the processor's part settings,
// and strip moves written back (recorded as song events while a pass runs).
#include "integration/MainEditor.h"

#include "dsp/PartOutputAdapter.h"
#include "plugin/KIVStudioProcessor.h"
#include "song/Event.h"
#include "synth/Parameter.h"
#include "ui/PrototypeModel.h"

#include <algorithm>
#include <cmath>

namespace kiv::integration
{
namespace
{
constexpr int kDrumLevelKnob = 37;
constexpr int kDrumPanKnob = 38;
constexpr int kSynthLevelKnob = 16;
constexpr int kSynthPanKnob = 14;
} // namespace

namespace
{
using Strip = studio::StudioView;

int outputAskedFor(const core::Settings& s, std::size_t part)
{
    if (s.bus[part].load() != 0)
        return Strip::kIndividualOutput;
    return s.ownBus[part].load() ? Strip::kOwnOutput : Strip::kMainOutput;
}

juce::String playsOnText(dsp::PartDestination destination)
{
    switch (destination)
    {
        case dsp::PartDestination::Main: return "Main";
        case dsp::PartDestination::Effect1: return "FX 1";
        case dsp::PartDestination::Effect2: return "FX 2";
        case dsp::PartDestination::Effect3: return "FX 3";
        case dsp::PartDestination::Individual: return "3/4";
        case dsp::PartDestination::OwnBus: return "Own";
    }
    return {};
}
} // namespace

void MainEditor::loadStrips()
{
    const auto& s = processor.settings;
    for (std::size_t k = 0; k < studio.strips.size(); ++k)
        studio.strips[k] = { s.level[k].load(), s.pan[k].load(), s.mute[k].load(), s.solo[k].load(),
                             outputAskedFor(s, k) };
    studio.showStrips();
    showWherePartsPlay();
}

void MainEditor::showWherePartsPlay()
{
    // The panel may switch a part to Individual 3/4 and the host may turn
    // outputs on and off at any time, so the timer follows both.
    const auto& s = processor.settings;
    bool asked = false;
    bool plays = false;
    for (std::size_t k = 0; k < studio.strips.size(); ++k)
    {
        const int output = outputAskedFor(s, k);
        if (studio.strips[k].output != output)
        {
            studio.strips[k].output = output;
            asked = true;
        }
        const dsp::PartRoute route { s.bus[k].load() != 0, s.send[k].load(),
                                     static_cast<std::uint8_t>(std::clamp(s.select[k].load(), 0, 2)),
                                     s.ownBus[k].load() };
        const auto text = playsOnText(dsp::destinationOf(route, processor.ownOutputEnabled(static_cast<int>(k))));
        if (studio.playsOn[k] != text)
        {
            studio.playsOn[k] = text;
            plays = true;
        }
    }
    if (asked)
        studio.showStrips();
    if (plays)
        studio.repaint();
}

void MainEditor::mixerChanged(int part, const studio::StudioView::MixerPart& values)
{
    if (part < 0 || part >= core::kParts || ! std::isfinite(values.level) || ! std::isfinite(values.pan))
        return;
    const float level = std::clamp(values.level, 0.0f, 1.0f);
    const float pan = std::clamp(values.pan, -1.0f, 1.0f);
    const int level127 = ui::roundEven(127.0 * level);
    const int pan63 = ui::roundEven(63.0 * pan);
    const bool synth = part >= core::kFirstSynthPart;
    auto& s = processor.settings;
    const auto p = static_cast<std::size_t>(part);
    if (synth)
    {
        // The stored synth parameters follow too; they mirror the level and
        // pan in their own steps, so the strip's exact values are set after.
        processor.setSynthParameter(part, static_cast<int>(synth::Parameter::Level), std::clamp(level127, 0, 127));
        processor.setSynthParameter(part, static_cast<int>(synth::Parameter::Pan), std::clamp(pan63, -63, 63));
    }
    s.level[p] = level;
    s.pan[p] = pan;
    s.mute[p] = values.mute;
    s.solo[p] = values.solo;
    if (values.output != outputAskedFor(s, p))
    {
        // A part asking for its own output keeps no Individual 3/4 flag, so
        // a version that knows no own outputs plays it on Main.
        s.bus[p] = values.output == Strip::kIndividualOutput ? 1 : 0;
        s.ownBus[p] = values.output == Strip::kOwnOutput;
        showWherePartsPlay();
    }

    if (! processor.songCaptureArmed())
        return;
    using song::EventType;
    processor.captureSongEvent(EventType::Knob, part, synth ? kSynthLevelKnob : kDrumLevelKnob,
                               static_cast<float>(level127));
    processor.captureSongEvent(EventType::Knob, part, synth ? kSynthPanKnob : kDrumPanKnob,
                               static_cast<float>(pan63 + 64));
    processor.captureSongEvent(EventType::Mute, part, 0, values.mute ? 1.0f : 0.0f);
    processor.captureSongEvent(EventType::Solo, part, 0, values.solo ? 1.0f : 0.0f);
}
} // namespace kiv::integration
