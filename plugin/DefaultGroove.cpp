#include "plugin/KIVStudioProcessor.h"

namespace
{
struct GrooveLine
{
    int part;
    std::initializer_list<int> steps; // counted from 1, as on the panel
};

// The groove a new instance plays: four on the floor, backbeat, eighth hats
// and a short line on S1.
const GrooveLine defaultGroove[] = {
    { 0, { 1, 5, 9, 13 } },
    { 1, { 5, 13 } },
    { 2, { 1, 3, 5, 7, 9, 11, 13, 15 } },
    { 9, { 1, 4, 8, 11 } },
};
} // namespace

void KIVStudioProcessor::clearStepGrid()
{
    for (auto& part : stepGrid)
        for (auto& cell : part)
            cell = false;
}

void KIVStudioProcessor::seedDefaultGroove()
{
    for (const auto& line : defaultGroove)
        for (int step : line.steps)
            stepGrid[line.part][step - 1] = true;

    // The groove plays at the panel's tempo, so a song made of it plays at the
    // tempo the panel shows rather than at a pattern's blank default.
    auto& edit = store->editPattern();
    edit.tempo = static_cast<double>(settings.bpm.load());
    for (int part = 0; part < kiv::core::kParts; ++part)
        for (int step = 0; step < 16; ++step)
            edit.setStep(part, step, stepGrid[part][step].load(), 60, 75);
    store->write(0);
}
