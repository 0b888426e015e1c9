#pragma once

#include <filesystem>

// The folders the build generated (tools/CMakeLists.txt); the test target depends on them.
inline std::filesystem::path factoryKitFolder() { return std::filesystem::path(KIV_FACTORY_DIR) / "Factory Kit"; }
inline std::filesystem::path factoryPcmFolder() { return std::filesystem::path(KIV_FACTORY_DIR) / "Factory PCM"; }
