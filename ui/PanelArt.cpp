#include "ui/PanelArt.h"

namespace kiv::ui
{
// Placeholder until the generated artwork is embedded: the panel runs drawn.
PanelArt loadEmbeddedPanelArt() { return {}; }

juce::Typeface::Ptr panelLetteringTypeface() { return nullptr; }
} // namespace kiv::ui
