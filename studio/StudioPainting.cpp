// The studio page's own drawing (titles, the timeline lane with its positions
// and event dots, the strip labels), the event list rows, and the mouse on the lane.
#include "studio/StudioText.h"
#include "studio/StudioView.h"

#include <algorithm>

namespace kiv::studio
{
namespace
{
constexpr float kPixelsPerQuarter = 14.0f;
constexpr int kLaneLeft = 20;
constexpr int kLaneHeight = 100;
constexpr float kWheelPixels = 80.0f;

const juce::Colour background(0xff17222a);
const juce::Colour laneColour(0xff253a46);
const juce::Colour positionColour(0xff4a8caa);
const juce::Colour selectedColour(0xffe99763);
const juce::Colour eventDotColour(0xffffd46e);
const juce::Colour oddRowColour(0xff22333d);
const juce::Colour evenRowColour(0xff1b2b35);
const juce::Colour playsElsewhereColour(0xffffd46e);
} // namespace

void StudioView::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int top = laneTop();
    g.fillAll(background);

    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(20.0f));
    g.drawText("SONG ARRANGEMENT", 20, 8, 310, 28, juce::Justification::centredLeft);

    g.setColour(laneColour);
    g.fillRoundedRectangle(juce::Rectangle<float>(float(kLaneLeft), float(top), float(w - 40), float(kLaneHeight)),
                           6.0f);

    const auto& song = bank.edit;
    const auto starts = timeline().starts;
    const float right = float(w - 20);
    g.setFont(juce::Font(12.0f));
    for (std::size_t i = 0; i < song.positions.size(); ++i)
    {
        const float x = float(kLaneLeft) + kPixelsPerQuarter * float(starts[i]) - scroll;
        const float width = kPixelsPerQuarter * float(starts[i + 1] - starts[i]);
        if (x + width < float(kLaneLeft) || x > right)
            continue;
        g.setColour(i == selectedPosition ? selectedColour : positionColour);
        g.fillRoundedRectangle(x + 1.0f, float(top + 6), std::max(width - 2.0f, 3.0f), 54.0f, 3.0f);
        const auto& position = song.positions[i];
        g.setColour(juce::Colours::black);
        const juce::Rectangle<float> label(x + 5.0f, float(top + 9), width - 8.0f, 20.0f);
        g.drawText(positionLabel(int(i), position.pattern), label, juce::Justification::centredLeft, false);
        if (position.noteOffset != 0)
            g.drawText(noteOffsetText(position.noteOffset), label.withY(float(top + 33)),
                       juce::Justification::centredLeft, false);
    }

    g.setColour(eventDotColour);
    for (const auto& event : song.events)
    {
        if (event.position >= song.positions.size())
            continue;
        const float x =
            float(kLaneLeft) + kPixelsPerQuarter * float(starts[event.position] + event.beat) - scroll - 2.0f;
        if (x >= float(kLaneLeft) && x <= right)
            g.fillRect(x, float(top + 70), 4.0f, 4.0f);
    }

    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(17.0f));
    g.drawText("MIXER", 20, top + 152, 200, 25, juce::Justification::centredLeft);
    g.drawText("RECORDED EVENTS", 20, top + 395, 240, 25, juce::Justification::centredLeft);
    const int s = std::max(40, (w - 40) / kMixerParts);
    g.setFont(juce::Font(14.0f));
    for (int k = 0; k < kMixerParts; ++k)
        g.drawText(partLabel(k), 20 + k * s, top + 179, s - 4, 20, juce::Justification::centred);
    g.setFont(juce::Font(12.0f));
    g.setColour(playsElsewhereColour);
    for (int k = 0; k < kMixerParts; ++k)
    {
        const auto& plays = playsOn[std::size_t(k)];
        if (plays.isNotEmpty() && plays != outputText(strips[std::size_t(k)].output))
            g.drawText(juce::String(juce::CharPointer_UTF8("\xe2\x86\x92 ")) + plays, 20 + k * s, top + 224, s - 4, 14,
                       juce::Justification::centred);
    }
}

void StudioView::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& events = bank.edit.events;
    g.fillAll(selected ? positionColour : (row % 2 == 1 ? oddRowColour : evenRowColour));
    if (row < 0 || row >= int(events.size()))
        return;
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(14.0f));
    g.drawText(eventRowText(events[std::size_t(row)]), 8, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void StudioView::mouseDown(const juce::MouseEvent& event)
{
    if (recording)
        return;
    const auto at = event.position;
    const int top = laneTop();
    if (at.x < float(kLaneLeft) || at.x > float(getWidth() - 20) || at.y < float(top)
        || at.y > float(top + kLaneHeight))
        return;
    const double quarter = (double(at.x) - kLaneLeft + double(scroll)) / double(kPixelsPerQuarter);
    const int index = song::positionAt(timeline().starts, quarter);
    if (index < 0)
        return;
    selectedPosition = std::size_t(index);
    sync();
    repaint();
    if (onPositionSelected)
        onPositionSelected(index);
}

void StudioView::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const auto at = event.position;
    const int top = laneTop();
    if (at.x < float(kLaneLeft) || at.x > float(getWidth() - 20) || at.y < float(top)
        || at.y > float(top + kLaneHeight))
    {
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }
    scroll = std::max(0.0f, scroll - kWheelPixels * wheel.deltaY);
    repaint();
}
} // namespace kiv::studio
