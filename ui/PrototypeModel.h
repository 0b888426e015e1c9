/*
 * Turns panel input into changes of a processor's settings and reads the same settings back for
 * display. press() and setValue() write, value() and snapshot() read, so tempo, sounds and steps
 * live in the processor, while the model keeps little more than the view: two screen flags, the
 * part-edit page, shift and the last tap. Both directions go through selectedPart() and
 * effectivePage(), so the Value knob changes what the screen shows. The processor type has to
 * offer the settings, status, step grid and drum-folder calls used here.
 */
#pragma once

#include "ui/Model.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace kiv::ui
{
// Round to nearest, ties to even (the default floating-point rounding).
inline int roundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// A reduced panel straight on the processor's atomic settings: a PATTERN
// screen (tempo or length), a PART EDIT screen (wave, pitch or level),
// transport, tap tempo, pages, part selection and the step grid. The
// integrated model hands it everything it does not handle itself.
template <typename Processor>
class PrototypeModel : public Model
{
public:
    using Clock = std::chrono::steady_clock;

    explicit PrototypeModel(Processor& p) : processor(p) { }

    // Where tap times come from (tests replace it).
    void setClock(std::function<Clock::time_point()> clock) { now = std::move(clock); }

    bool partEditShown() const { return partEditShown_; }
    bool lengthShown() const { return lengthShown_; }
    int partEditPage() const { return effectivePage(); }
    bool shiftHeld() const { return shift; }
    void clearShift() { shift = false; }

    // press() asks this first, so the limits here also guard the index arithmetic there: 9 drum
    // parts and 5 synth parts make up parts 0 to 13, and 16 keys make one page of the grid.
    bool available(Control control, int index) const override
    {
        switch (control)
        {
            case Control::MasterVolume:
            case Control::TubeGain:
            case Control::Value:
            case Control::Up:
            case Control::Down:
            case Control::Pattern:
            case Control::PartEdit:
            case Control::Reset:
            case Control::Stop:
            case Control::PlayPause:
            case Control::Tap:
            case Control::Shift:
            case Control::PageLeft:
            case Control::PageRight:
            case Control::PitchGlide:
            case Control::Level: return true;
            case Control::DrumPart: return index >= 0 && index < 9;
            case Control::SynthPart: return index >= 0 && index < 5;
            case Control::StepKey: return index >= 0 && index < 16;
            default: return false;
        }
    }

    void press(Control control, int index, bool down) override
    {
        // Shift comes before the release check below, because letting go of it has to clear the
        // flag; the other controls act on the way down only.
        if (control == Control::Shift)
        {
            shift = down;
            return;
        }
        if (! down || ! available(control, index))
            return;
        auto& s = processor.settings;
        switch (control)
        {
            case Control::Up:
                // Moves from the effective page, not the stored one. On a synth part a stored 0
                // counts as 1, so Up stays at 1 and Down leads to 2 in one press; a drum part can
                // go up to 0.
                if (partEditShown_)
                    partEditPage_ = std::max(effectivePage() - 1, synthSelected() ? 1 : 0);
                else
                    lengthShown_ = false;
                break;
            case Control::Down:
                if (partEditShown_)
                    partEditPage_ = std::min(effectivePage() + 1, 2);
                else
                    lengthShown_ = true;
                break;
            case Control::Pattern: partEditShown_ = false; break;
            case Control::PartEdit: partEditShown_ = true; break;
            // -1 stands for no step, and snapshot() passes it on as no playing page. Reset leaves
            // running as it was, whereas Stop clears running and keeps the step.
            case Control::Reset: processor.status.playingStep = -1; break;
            case Control::Stop: processor.status.running = false; break;
            case Control::PlayPause: processor.status.running = ! processor.status.running.load(); break;
            case Control::Tap: tap(); break;
            case Control::PageLeft: s.page = std::max(s.page.load() - 1, 0); break;
            case Control::PageRight: s.page = std::min(s.page.load() + 1, 7); break;
            case Control::DrumPart: s.selectedPart = index; break;
            case Control::SynthPart: s.selectedPart = index + 9; break;
            case Control::StepKey:
            {
                const int part = selectedPart();
                // Page 2 with key 5 gives step 37. The clamp holds the result within 0 to 127 even
                // if the stored page is out of range.
                const int step = std::clamp(s.page.load(), 0, 7) * 16 + index;
                auto& flag = processor.stepGrid[static_cast<std::size_t>(part)][static_cast<std::size_t>(step)];
                flag = ! flag.load();
                break;
            }
            default: break;
        }
    }

    void setValue(Control control, int, float value) override
    {
        // Relies on the order of the Control enum: whatever is numbered after Level is turned away
        // here.
        if (toInt(control) > toInt(Control::Level))
            return;
        const float v = clampUnit(value);
        auto& s = processor.settings;
        const auto part = static_cast<std::size_t>(selectedPart());
        switch (control)
        {
            case Control::MasterVolume: s.master = v; break;
            case Control::TubeGain: s.tube = v; break;
            case Control::PitchGlide: s.pitch[part] = v; break;
            case Control::Level: s.level[part] = v; break;
            case Control::Value:
                // The knob follows the screen: tempo or length on PATTERN, otherwise wave (1 to
                // 207), pitch or level of the selected part. value() has to undo these formulas,
                // or the knob would show another position than the one it was set to.
                if (! partEditShown_)
                {
                    // Length runs from 16 to 128 steps: 0.5 gives 3.5, which rounds to the even 4
                    // and so to 80 steps. Tempo runs from 20 to 300, with 0.5 at 160.
                    if (lengthShown_)
                        s.patternLength = 16 * roundEven(7.0 * v) + 16;
                    else
                        s.bpm = roundEven(280.0 * v) + 20;
                }
                else if (effectivePage() == 0)
                    s.sample[part] = roundEven(206.0 * v) + 1;
                else if (effectivePage() == 1)
                    s.pitch[part] = v;
                else
                    s.level[part] = v;
                break;
            default: break;
        }
    }

    float value(Control control, int) const override
    {
        const auto& s = processor.settings;
        const auto part = static_cast<std::size_t>(selectedPart());
        switch (control)
        {
            case Control::MasterVolume: return s.master.load();
            case Control::TubeGain: return s.tube.load();
            case Control::PitchGlide: return s.pitch[part].load();
            case Control::Level: return s.level[part].load();
            case Control::Value:
                // Clamped: a pattern shorter than a bar would read below 0.
                if (! partEditShown_)
                {
                    // The inverse of setValue(): 80 steps give 80 / 16 - 1 = 4, so 4/7. The
                    // whole-number division drops an unfinished bar.
                    if (lengthShown_)
                        return clampUnit(static_cast<float>(s.patternLength.load() / 16 - 1) / 7.0f);
                    return clampUnit(static_cast<float>(s.bpm.load() - 20) / 280.0f);
                }
                if (effectivePage() == 0)
                    return static_cast<float>(s.sample[part].load() - 1) / 206.0f;
                return effectivePage() == 1 ? s.pitch[part].load() : s.level[part].load();
            default: return 0.5f;
        }
    }

    Snapshot snapshot() const override
    {
        // Fields not set below, such as mode and lamps, keep the defaults of Snapshot.
        Snapshot snap;
        const auto& s = processor.settings;
        const int part = selectedPart();
        const int page = s.page.load();
        const int playing = processor.status.playingStep.load();
        snap.part = part;
        snap.page = page;
        // Step 37 means playing page 2, step 5. The step is passed on just when that page is the
        // one shown; the page is passed on either way.
        snap.playPage = playing < 0 ? -1 : playing / 16;
        snap.playStep = playing >= 0 && playing / 16 == page ? playing % 16 : -1;
        snap.playing = processor.status.running.load();
        snap.wavCount = processor.drumLoadedCount();
        snap.shift = shift;

        if (partEditShown_)
        {
            const int shown = effectivePage();
            const auto p = static_cast<std::size_t>(part);
            snap.line1 = shown == 0 ? "WAVE" : shown == 1 ? "PITCH" : "LEVEL";
            // Pitch and level are stored as 0 to 1 and shown as 0 to 127; 0.5 gives 63.5, which
            // rounds to 64.
            const int number = shown == 0   ? s.sample[p].load()
                               : shown == 1 ? roundEven(127.0 * s.pitch[p].load())
                                            : roundEven(127.0 * s.level[p].load());
            snap.line2 = juce::String(number);
            // The kit's name for the sound, where its folder gives one.
            if (shown == 0)
                if (const auto name = processor.drumSlotName(number); name.isNotEmpty())
                    snap.line2 << " " << name;
            snap.title = "PART EDIT";
        }
        else
        {
            if (lengthShown_)
            {
                const int length = s.patternLength.load();
                // Whole bars of 16 steps, held within 1 to 8: a length of 40 shows 2, and 8 still
                // shows 1.
                const int bars = length < 16 ? 1 : std::min(length / 16, 8);
                snap.line1 = "LENGTH";
                snap.line2 = juce::String(bars) + " BARS";
            }
            else
            {
                snap.line1 = "TEMPO";
                snap.line2 = juce::String(s.bpm.load()) + " BPM";
            }
            snap.title = "PATTERN";
        }

        const int first = std::clamp(page, 0, 7) * 16;
        for (int i = 0; i < 16; ++i)
            snap.steps[static_cast<std::size_t>(i)] =
                processor.stepGrid[static_cast<std::size_t>(part)][static_cast<std::size_t>(first + i)].load();
        return snap;
    }

    void loadWavs() override
    {
        // Kept in a member because launchAsync returns at once and the chooser has to stay alive
        // until the dialog ends.
        chooser = std::make_unique<juce::FileChooser>("Choose numbered KIV WAV folder");
        chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                             [this](const juce::FileChooser& fc)
                             {
                                 const auto folder = fc.getResult();
                                 if (folder.isDirectory())
                                     processor.chooseDrumFolder(folder.getFullPathName());
                             });
    }

private:
    int selectedPart() const { return std::clamp(processor.settings.selectedPart.load(), 0, 13); }
    bool synthSelected() const { return selectedPart() >= 9; }
    // A synth part has no WAVE page.
    int effectivePage() const
    {
        // The stored page isn't changed here. With 0 stored, a synth part shows PITCH, and going
        // back to a drum part shows WAVE again unless Up or Down was pressed in between.
        const int page = std::clamp(partEditPage_, 0, 2);
        return synthSelected() && page < 2 ? 1 : page;
    }

    void tap()
    {
        // Uses the latest two taps, with no averaging. A gap of 500 ms gives 120 BPM; the limits
        // of 200 and 3000 ms give 300 and 20, the ends of the knob's range. 700 ms gives 85, as
        // the division drops the fraction.
        const auto t = now();
        if (lastTap)
        {
            const auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - *lastTap).count();
            if (d >= 200 && d <= 3000)
                processor.settings.bpm = static_cast<int>(60000 / d);
        }
        // Stored even when the gap was refused, so after a long pause the first tap starts a new
        // count and the second can set the tempo.
        lastTap = t;
    }

    Processor& processor;
    bool partEditShown_ = false;
    bool lengthShown_ = false;
    int partEditPage_ = 0;
    bool shift = false;
    std::optional<Clock::time_point> lastTap;
    // A steady clock, so a change of the system time can't distort the gap between taps.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace kiv::ui
