#include "ui/PanelArt.h"

#include "PanelArtData.h"

namespace kiv::ui
{
namespace
{
// An image that does not decode comes back invalid.
juce::Image decode(const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
}
} // namespace

PanelArt loadEmbeddedPanelArt()
{
    PanelArt art;
    art.photo = decode(KivPanelArtData::kiv1panel_jpg, KivPanelArtData::kiv1panel_jpgSize);
    art.badge = decode(KivPanelArtData::lumobadge_png, KivPanelArtData::lumobadge_pngSize);
    return art;
}

juce::Typeface::Ptr panelLetteringTypeface()
{
    // Made once: every panel shares the face for the life of the program.
    static const juce::Typeface::Ptr face = []() -> juce::Typeface::Ptr
    {
        auto t = juce::Typeface::createSystemTypefaceFor(
            KivPanelArtData::DejaVuSansCondensedBold_ttf,
            static_cast<size_t>(KivPanelArtData::DejaVuSansCondensedBold_ttfSize));
        if (t == nullptr || t->getName().isEmpty())
            return nullptr;
        return t;
    }();
    return face;
}
} // namespace kiv::ui
