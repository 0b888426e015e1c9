#pragma once

#include "support/WavBytes.h"

namespace kiv::drum::test
{
using kiv::test::TempFolder;
using kiv::test::WavBytes;
} // namespace kiv::drum::test
