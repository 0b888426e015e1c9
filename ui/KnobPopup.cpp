/*
 * Places and paints the value bubble of a knob. drawKnobPopup takes its rectangle from
 * knobPopupArea, so the drawn bubble and the reported area agree, and an empty text draws nothing.
 */
#include "ui/KnobPopup.h"

#include "ui/PanelLayout.h"
#include "ui/PanelLettering.h"
#include "ui/PanelPalette.h"

namespace kiv::ui
{
namespace
{
constexpr float kPopupWidth = 190.0f;
constexpr float kPopupHeight = 30.0f;
} // namespace

juce::Rectangle<float> knobPopupArea(const PanelItem& item)
{
    const auto b = item.bounds;
    float y = b.getY() - kPopupHeight - 4.0f;
    // Items with a top edge above 36 have no room: a top of 30 gives y = -4, so the bubble goes
    // below.
    if (y < 2.0f)
        y = b.getBottom() + 4.0f;
    const float x = juce::jlimit(2.0f, kPanelWidth - kPopupWidth - 2.0f, b.getCentreX() - kPopupWidth * 0.5f);
    return { x, y, kPopupWidth, kPopupHeight };
}

void drawKnobPopup(juce::Graphics& g, const PanelItem& item, const juce::String& text)
{
    if (text.isEmpty())
        return;
    using namespace palette;
    const auto area = knobPopupArea(item);
    g.setColour(ink.withAlpha(0.94f));
    g.fillRoundedRectangle(area, 6.0f);
    g.setColour(amber);
    // Insetting by half the 1.5 stroke keeps the outline inside the area.
    g.drawRoundedRectangle(area.reduced(0.75f), 6.0f, 1.5f);
    drawPanelLettering(g, text, area.reduced(8.0f, 2.0f), 19.0f, juce::Colours::white, ink,
                       juce::Justification::centred);
}
} // namespace kiv::ui
