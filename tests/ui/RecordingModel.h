#pragma once

#include "ui/Model.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kiv::test
{
// A panel model that shows a fixed snapshot, holds plain values and logs every
// call the panel makes, so tests see exactly what reached the model.
class RecordingModel : public ui::Model
{
public:
    struct Call
    {
        std::string what; // "press", "setValue" or "loadWavs"
        ui::Control control = ui::Control::MasterVolume;
        int index = 0;
        bool down = false;
        float value = 0.0f;
        bool operator==(const Call&) const = default;
    };

    ui::Snapshot snap;
    std::set<std::pair<ui::Control, int>> unavailable;
    std::map<std::pair<ui::Control, int>, float> values;
    std::map<std::pair<ui::Control, int>, ui::KnobScale> scales; // default: 100 continuous steps
    std::vector<Call> calls;

    ui::Snapshot snapshot() const override { return snap; }
    bool available(ui::Control c, int index) const override { return unavailable.count({ c, index }) == 0; }
    float value(ui::Control c, int index) const override
    {
        const auto it = values.find({ c, index });
        return it == values.end() ? 0.5f : it->second;
    }
    void press(ui::Control c, int index, bool down) override { calls.push_back({ "press", c, index, down, 0.0f }); }
    void setValue(ui::Control c, int index, float v) override
    {
        values[{ c, index }] = ui::clampUnit(v);
        calls.push_back({ "setValue", c, index, false, v });
    }
    void loadWavs() override { calls.push_back({ "loadWavs" }); }
    ui::KnobScale knobScale(ui::Control c, int index) const override
    {
        const auto it = scales.find({ c, index });
        return it == scales.end() ? ui::KnobScale {} : it->second;
    }

    static Call pressed(ui::Control c, int index, bool down) { return { "press", c, index, down, 0.0f }; }
};
} // namespace kiv::test
