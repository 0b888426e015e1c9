#pragma once

#include "RecordingModel.h"
#include "ui/AccessControl.h"

#include <memory>

namespace kiv::test
{
// A drawn-look panel over a recording model; the model stays reachable.
struct PanelRig
{
    RecordingModel* model = nullptr;
    std::unique_ptr<ui::HardwarePanel> panel;

    explicit PanelRig(ui::PanelArt art = {})
    {
        auto owned = std::make_unique<RecordingModel>();
        model = owned.get();
        panel = std::make_unique<ui::HardwarePanel>(std::move(owned), std::move(art));
    }

    int item(ui::Control c, int index = 0) const { return panel->findItem(c, index); }
    // Component pixel at the centre of an item.
    juce::Point<float> centreOf(int index) const
    {
        return panel->toComponent(panel->items()[static_cast<std::size_t>(index)].bounds).getCentre();
    }
};
} // namespace kiv::test
