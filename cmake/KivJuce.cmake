# JUCE from Debian's juce-modules-source. Debian strips JUCE's bundled copies of
# zlib, libpng, libjpeg, FLAC and Ogg Vorbis, so those come from the system.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KIV_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    zlib libpng libjpeg flac vorbis vorbisenc vorbisfile ogg)

add_library(kiv_juce_system_libs INTERFACE)
target_link_libraries(kiv_juce_system_libs INTERFACE PkgConfig::KIV_SYSTEM_CODECS)
target_compile_definitions(kiv_juce_system_libs INTERFACE
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0)
