// Cost of the display snapshot the panel takes 30 times a second, on a busy
// pattern, and of knob movements from the model to the processor.
#include <benchmark/benchmark.h>

#include "integration/IntegratedModel.h"
#include "plugin/KIVStudioProcessor.h"

namespace
{
using kiv::ui::Control;
using PanelModel = kiv::integration::IntegratedModel<KIVStudioProcessor>;

// Every step of every track on, motion on the selected part, playing.
void makeBusy(KIVStudioProcessor& p, PanelModel& model)
{
    for (int part = 0; part < 16; ++part)
        for (int step = 0; step < 128; ++step)
            if (p.stepEnabled(part, step) == 0)
                p.toggleStep(part, step);
    p.setPatternLength(128);
    for (int step = 0; step < 128; ++step)
        p.setPatternMotion(10, 13, 1, step, step);
    p.status.running = true;
    p.status.playingStep = 37;
    model.press(Control::SynthPart, 1, true);
}

void snapshotOf(benchmark::State& state, void (*setUp)(PanelModel&))
{
    KIVStudioProcessor processor;
    PanelModel model(processor);
    makeBusy(processor, model);
    setUp(model);
    for (auto _ : state)
    {
        auto snap = model.snapshot();
        benchmark::DoNotOptimize(snap);
    }
}

void BM_SnapshotPattern(benchmark::State& state)
{
    snapshotOf(state, [](PanelModel&) {});
}
BENCHMARK(BM_SnapshotPattern);

void BM_SnapshotStepEdit(benchmark::State& state)
{
    snapshotOf(state, [](PanelModel& m) { m.press(Control::StepEdit, 0, true); });
}
BENCHMARK(BM_SnapshotStepEdit);

void BM_SnapshotMotionEditWithAccent(benchmark::State& state)
{
    snapshotOf(state,
               [](PanelModel& m)
               {
                   m.press(Control::Motion, 0, true);
                   m.press(Control::SynthAccent, 0, true);
               });
}
BENCHMARK(BM_SnapshotMotionEditWithAccent);

// A synth knob: the model stores the parameter's atomic for the next block.
void BM_KnobSynthCutoff(benchmark::State& state)
{
    KIVStudioProcessor processor;
    PanelModel model(processor);
    model.press(Control::SynthPart, 0, true);
    float v = 0.0f;
    for (auto _ : state)
    {
        v = v > 1.0f ? 0.0f : v + 0.01f;
        model.setValue(Control::Cutoff, 0, v);
    }
}
BENCHMARK(BM_KnobSynthCutoff);

// The dial in step edit: a pattern edit under the store lock and a new
// published store copy for the audio thread.
void BM_KnobStepNoteToPublishedStore(benchmark::State& state)
{
    KIVStudioProcessor processor;
    PanelModel model(processor);
    model.press(Control::SynthPart, 0, true);
    model.press(Control::StepEdit, 0, true);
    int n = 0;
    for (auto _ : state)
    {
        n = (n + 1) % 128;
        model.setValue(Control::Value, 0, static_cast<float>(n) / 127.0f);
    }
}
BENCHMARK(BM_KnobStepNoteToPublishedStore);
} // namespace
