// Cost of painting the front panel, in the photo look and the drawn look, on
// the real panel model over a playing processor.
#include <benchmark/benchmark.h>

#include "integration/IntegratedModel.h"
#include "plugin/KIVStudioProcessor.h"
#include "ui/HardwarePanel.h"
#include "ui/PanelPainter.h"

namespace
{
using PanelModel = kiv::integration::IntegratedModel<KIVStudioProcessor>;

// A stand-in for the panel picture at the embedded picture's size.
juce::Image benchPhoto()
{
    // The gradient gives the picture varying pixels, where a flat fill would be a simpler image.
    juce::Image image(juce::Image::RGB, 2560, 1800, true);
    juce::Graphics g(image);
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff3a4a55), 0, 0, juce::Colour(0xff1b2228), 2560, 1800, false));
    g.fillAll();
    return image;
}

// Shared body of all the paint benchmarks. The processor, panel and target image are built once,
// and the loop times only the painting and the graphics context it needs. With oneLamp set,
// painting is clipped to the Rec item's area, as in a repaint of a single lamp.
void paintPanel(benchmark::State& state, bool photo, int width, int height, bool oneLamp)
{
    KIVStudioProcessor processor;
    processor.status.running = true;
    kiv::ui::PanelArt art;
    if (photo)
        art.photo = benchPhoto();
    // The model refers to the processor, which is declared first and so is destroyed after the
    // panel.
    kiv::ui::HardwarePanel panel(std::make_unique<PanelModel>(processor), art);
    panel.setSize(width, height);
    juce::Image target(juce::Image::ARGB, width, height, true);
    const auto rec = panel.items()[static_cast<std::size_t>(panel.findItem(kiv::ui::Control::Rec, 0))];
    // Rounds outward to whole pixels, so the clip covers every pixel that the item's area touches.
    const auto lampArea = panel.toComponent(kiv::ui::itemPaintArea(rec)).getSmallestIntegerContainer();
    for (auto _ : state)
    {
        // A new context on each pass starts with the full clip region and default drawing state,
        // so nothing carries over from the pass before.
        juce::Graphics g(target);
        if (oneLamp)
            g.reduceClipRegion(lampArea);
        panel.paint(g);
        benchmark::ClobberMemory();
    }
}

// The small size has half the width and height of the large one, so a quarter of the pixels;
// comparing the two shows how the cost grows with area.
void BM_PaintDrawn1280(benchmark::State& s) { paintPanel(s, false, 1280, 900, false); }
void BM_PaintDrawn2560(benchmark::State& s) { paintPanel(s, false, 2560, 1800, false); }
void BM_PaintPhoto1280(benchmark::State& s) { paintPanel(s, true, 1280, 900, false); }
void BM_PaintPhoto2560(benchmark::State& s) { paintPanel(s, true, 2560, 1800, false); }
void BM_PaintPhotoOneLamp1280(benchmark::State& s) { paintPanel(s, true, 1280, 900, true); }
void BM_PaintDrawnOneLamp1280(benchmark::State& s) { paintPanel(s, false, 1280, 900, true); }
} // namespace

BENCHMARK(BM_PaintDrawn1280)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDrawn2560)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPhoto1280)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPhoto2560)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPhotoOneLamp1280)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDrawnOneLamp1280)->Unit(benchmark::kMillisecond);
