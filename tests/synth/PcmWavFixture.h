#pragma once

#include "support/WavBytes.h"

namespace kiv::synth::test
{
using kiv::test::monoWav16;
using kiv::test::TempFolder;
using kiv::test::WavBytes;
using kiv::test::writeFile;
using kiv::test::writeText;
} // namespace kiv::synth::test
