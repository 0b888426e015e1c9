#pragma once

namespace kiv::drum::slotmessage
{
// The fixed status texts a slot can end up with after loading.
inline constexpr const char* missingFile = "missing file";
inline constexpr const char* invalidHeader = "invalid RIFF/WAVE header";
inline constexpr const char* oversizedChunk = "oversized chunk";
inline constexpr const char* shortFormatChunk = "short format chunk";
inline constexpr const char* truncatedFormatChunk = "truncated format chunk";
inline constexpr const char* truncatedDataChunk = "truncated data chunk";
inline constexpr const char* unsupportedFormat = "expected stereo 16-bit PCM WAV";
} // namespace kiv::drum::slotmessage
