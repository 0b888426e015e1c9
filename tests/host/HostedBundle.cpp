#include "host/HostedBundle.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kiv::test
{
namespace
{
// A new instance loads the factory content from the user's home when it is
// installed there. LV2 hosts look for bundles in ~/.lv2, where the built one
// is linked, as the quick start installs it.
struct TestHome
{
    TestHome()
        // One home per process: ctest runs these tests side by side.
        : path(std::filesystem::temp_directory_path() / ("kiv-host-test-home-" + std::to_string(getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / ".lv2");
        const std::filesystem::path bundle(KIV_LV2_BUNDLE);
        std::filesystem::create_directory_symlink(bundle, path / ".lv2" / bundle.filename());
        setenv("HOME", path.c_str(), 1);
    }
    ~TestHome() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};
const TestHome home;

// The VST3 wrapper names a parameter by its ID's hash, kept to 31 bits; the
// LV2 wrapper by a URI under the plug-in's own, which JUCE's host marks as a
// designated URI.
juce::String hostIdOf(PluginFormat format, const juce::String& id)
{
    if (format == PluginFormat::Vst3)
        return juce::String(static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu);
    return juce::String("des:") + kLv2Uri + ":" + id;
}

// The LV2 wrapper keeps the document as one base64 string property.
struct Lv2Payload
{
    int start = -1;
    int end = -1;
};

// JUCE's VST3 wrapper appends its own data to the component state: a zero
// word, a small value tree, that tree's size and a closing name.
void dropVst3WrapperData(juce::MemoryBlock& state)
{
    const juce::String magic("JUCEPrivateData");
    const auto tail = static_cast<std::size_t>(magic.length());
    const auto size = state.getSize();
    if (size < tail + 2 * sizeof(juce::int64))
        return;
    const auto* bytes = static_cast<const char*>(state.getData());
    if (juce::String(bytes + size - tail, tail) != magic)
        return;
    juce::int64 privateSize = 0;
    std::memcpy(&privateSize, bytes + size - tail - sizeof(juce::int64), sizeof(juce::int64));
    const auto wrapper = static_cast<std::size_t>(privateSize) + tail + 2 * sizeof(juce::int64);
    if (privateSize >= 0 && wrapper <= size)
        state.setSize(size - wrapper);
}

Lv2Payload findLv2Payload(const juce::String& turtle)
{
    const auto key = juce::String("<") + kLv2Uri + ":StateString>";
    const int at = turtle.indexOf(key);
    if (at < 0)
        return {};
    const int open = turtle.indexOfChar(at + key.length(), '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    if (close < 0)
        return {};
    return { open + 1, close };
}
} // namespace

const char* nameOf(PluginFormat format)
{
    return format == PluginFormat::Vst3 ? "VST3" : "LV2";
}

const std::filesystem::path& testHome()
{
    return home.path;
}

HostedPlugin loadBundle(PluginFormat format, double rate, int block)
{
    HostedPlugin hosted;
    juce::OwnedArray<juce::PluginDescription> found;
    std::unique_ptr<juce::AudioPluginFormat> host;
    if (format == PluginFormat::Vst3)
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        host->findAllTypesForFile(found, KIV_VST3_BUNDLE);
    }
    else
    {
        // JUCE's LV2 host reads the bundles in the usual places when it starts
        // and then names a plug-in by its URI.
        host = std::make_unique<juce::LV2PluginFormat>();
        host->findAllTypesForFile(found, kLv2Uri);
    }
    if (found.isEmpty())
    {
        hosted.error = "no plug-in found";
        return hosted;
    }

    hosted.description = *found[0];
    hosted.instance = host->createInstanceFromDescription(hosted.description, rate, block, hosted.error);
    return hosted;
}

juce::AudioProcessorParameter* parameterWithId(PluginFormat format, juce::AudioProcessor& hosted, const juce::String& id)
{
    const auto wanted = hostIdOf(format, id);
    for (auto* parameter : hosted.getParameters())
        if (const auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (withId->getParameterID() == wanted)
                return parameter;
    return nullptr;
}

juce::MemoryBlock documentIn(PluginFormat format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock document;
    if (format == PluginFormat::Vst3)
    {
        // The VST3 host keeps the wrapper's XML; our document opens its component state.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize())))
            document.fromBase64Encoding(xml->getChildElementAllSubText("IComponent", {}));
        dropVst3WrapperData(document);
        return document;
    }
    const auto turtle = hostState.toString();
    const auto payload = findLv2Payload(turtle);
    if (payload.start >= 0)
        document.fromBase64Encoding(turtle.substring(payload.start, payload.end));
    return document;
}

juce::MemoryBlock withDocument(PluginFormat format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& document)
{
    juce::MemoryBlock result;
    if (format == PluginFormat::Vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
        auto* component = xml == nullptr ? nullptr : xml->getChildByName("IComponent");
        if (component == nullptr)
            return result;
        component->deleteAllTextElements();
        component->addTextElement(document.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary(*xml, result);
        return result;
    }
    const auto turtle = hostState.toString();
    const auto payload = findLv2Payload(turtle);
    if (payload.start < 0)
        return result;
    const auto replaced = turtle.replaceSection(payload.start, payload.end - payload.start, document.toBase64Encoding());
    result.append(replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    return result;
}
} // namespace kiv::test
