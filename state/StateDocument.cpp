/*
 * Converts the studio's state to one binary tree document and back. Saving gathers settings, grid,
 * patches, mutes, songs, patterns and effects under a root node and serialises it. Loading checks
 * the raw bytes, then the tree's shape, then fills the result section by section. Root and part
 * settings are read first because the default patches and the pattern rebuilt from the grid depend
 * on them. Single bad settings fall back or are clamped, but a damaged section refuses the whole
 * document. The result may then be partly filled, so a caller must use it only after a return of
 * true.
 */
#include "state/StateDocument.h"

#include "integration/LegacyStoreReader.h"
#include "core/SettingTable.h"
#include "seq/StoreCodec.h"
#include "state/SongBankTree.h"
#include "state/TextCheck.h"
#include "state/ValueTreeScan.h"
#include "synth/EncodedPatch.h"
#include "synth/Parameter.h"

#include <cmath>
#include <new>

namespace kiv::state
{
namespace
{
using core::SettingDeclaration;
using core::SettingGroup;
using core::SettingType;

// These names are part of the saved format. After renaming the root or part type, earlier
// documents would be refused; after renaming an optional section, it would read as absent.
const juce::Identifier rootType { "KIVStudio" };
const juce::Identifier partType { "Part" };
const juce::Identifier synthPatchType { "SynthPatch" };
const juce::Identifier patternMutesType { "PatternMutes" };
const juce::Identifier songsType { "Songs" };
const juce::Identifier sequencerType { "Sequencer" };
const juce::Identifier effectStateType { "EffectState" };
const juce::Identifier effectType { "Effect" };
const juce::Identifier routeType { "Route" };

// The document nests four deep (root, part, patch); anything deeper is damage.
constexpr int kMaxDepth = 8;
// Fourteen low bits, 0..16383; readPatternMutes refuses a mask outside that range.
constexpr int kMaxPatternMask = 0x3fff;

// Copies of a root setting share one node, so each needs its own key, numbered from 1: index 0 of
// a repeated key "x" is "x1". The group functions use the bare key, as there each copy has a node
// of its own.
juce::String keyOf(const SettingDeclaration& d, int index)
{
    return d.count > 1 ? juce::String(d.key) + juce::String(index + 1) : juce::String(d.key);
}

// Settings are handed over as double; the declared type decides which kind of value is stored, and
// numberOf accepts all three on the way back.
juce::var valueOf(const SettingDeclaration& d, const core::Settings& s, int index)
{
    const double v = d.get(s, index);
    switch (d.type)
    {
        case SettingType::Float: return v;
        case SettingType::Int: return static_cast<int>(v);
        case SettingType::Bool: return v != 0.0;
    }
    return {};
}

// Writes every setting of a group for one copy (part, slot) into a tree.
void writeGroup(juce::ValueTree& tree, const core::Settings& s, SettingGroup group, int index)
{
    for (const auto* d : core::settingTable())
        if (d->group == group)
            tree.setProperty(d->key, valueOf(*d, s, index), nullptr);
}

// A number from a stored value; strings and other kinds read as missing.
bool numberOf(const juce::var& v, double& out)
{
    // Bool counts as a number because valueOf stores switches that way; true reads as 1.0.
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
    {
        out = static_cast<double>(v);
        return true;
    }
    return false;
}

// Reads one setting: missing or unreadable properties keep the default,
// out-of-range values are brought into range.
void readSetting(const juce::ValueTree& tree, const juce::String& key, const SettingDeclaration& d, int index,
                 core::Settings& s)
{
    double v = 0.0;
    if (const auto* stored = tree.getPropertyPointer(key); stored != nullptr && numberOf(*stored, v))
        core::storeClamped(s, d, index, v);
}

void readGroup(const juce::ValueTree& tree, SettingGroup group, int index, core::Settings& s)
{
    for (const auto* d : core::settingTable())
        if (d->group == group)
            readSetting(tree, d->key, *d, index, s);
}

// A text property; other kinds, and text that is not UTF-8, read as missing
// (turning a stored NaN into text is undefined behaviour in JUCE, and JUCE
// reads past the end of broken UTF-8 when it works on a path).
juce::String textOf(const juce::ValueTree& tree, const juce::Identifier& key)
{
    const auto* stored = tree.getPropertyPointer(key);
    if (stored == nullptr || ! stored->isString())
        return {};
    const auto text = stored->toString();
    return isWellFormedUtf8(text.toStdString()) ? text : juce::String();
}

// A flag from a number or a bool; other kinds read as missing (JUCE's flag for
// a string trims it first, which reads past the end of broken UTF-8).
bool flagOf(const juce::ValueTree& tree, const juce::Identifier& key)
{
    double v = 0.0;
    const auto* stored = tree.getPropertyPointer(key);
    return stored != nullptr && numberOf(*stored, v) && v != 0.0;
}

// The limit of 2.0e9 lies just inside the int range, since converting a larger double would be
// undefined. Fractions are cut toward zero, so 2.9 reads as 2. Callers pass -1 for a version that
// must be present, which makes a missing one fail their check.
int intOf(const juce::ValueTree& tree, const juce::Identifier& key, int fallback)
{
    double v = 0.0;
    const auto* stored = tree.getPropertyPointer(key);
    if (stored == nullptr || ! numberOf(*stored, v) || ! std::isfinite(v) || std::abs(v) > 2.0e9)
        return fallback;
    return static_cast<int>(v);
}

// Values are stored by parameter name, so reordering the table does not disturb saved patches,
// while renaming a parameter loses its saved value.
juce::ValueTree synthPatchTree(const synth::PartState& state)
{
    juce::ValueTree patch(synthPatchType);
    patch.setProperty("version", synth::encodedPatchVersion, nullptr);
    for (int k = 0; k < synth::parameterCount; ++k)
        patch.setProperty(synth::parameterSpecs[static_cast<std::size_t>(k)].name,
                          state.values[static_cast<std::size_t>(k)], nullptr);
    return patch;
}

juce::ValueTree partTree(const SavedState& state, int part)
{
    juce::ValueTree tree(partType);
    writeGroup(tree, *state.settings, SettingGroup::Part, part);
    // Drum settings go into the same node as the general part settings, so keys of the two groups
    // must not collide.
    if (part < core::kDrumParts)
        writeGroup(tree, *state.settings, SettingGroup::DrumPart, part);
    for (int step = 0; step < core::kGridSteps; ++step)
        tree.setProperty("s" + juce::String(step),
                         state.grid[static_cast<std::size_t>(part)][static_cast<std::size_t>(step)], nullptr);
    // Synth patches are indexed from the first synth part, not from part 0.
    if (part >= core::kFirstSynthPart)
        tree.appendChild(synthPatchTree(state.synthParts[static_cast<std::size_t>(part - core::kFirstSynthPart)]),
                         nullptr);
    return tree;
}

// Effects and routes carry no index of their own: their place among the children is their number.
// All effects come first, then all routes, and readEffectState relies on exactly that order.
juce::ValueTree effectStateTree(const core::Settings& s)
{
    juce::ValueTree tree(effectStateType);
    tree.setProperty("version", 1, nullptr);
    writeGroup(tree, s, SettingGroup::EffectState, 0);
    for (int e = 0; e < core::kEffects; ++e)
    {
        juce::ValueTree effect(effectType);
        writeGroup(effect, s, SettingGroup::Effect, e);
        tree.appendChild(effect, nullptr);
    }
    for (int p = 0; p < core::kParts; ++p)
    {
        juce::ValueTree route(routeType);
        writeGroup(route, s, SettingGroup::Route, p);
        tree.appendChild(route, nullptr);
    }
    return tree;
}

bool readEffectState(const juce::ValueTree& tree, core::Settings& s)
{
    constexpr int kChildren = core::kEffects + core::kParts;
    if (intOf(tree, "version", -1) != 1 || tree.getNumChildren() != kChildren)
        return false;
    // All child types are checked before the first setting is read, so a tree of the wrong shape
    // changes no settings.
    for (int c = 0; c < kChildren; ++c)
        if (! tree.getChild(c).hasType(c < core::kEffects ? effectType : routeType))
            return false;
    readGroup(tree, SettingGroup::EffectState, 0, s);
    for (int e = 0; e < core::kEffects; ++e)
        readGroup(tree.getChild(e), SettingGroup::Effect, e, s);
    for (int p = 0; p < core::kParts; ++p)
        readGroup(tree.getChild(core::kEffects + p), SettingGroup::Route, p, s);
    return true;
}

// Version 2 is the format written today and version 1 goes through the legacy reader. A missing
// version reads as -1 and is refused, as is a "data" property that is not binary. When decoding
// fails, `out.store` may already be set.
bool readSequencer(const juce::ValueTree& tree, RestoredState& out)
{
    const auto* data = tree.getPropertyPointer("data");
    const auto* block = data != nullptr ? data->getBinaryData() : nullptr;
    if (block == nullptr)
        return false;
    switch (intOf(tree, "version", -1))
    {
        case 2:
            out.store = std::make_unique<seq::Store>();
            return seq::decodePatternStore(block->getData(), block->getSize(), *out.store);
        case 1: out.store = integration::readLegacyStore(*block); return out.store != nullptr;
        default: return false;
    }
}

bool readPatternMutes(const juce::ValueTree& tree, PatternMutes& masks)
{
    for (int p = 0; p < seq::kPatterns; ++p)
    {
        // A missing or unreadable mask counts as 0, but a number out of range refuses the
        // document. Masks read before the bad one have been written by then.
        const int mask = intOf(tree, juce::Identifier("p" + juce::String(p)), 0);
        if (mask < 0 || mask > kMaxPatternMask)
            return false;
        masks[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(mask);
    }
    return true;
}

// A synth part's patch: the default with the part tree's level and pan, then
// the saved patch on top when there is one.
bool readSynthPatch(const juce::ValueTree& part, const core::Settings& s, int partIndex, synth::Patch& patch)
{
    patch = synth::Patch {};
    const auto p = static_cast<std::size_t>(partIndex);
    // Both are rounded to the nearest step, halves away from zero: level 0.5 becomes 63.5 and then
    // 64, pan -0.5 becomes -31.5 and then -32. The part's settings must have been read before
    // this.
    patch.level = static_cast<int>(std::lround(std::clamp(s.level[p].load(), 0.0f, 1.0f) * 127.0f));
    patch.pan = static_cast<int>(std::lround(std::clamp(s.pan[p].load(), -1.0f, 1.0f) * 63.0f));
    const auto saved = part.getChildWithName(synthPatchType);
    if (! saved.isValid())
        return true;
    // The default patch is turned into parameter values first, so a parameter absent from the
    // saved patch keeps its default, or the level and pan set above, instead of becoming 0.
    synth::PartState prepared;
    prepared.load(patch);
    synth::EncodedPatch encoded;
    encoded.version = intOf(saved, "version", -1);
    for (int k = 0; k < synth::parameterCount; ++k)
    {
        const auto kk = static_cast<std::size_t>(k);
        encoded.values[kk] = intOf(saved, synth::parameterSpecs[kk].name, prepared.values[kk]);
    }
    return synth::decode(encoded, patch);
}

// An old document without a pattern store: pattern 0 is rebuilt from the grid.
std::unique_ptr<seq::Store> storeFromGrid(const StepGrid& grid, int patternLength)
{
    auto store = std::make_unique<seq::Store>();
    auto& pattern = store->editPattern();
    // Rounds up to whole blocks of 16 steps: 16 gives 1, 17 gives 2.
    pattern.setLength((patternLength + 15) / 16);
    for (int part = 0; part < core::kParts; ++part)
        for (int step = 0; step < core::kGridSteps; ++step)
            pattern.setStep(part, step, grid[static_cast<std::size_t>(part)][static_cast<std::size_t>(step)], 60, 75);
    // Must follow the edits, since it is what puts the edited pattern into slot 0.
    store->write(0);
    return store;
}

bool readChecked(const void* data, int size, RestoredState& out)
{
    // The order matters: `size` is known to be positive before it is cast to an unsigned type, and
    // the bytes have passed the structure check before JUCE parses them.
    if (data == nullptr || size <= 0 || ! isWellFormedValueTree(data, static_cast<std::size_t>(size), kMaxDepth))
        return false;
    const auto root = juce::ValueTree::readFromData(data, static_cast<std::size_t>(size));
    if (! root.hasType(rootType) || root.getNumChildren() < core::kParts)
        return false;
    // A document without a version counts as version 1; one newer than this code knows is refused.
    const int version = intOf(root, "version", 1);
    if (version < 1 || version > kDocumentVersion)
        return false;
    // Parts are found by position, so the first children must all be parts. The sections behind
    // them are looked up by name and may come in any order.
    for (int p = 0; p < core::kParts; ++p)
        if (! root.getChild(p).hasType(partType))
            return false;

    out.settings = std::make_unique<core::Settings>();
    auto& s = *out.settings;
    // Root settings come before everything else because the pattern length among them is needed if
    // the store has to be rebuilt.
    for (const auto* d : core::settingTable())
        if (d->group == SettingGroup::Root)
            for (int i = 0; i < d->copies(); ++i)
                readSetting(root, keyOf(*d, i), *d, i, s);
    out.folder = textOf(root, "folder");
    out.synthPcmFolder = textOf(root, "synthPcmFolder");
    // A zoom that is not one of the levels is forgotten, not refused: the
    // window then opens at the size that fits the screen.
    if (const int zoom = intOf(root, "editorZoom", 0); isEditorZoom(zoom))
        out.editorZoom = zoom;

    for (int p = 0; p < core::kParts; ++p)
    {
        const auto part = root.getChild(p);
        readGroup(part, SettingGroup::Part, p, s);
        if (p < core::kDrumParts)
            readGroup(part, SettingGroup::DrumPart, p, s);
        for (int step = 0; step < core::kGridSteps; ++step)
            out.grid[static_cast<std::size_t>(p)][static_cast<std::size_t>(step)] =
                flagOf(part, juce::Identifier("s" + juce::String(step)));
        if (p >= core::kFirstSynthPart)
        {
            const auto synth = static_cast<std::size_t>(p - core::kFirstSynthPart);
            if (! readSynthPatch(part, s, p, out.patches[synth]))
                return false;
            // Tells a patch that was really saved from one made of defaults, which look alike in
            // `patches`.
            out.patchSaved[synth] = part.getChildWithName(synthPatchType).isValid();
        }
    }

    if (const auto sequencer = root.getChildWithName(sequencerType); sequencer.isValid())
    {
        if (! readSequencer(sequencer, out))
            return false;
    }
    else
    {
        // From version 4 on a document must hold its patterns, so their absence is damage. Up to
        // version 3 the grid read above stands in for them.
        if (version >= 4)
            return false;
        out.store = storeFromGrid(out.grid, s.patternLength.load());
    }

    // Songs, mutes and effects are optional: when absent, their part of `out` is left as it was.
    // When present but invalid, they refuse the document.
    if (const auto songs = root.getChildWithName(songsType); songs.isValid())
    {
        out.songs = std::make_unique<song::Bank>();
        if (! song::fromValueTree(songs, *out.songs))
            return false;
    }

    if (const auto mutes = root.getChildWithName(patternMutesType); mutes.isValid())
        if (! readPatternMutes(mutes, out.patternMutes))
            return false;

    if (const auto effects = root.getChildWithName(effectStateType); effects.isValid())
    {
        if (! readEffectState(effects, s))
            return false;
        // Set only after a complete read, so a caller can tell saved effect settings from
        // defaults.
        out.hasEffectState = true;
    }
    return true;
}
} // namespace

// Parts are appended before any other child because the reader takes the first children as parts
// 0, 1, 2 and so on.
juce::ValueTree buildStateDocument(const SavedState& state)
{
    juce::ValueTree root(rootType);
    root.setProperty("version", kDocumentVersion, nullptr);
    for (const auto* d : core::settingTable())
        if (d->group == SettingGroup::Root)
            for (int i = 0; i < d->copies(); ++i)
                root.setProperty(keyOf(*d, i), valueOf(*d, *state.settings, i), nullptr);
    root.setProperty("folder", state.folder, nullptr);
    root.setProperty("synthPcmFolder", state.synthPcmFolder, nullptr);
    // An unlisted zoom is left out, and the reader then finds the fallback 0, which is no valid
    // level either.
    if (isEditorZoom(state.editorZoom))
        root.setProperty("editorZoom", state.editorZoom, nullptr);

    for (int p = 0; p < core::kParts; ++p)
        root.appendChild(partTree(state, p), nullptr);

    juce::ValueTree mutes(patternMutesType);
    for (int p = 0; p < seq::kPatterns; ++p)
        mutes.setProperty("p" + juce::String(p), static_cast<int>(state.patternMutes[static_cast<std::size_t>(p)]),
                          nullptr);
    root.appendChild(mutes, nullptr);

    // A tree node can have only one parent, so a copy is attached and the caller's tree stays
    // where it is.
    root.appendChild(state.songs.createCopy(), nullptr);

    juce::ValueTree sequencer(sequencerType);
    // This number selects the decoder in readSequencer and must change together with the format of
    // the data.
    sequencer.setProperty("version", 2, nullptr);
    sequencer.setProperty("data", juce::MemoryBlock(state.sequencer.data(), state.sequencer.size()), nullptr);
    root.appendChild(sequencer, nullptr);

    root.appendChild(effectStateTree(*state.settings), nullptr);
    return root;
}

void writeStateDocument(const SavedState& state, juce::MemoryBlock& out)
{
    // With false, earlier content of `out` is replaced, not extended. The block gets its exact
    // size when the stream is destroyed, so `out` is complete only after this function returns.
    juce::MemoryOutputStream stream(out, false);
    buildStateDocument(state).writeToStream(stream);
}

bool readStateDocument(const void* data, int size, RestoredState& out)
{
    // A damaged document, or one too big for the memory left, is simply not
    // applied: nothing may throw back into the host.
    try
    {
        return readChecked(data, size, out);
    }
    catch (...)
    {
        return false;
    }
}

// Used for both saving and loading, so a level added here is at once written and accepted. Only
// exact matches count: 110 is not rounded to 100 or 125.
bool isEditorZoom(int percent)
{
    return percent == 75 || percent == 100 || percent == 125 || percent == 150 || percent == 200;
}
} // namespace kiv::state
