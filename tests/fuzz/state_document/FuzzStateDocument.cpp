// Feeds the state document's reader (byte scan, JUCE's parse, every check)
// and checks what an accepted document restores: every setting within its
// range, a store, pattern mutes within the parts, folders of UTF-8 and a
// valid song bank. The
// input is raw document bytes or an edit script (see fuzz/state/DocumentInput.h).
#include "core/SettingTable.h"
#include "state/StateDocument.h"
#include "state/TextCheck.h"

#include "fuzz/state/BankChecks.h"
#include "fuzz/state/DocumentInput.h"

#include <cmath>
#include <cstdint>

namespace
{
using namespace kiv;
using fuzz::require;

void checkRestored(const state::RestoredState& r)
{
    require(r.settings != nullptr && r.store != nullptr);
    require(r.store->current() >= 0 && r.store->current() < seq::kPatterns);
    for (const auto* d : core::settingTable())
        if (d->group != core::SettingGroup::Working)
            for (int i = 0; i < d->copies(); ++i)
            {
                const double v = d->get(*r.settings, i);
                require(std::isfinite(v) && v >= d->min && v <= d->max);
            }
    for (const auto mask : r.patternMutes)
        require(mask <= 0x3fff);
    require(state::isWellFormedUtf8(r.folder.toStdString()) && state::isWellFormedUtf8(r.synthPcmFolder.toStdString()));
    if (r.songs != nullptr)
        fuzz::requireValidBank(*r.songs);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto document = fuzz::documentFrom(data, size);
    state::RestoredState restored;
    if (state::readStateDocument(document.getData(), static_cast<int>(document.getSize()), restored))
        checkRestored(restored);
    return 0;
}
