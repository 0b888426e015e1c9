// Values the host set that a setting narrowed (a synth part's wave or edits
// outside the range of its mode): the host is told the value that plays, as a
// plain value change without a gesture, so its display and automation follow
// the instrument and its own automation is not recorded back as an edit.
#include "plugin/HostParameters.h"

#include <cmath>

bool heldValueDiffers(const KIVHostParameter& parameter, float held, float host)
{
    // A stepped parameter rounds the host's value to its nearest step; only a
    // value beyond that rounding was narrowed.
    const int steps = parameter.numSteps;
    const float rounding = steps > 1 ? 0.5f / static_cast<float>(steps - 1) : 0.0f;
    return std::abs(held - host) > rounding + 1.0e-4f;
}

void announceNarrowedHostParameters(const std::vector<KIVHostParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        if (parameter == nullptr || ! parameter->heldDiffersFromHost.exchange(false))
            continue;
        const float held = parameter->getValue();
        const float host = parameter->hostView.load();
        if (! heldValueDiffers(*parameter, held, host))
            continue;
        parameter->answeredHostValue.store(host);
        parameter->lastValue.store(held);
        parameter->hostView.store(held);
        parameter->sendValueChangedMessageToListeners(held);
    }
}
