#include "ui/HardwarePanel.h"

namespace kiv::ui
{
HardwarePanel::HardwarePanel(std::unique_ptr<Model> model) : HardwarePanel(std::move(model), loadEmbeddedPanelArt()) { }

HardwarePanel::HardwarePanel(std::unique_ptr<Model> model, PanelArt artwork)
    : panelModel(std::move(model)), art(std::move(artwork))
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setSize(1280, 900);
    startTimerHz(30);
}

HardwarePanel::~HardwarePanel() { stopTimer(); }

void HardwarePanel::loadWavs() { panelModel->loadWavs(); }

void HardwarePanel::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff151c21)); }

void HardwarePanel::timerCallback() { repaint(); }
} // namespace kiv::ui
