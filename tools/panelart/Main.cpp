// kiv_panelart <font.ttf> <panel.jpg> <badge.png> [--preview <png>]
// Draws the panel picture and the badge that the program embeds. Everything
// in them is drawn by this program; nothing is traced from a photograph.
#include "ui/art/Parts.h"

#include <iostream>

namespace
{
bool writeImage(juce::ImageFileFormat& format, const juce::Image& image, const juce::File& file)
{
    // Written beside the target and moved into place, so a failed run never
    // leaves half a file that a later build would embed.
    const auto temp = file.getSiblingFile(file.getFileName() + ".part");
    temp.deleteFile();
    {
        juce::FileOutputStream out(temp);
        if (! out.openedOk() || ! format.writeImageToStream(image, out))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.moveFileTo(file);
}

juce::Image halfSize(const juce::Image& image)
{
    juce::Image small(juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, true);
    juce::Graphics g(small);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(image, small.getBounds().toFloat());
    return small;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    juce::String preview;
    if (const int at = args.indexOf("--preview"); at >= 0)
    {
        if (at + 1 >= args.size())
        {
            std::cerr << "--preview needs a file name\n";
            return 2;
        }
        preview = args[at + 1];
        args.removeRange(at, 2);
    }
    if (args.size() != 3)
    {
        std::cerr << "usage: kiv_panelart <font.ttf> <panel.jpg> <badge.png> [--preview <png>]\n";
        return 2;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    kiv::panelart::Lettering lettering;
    if (! lettering.load(cwd.getChildFile(args[0])))
    {
        std::cerr << "cannot load the lettering face " << args[0] << "\n";
        return 1;
    }

    const auto picture = kiv::panelart::renderPanelPicture(lettering);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(0.9f);
    if (! writeImage(jpeg, picture.convertedToFormat(juce::Image::RGB), cwd.getChildFile(args[1])))
    {
        std::cerr << "cannot write " << args[1] << "\n";
        return 1;
    }
    juce::PNGImageFormat png;
    if (! writeImage(png, kiv::panelart::renderBadge(lettering, 320, 310), cwd.getChildFile(args[2])))
    {
        std::cerr << "cannot write " << args[2] << "\n";
        return 1;
    }
    if (preview.isNotEmpty() && ! writeImage(png, halfSize(picture), cwd.getChildFile(preview)))
    {
        std::cerr << "cannot write " << preview << "\n";
        return 1;
    }
    return 0;
}
