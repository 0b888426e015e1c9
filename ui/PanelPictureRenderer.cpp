#include "ui/PanelPictureRenderer.h"

#include "ui/art/Parts.h"

#include <algorithm>

namespace kiv::ui
{
juce::Image renderPanelPictureAt(float pixelsPerUnit)
{
    panelart::Lettering lettering;
    if (! lettering.use(panelLetteringTypeface()))
        return {};
    // Beyond these the picture would take more memory than it is worth (3 pixels per unit
    // is 3840 x 2700, 41 MB).
    return panelart::renderPanelPicture(lettering, std::clamp(pixelsPerUnit, 0.25f, 3.0f));
}

PanelArt embeddedPanelArtWithRenderer()
{
    auto art = loadEmbeddedPanelArt();
    art.render = [](float pixelsPerUnit) { return renderPanelPictureAt(pixelsPerUnit); };
    return art;
}
} // namespace kiv::ui
