#pragma once

#include "ui/Control.h"
#include "ui/Model.h"
#include "ui/PanelArt.h"
#include "ui/PanelFrame.h"
#include "ui/PanelItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kiv::ui
{
// The front panel on screen: a 1280 x 900 unit panel scaled uniformly into the
// component. It owns the model it draws and drives.
class HardwarePanel : public juce::Component, private juce::Timer
{
public:
    using Item = PanelItem;
    using Kind = PanelItem::Kind;
    using enum PanelItem::Kind;

    // The invisible focusable child that stands for one item (ui/AccessControl.h).
    class AccessControl;

    // What the mouse and keyboard currently hold.
    struct InputState
    {
        int hoverIndex = -1;
        int pressedIndex = -1;
        bool holdRelease = false; // the held step key plays a note and needs its release
        float dragStartY = 0.0f;
        float dragStartValue = 0.0f;
        float dragValue = 0.0f; // the knob's unrounded position during a drag
        float dragLastY = 0.0f;
        float wheelTravel = 0.0f; // smooth-scroll travel not yet turned into steps
        int popupIndex = -1; // the knob whose value popup shows after a step
        juce::uint32 popupUntil = 0; // tick time the popup of a step ends
        bool muteLatched = false;
        bool soloLatched = false;
        bool patternSetLatched = false;
        bool shiftKeyDown = false;
        bool ribbonTouched = false;
    };

    // Milliseconds of a free-running counter; drives the lamp blink.
    using TickClock = std::function<juce::uint32()>;

    // Uses the artwork compiled into the program.
    explicit HardwarePanel(std::unique_ptr<Model> model);
    // Uses the given artwork (tests: an invalid photo selects the drawn look).
    HardwarePanel(std::unique_ptr<Model> model, PanelArt art);
    ~HardwarePanel() override;

    Model& model() { return *panelModel; }
    const Model& model() const { return *panelModel; }
    const std::vector<Item>& items() const { return panelItems; }
    // Starts the model's drum-folder choice (the editor's LOAD WAVS button).
    void loadWavs();

    // True when the panel picture decoded; otherwise the surface is drawn.
    bool photoMode() const { return photo.isValid(); }
    // The picture drawn for the size shown (invalid until drawn, or without a
    // renderer) and its pixels per panel unit. The timer draws it once the
    // size has settled; this draws it at once.
    const juce::Image& sizedPicture() const { return sized; }
    float sizedPictureDensity() const { return sizedDensity; }
    void renderPictureNow();
    void setTickClock(TickClock clock);

    // Geometry: panel units <-> component pixels.
    float panelScale() const { return scale; }
    juce::Point<float> panelOffset() const { return offset; }
    juce::Point<float> toPanel(juce::Point<float> componentPoint) const;
    juce::Rectangle<float> toComponent(juce::Rectangle<float> panelArea) const;
    // The last item whose rectangle holds the point (panel units), or -1.
    int hit(juce::Point<float> panelPoint) const;
    // Index of the item for (control, index), or -1.
    int findItem(Control control, int index) const;

    // Input, in component pixels. The JUCE mouse callbacks forward here.
    void pointerMove(juce::Point<float> position);
    void pointerExit();
    void pointerDown(juce::Point<float> position);
    void pointerDrag(juce::Point<float> position, bool fine);
    void pointerUp();
    // Mouse wheel over the item at the position: one step per notch (see
    // KnobScale); smooth scrolling gathers travel into steps.
    void wheel(juce::Point<float> position, float delta, bool smooth, bool fine);
    // Double-click: the knob at the position returns to its default.
    void pointerDoubleClick(juce::Point<float> position);
    // Moves a knob, ribbon or slider by whole steps (arrow keys, the wheel).
    void stepValue(int index, int steps, bool fine);
    // The item whose value popup shows now, or -1, and its text.
    int popupItem() const;
    juce::String popupText(int index) const;

    // Drag travel, in component pixels, that sweeps a knob's whole range.
    static constexpr float kKnobDragPixels = 250.0f;
    static constexpr float kKnobFineFactor = 0.25f;
    // How long the popup stays after a wheel or arrow step.
    static constexpr juce::uint32 kPopupMilliseconds = 1200;
    bool handlePanelKey(const juce::KeyPress& key);
    void setShiftKey(bool down);

    // Keyboard and accessibility activation of an item.
    void activate(int index);
    // Moves a knob, ribbon or slider to a normalised position.
    void adjust(int index, float value);
    void setRibbonTouch(bool touched);

    const InputState& inputState() const { return input; }
    bool isLit(const Item& item, const Snapshot& snap) const;
    juce::String accessibleName(const Item& item, const Snapshot& snap) const;
    // The status line for the hovered or focused item ("" with neither).
    juce::String readoutText(const Snapshot& snap) const;
    // Index of the item whose access control has keyboard focus, or -1.
    int focusedItem() const;

    AccessControl& accessControl(int index) { return *accessControls[static_cast<std::size_t>(index)]; }
    void updateAccessControls();

    // One timer tick: refreshes the access controls and repaints what changed
    // since the last tick. The areas requested are kept for inspection.
    void tick();
    const juce::RectangleList<int>& lastRepaintArea() const { return lastRepaint; }
    // Repaints only the parts of the panel whose drawn state changed.
    void repaintChanges();
    void repaintChanges(const Snapshot& snap);
    // What a paint now would draw.
    PanelFrame currentFrame() const { return captureFrame(panelModel->snapshot()); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void modifierKeysChanged(const juce::ModifierKeys& mods) override;
    void focusGained(FocusChangeType cause) override;

private:
    friend class AccessControl;

    void timerCallback() override;
    void createLayout();
    bool availableItem(int index) const;
    bool needsStepRelease(const Item& item) const;
    void notifyValueChanged(int index);
    void releaseUnavailableHolds();
    // Refreshes the access controls and returns the snapshot it used.
    Snapshot refreshAccessControls();
    PanelFrame captureFrame(const Snapshot& snap) const;
    juce::RectangleList<float> changedAreas(const PanelFrame& before, const PanelFrame& after) const;

    std::unique_ptr<Model> panelModel;
    PanelArt art;
    juce::Image photo; // prepared copy; invalid in drawn mode
    juce::Image smallPhoto; // the prepared copy at panel size when the picture is larger
    juce::Image badge; // 160 x 155 prepared copy; invalid without a badge
    std::vector<Item> panelItems;
    std::vector<std::unique_ptr<AccessControl>> accessControls;
    InputState input;
    TickClock clock;
    float scale = 1.0f;
    juce::Point<float> offset;
    void updatePictureDensity(float physicalScale);

    juce::Image sized; // the picture drawn at sizedDensity pixels per unit
    float sizedDensity = 0.0f;
    float wantedDensity = 0.0f; // panel scale times the screen's pixels per component pixel
    float physicalScale = 1.0f;
    int settledTicks = 0; // ticks since the wanted density last changed
    PanelFrame lastFrame;
    bool lastFrameValid = false;
    juce::RectangleList<int> lastRepaint;
};
} // namespace kiv::ui
