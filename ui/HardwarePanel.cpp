/*
 * Shows the panel model as a scaled picture with live lamps, knobs and display, and repaints only
 * what changed. On each timer tick the access controls are refreshed, and their snapshot is turned
 * into a PanelFrame, compared with the last one and reduced to areas to repaint. paint() captures
 * a frame of its own and hands it to the photo or the drawn painter. Layout, hit testing and
 * changed areas use panel units; scale and offset convert them to component pixels. A sharper
 * picture is rendered for the current pixel density once resizing has settled.
 */
#include "ui/HardwarePanel.h"

#include "ui/AccessControl.h"
#include "ui/KnobPopup.h"
#include "ui/PanelLamps.h"
#include "ui/PanelLayout.h"
#include "ui/PanelPainter.h"
#include "ui/PanelPhoto.h"
#include "ui/PanelPictureRenderer.h"

#include <cmath>

namespace kiv::ui
{
HardwarePanel::HardwarePanel(std::unique_ptr<Model> model)
    : HardwarePanel(std::move(model), embeddedPanelArtWithRenderer())
{
}

HardwarePanel::HardwarePanel(std::unique_ptr<Model> model, PanelArt artwork)
    : panelModel(std::move(model)), art(std::move(artwork)), clock([] { return juce::Time::getMillisecondCounter(); })
{
    // Images are prepared once here, never while painting.
    photo = preparePanelPhoto(art.photo);
    // A copy at one pixel per panel unit is made only if the photo is larger than that; otherwise
    // smallPhoto stays empty.
    if (photo.getWidth() > static_cast<int>(kPanelWidth) || photo.getHeight() > static_cast<int>(kPanelHeight))
        smallPhoto = photo.rescaled(static_cast<int>(kPanelWidth), static_cast<int>(kPanelHeight),
                                    juce::Graphics::highResamplingQuality);
    badge = prepareBadge(art.badge);

    createLayout();
    accessControls.reserve(panelItems.size());
    for (std::size_t i = 0; i < panelItems.size(); ++i)
    {
        accessControls.push_back(std::make_unique<AccessControl>(*this, static_cast<int>(i)));
        addAndMakeVisible(*accessControls.back());
    }

    setOpaque(true);
    setWantsKeyboardFocus(true);
    // This calls resized(), which places the access controls, so the items and controls must
    // already exist.
    setSize(1280, 900);
    updateAccessControls();
    startTimerHz(30);
}

HardwarePanel::~HardwarePanel()
{
    // No tick may run while the members are being taken down.
    stopTimer();
    // The access controls refer back to the panel; they go first.
    accessControls.clear();
}

void HardwarePanel::createLayout()
{
    const auto layout = makePanelLayout();
    panelItems.insert(panelItems.end(), layout.begin(), layout.end());
}

void HardwarePanel::loadWavs() { panelModel->loadWavs(); }

void HardwarePanel::setTickClock(TickClock tickClock) { clock = std::move(tickClock); }

// The inverse of toComponent: with scale 2 and offset (10, 0), component point (30, 40) is panel
// point (10, 20).
juce::Point<float> HardwarePanel::toPanel(juce::Point<float> p) const { return (p - offset) / scale; }

juce::Rectangle<float> HardwarePanel::toComponent(juce::Rectangle<float> r) const { return (r * scale) + offset; }

int HardwarePanel::hit(juce::Point<float> p) const
{
    // Searched from the end, so where items overlap the later one wins. Right and bottom edges are
    // excluded, so a point on a shared edge belongs to one neighbour only.
    for (int i = static_cast<int>(panelItems.size()) - 1; i >= 0; --i)
    {
        const auto& b = panelItems[static_cast<std::size_t>(i)].bounds;
        if (p.x >= b.getX() && p.y >= b.getY() && p.x < b.getRight() && p.y < b.getBottom())
            return i;
    }
    return -1;
}

int HardwarePanel::findItem(Control control, int index) const
{
    for (std::size_t i = 0; i < panelItems.size(); ++i)
        if (panelItems[i].control == control && panelItems[i].index == index)
            return static_cast<int>(i);
    return -1;
}

bool HardwarePanel::isLit(const Item& item, const Snapshot& snap) const
{
    // The blink phase comes from the replaceable clock, so setTickClock() also controls when
    // blinking lamps count as lit.
    const LampContext context { input.muteLatched, input.soloLatched, input.patternSetLatched, input.shiftKeyDown,
                                blinkPhaseOn(clock()) };
    return isItemLit(item, snap, context);
}

int HardwarePanel::focusedItem() const
{
    for (std::size_t i = 0; i < accessControls.size(); ++i)
        if (accessControls[i]->hasKeyboardFocus(false))
            return static_cast<int>(i);
    return -1;
}

void HardwarePanel::resized()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The smaller ratio keeps the whole panel visible and undistorted. A component twice the
    // panel's width but of equal height gets scale 1 and a margin of half a panel width on either
    // side.
    scale = juce::jmin(w / kPanelWidth, h / kPanelHeight);
    if (scale <= 0.0f)
        scale = 1.0f; // an empty component still maps points without dividing by zero
    offset = { (w - kPanelWidth * scale) * 0.5f, (h - kPanelHeight * scale) * 0.5f };
    lastFrameValid = false; // a resize repaints everything
    // Uses the last known display factor; paint() supplies the current one.
    updatePictureDensity(physicalScale);
    updateAccessControls();
}

void HardwarePanel::updatePictureDensity(float screenScale)
{
    physicalScale = screenScale > 0.0f ? screenScale : 1.0f;
    // Picture pixels per panel unit: scale 1.5 on a display with factor 2 wants 3. A real change
    // restarts the settling count, while rounding noise below the threshold does not.
    const float wanted = scale * physicalScale;
    if (std::abs(wanted - wantedDensity) > 1.0e-4f)
    {
        wantedDensity = wanted;
        settledTicks = 0;
    }
}

void HardwarePanel::renderPictureNow()
{
    if (! art.render || ! photoMode() || wantedDensity <= 0.0f)
        return;
    auto picture = art.render(wantedDensity);
    // A failed render leaves the earlier picture and its density untouched.
    if (! picture.isValid())
        return;
    sized = std::move(picture);
    sizedDensity = wantedDensity;
    // The new picture changes every pixel, so comparing frames would miss it.
    lastFrameValid = false;
    repaint();
}

PanelFrame HardwarePanel::captureFrame(const Snapshot& snap) const
{
    PanelFrame frame;
    frame.snapshot = snap;
    frame.ribbonTouched = input.ribbonTouched;
    const bool blinkOn = blinkPhaseOn(clock());
    for (std::size_t i = 0; i < 3; ++i)
    {
        const int lamp = snap.lamps[static_cast<std::size_t>(kEffectSlotLamp) + i];
        // 0 means the slot lamp is at its default, 1 that it has a value but is dark now, and 2
        // that it is lit. A blinking lamp thus alternates between 1 and 2, and each change
        // triggers a repaint.
        frame.fxSlots[i] = lamp == LampDefault ? 0 : lampValueLit(lamp, blinkOn) ? 2 : 1;
    }

    const int focused = focusedItem();
    frame.items.resize(panelItems.size());
    for (std::size_t i = 0; i < panelItems.size(); ++i)
    {
        const auto& item = panelItems[i];
        auto& f = frame.items[i];
        // Loading waves does not depend on the model's state, so the model is not asked.
        f.available = item.control == Control::LoadWavs || panelModel->available(item.control, item.index);
        if (item.kind != KindKey)
            f.value = clampUnit(panelModel->value(item.control, item.index));
        else
            f.lit = isLit(item, snap);
        f.pressed = input.pressedIndex == static_cast<int>(i);
        f.focused = focused == static_cast<int>(i);
        if (const int part = partOfItem(item); part >= 0)
        {
            f.muted = snap.muted[static_cast<std::size_t>(part)];
            f.soloed = snap.soloed[static_cast<std::size_t>(part)];
        }
        f.playing = item.control == Control::StepKey && item.index == snap.playStep;
    }
    frame.readout = readoutText(snap);
    frame.popupItem = popupItem();
    if (frame.popupItem >= 0)
    {
        frame.popup = popupText(frame.popupItem);
        // The display shows what the knob sets while it moves (the dial's
        // own screen already does).
        const auto& item = panelItems[static_cast<std::size_t>(frame.popupItem)];
        if (item.control != Control::Value)
        {
            frame.snapshot.line1 = item.label;
            // Keeps what follows the first double space: "LEVEL  64" gives "64". Only the frame's
            // copy of the snapshot is altered, so the model's display text returns when the popup
            // goes.
            frame.snapshot.line2 = frame.popup.fromFirstOccurrenceOf("  ", false, false);
        }
    }
    return frame;
}

juce::RectangleList<float> HardwarePanel::changedAreas(const PanelFrame& a, const PanelFrame& b) const
{
    juce::RectangleList<float> areas;
    const auto& sa = a.snapshot;
    const auto& sb = b.snapshot;
    // Titles are compared in upper case, so a change of case alone repaints nothing.
    if (sa.line1 != sb.line1 || sa.line2 != sb.line2 || sa.title.toUpperCase() != sb.title.toUpperCase())
        areas.add(displayArea());
    if (a.readout != b.readout)
        areas.add(readoutArea().expanded(3.0f));
    if (a.popupItem != b.popupItem || a.popup != b.popup)
        for (const int index : { a.popupItem, b.popupItem })
            if (index >= 0 && index < static_cast<int>(panelItems.size()))
                areas.add(knobPopupArea(panelItems[static_cast<std::size_t>(index)]).expanded(3.0f));
    if (sa.page != sb.page || sa.playPage != sb.playPage)
        areas.add(pageLampArea());
    if (a.fxSlots != b.fxSlots)
        areas.add(fxSlotLampArea());
    if (sa.wavCount != sb.wavCount && ! photoMode())
        areas.add(waveCountArea());
    for (std::size_t i = 0; i < panelItems.size() && i < a.items.size() && i < b.items.size(); ++i)
    {
        // The touch state belongs to the frame, not to the item, so the item comparison alone
        // would miss it.
        const bool ribbonChanged = panelItems[i].control == Control::Ribbon && a.ribbonTouched != b.ribbonTouched;
        if (! (a.items[i] == b.items[i]) || ribbonChanged)
            areas.add(itemPaintArea(panelItems[i]));
    }
    return areas;
}

void HardwarePanel::repaintChanges() { repaintChanges(panelModel->snapshot()); }

void HardwarePanel::repaintChanges(const Snapshot& snap)
{
    const auto frame = captureFrame(snap);
    lastRepaint.clear();
    // After a resize or a new picture the last frame is no guide to what is on screen, so
    // everything is repainted.
    if (! lastFrameValid)
    {
        lastRepaint.add(getLocalBounds());
        repaint();
    }
    else
    {
        for (const auto& area : changedAreas(lastFrame, frame))
            lastRepaint.add(toComponent(area).getSmallestIntegerContainer().expanded(1));
        lastRepaint.consolidate();
        for (const auto& area : lastRepaint)
            repaint(area);
    }
    // The new frame becomes the baseline even when nothing changed.
    lastFrame = frame;
    lastFrameValid = true;
}

void HardwarePanel::tick()
{
    // Drawn anew only once a resize has settled (three ticks, 0.1 s), so a
    // window being dragged larger does not redraw the picture on every step.
    constexpr int kSettleTicks = 3;
    // The count rises only while the densities differ, because the increment is the last condition
    // tested.
    if (art.render && photoMode() && std::abs(wantedDensity - sizedDensity) > 1.0e-4f && ++settledTicks >= kSettleTicks)
        renderPictureNow();
    // The refresh's snapshot also decides what to repaint: one per tick.
    repaintChanges(refreshAccessControls());
}

void HardwarePanel::timerCallback() { tick(); }

void HardwarePanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff151c21));
    updatePictureDensity(g.getInternalContext().getPhysicalPixelScaleFactor());
    juce::Graphics::ScopedSaveState state(g);
    // From here on, drawing is in panel units.
    g.addTransform(juce::AffineTransform::scale(scale).translated(offset));

    const auto frame = captureFrame(panelModel->snapshot());
    // While a resize is settling the densities differ, and the painter gets an empty image in
    // place of the outdated one, along with the prepared photos.
    const bool sharp = sized.isValid() && std::abs(sizedDensity - wantedDensity) < 1.0e-4f;
    const PanelPaintInput in { panelItems, frame, photo, smallPhoto, badge, sharp ? sized : juce::Image() };
    if (photoMode())
        paintPhotoPanel(g, in);
    else
        paintDrawnPanel(g, in);
    drawControlReadout(g, frame.readout);
    // Drawn last so that the popup lies over the panel and the readout.
    if (frame.popupItem >= 0)
        drawKnobPopup(g, panelItems[static_cast<std::size_t>(frame.popupItem)], frame.popup);
}
} // namespace kiv::ui
