#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <string>

namespace kiv::test
{
// A tolerant image comparison for rendering tests: font rasterising and
// anti-aliasing differ slightly between machines, so a pixel counts as
// different only beyond a per-channel tolerance, and the images match while
// the fraction of different pixels stays under a limit.
struct ImageDiffResult
{
    bool sizeMatches = false;
    double differingFraction = 1.0;
    int maxChannelDelta = 255;
};

inline ImageDiffResult diffImages(const juce::Image& a, const juce::Image& b, int channelTolerance)
{
    ImageDiffResult result;
    if (! a.isValid() || ! b.isValid() || a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return result;
    result.sizeMatches = true;
    result.maxChannelDelta = 0;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    long differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = da.getPixelColour(x, y);
            const auto cb = db.getPixelColour(x, y);
            const int delta =
                juce::jmax(std::abs(ca.getRed() - cb.getRed()), std::abs(ca.getGreen() - cb.getGreen()),
                           std::abs(ca.getBlue() - cb.getBlue()), std::abs(ca.getAlpha() - cb.getAlpha()));
            result.maxChannelDelta = juce::jmax(result.maxChannelDelta, delta);
            if (delta > channelTolerance)
                ++differing;
        }
    result.differingFraction = static_cast<double>(differing) / (static_cast<double>(a.getWidth()) * a.getHeight());
    return result;
}

// Compares an image with a stored PNG reference. With KIV_UPDATE_SNAPSHOTS=1
// in the environment the reference is (re)written instead and the check passes.
// The message says what went wrong when it fails.
inline bool matchesReference(const juce::Image& image, const juce::File& reference, int channelTolerance,
                             double maxDifferingFraction, std::string& message)
{
    if (const char* update = std::getenv("KIV_UPDATE_SNAPSHOTS"); update != nullptr && std::string(update) == "1")
    {
        reference.getParentDirectory().createDirectory();
        reference.deleteFile();
        juce::FileOutputStream out(reference);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream(image, out))
        {
            message = "could not write " + reference.getFullPathName().toStdString();
            return false;
        }
        return true;
    }
    const auto stored = juce::ImageFileFormat::loadFrom(reference);
    if (! stored.isValid())
    {
        message = "missing reference " + reference.getFullPathName().toStdString()
                  + " (run with KIV_UPDATE_SNAPSHOTS=1 to create it)";
        return false;
    }
    const auto diff = diffImages(image.convertedToFormat(juce::Image::ARGB),
                                 stored.convertedToFormat(juce::Image::ARGB), channelTolerance);
    if (! diff.sizeMatches)
    {
        message = "size differs from " + reference.getFileName().toStdString();
        return false;
    }
    if (diff.differingFraction > maxDifferingFraction)
    {
        message = reference.getFileName().toStdString() + ": " + std::to_string(diff.differingFraction * 100.0)
                  + "% of pixels differ (max channel delta " + std::to_string(diff.maxChannelDelta) + ")";
        return false;
    }
    return true;
}
} // namespace kiv::test
