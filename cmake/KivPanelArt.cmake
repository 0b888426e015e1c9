# The panel artwork compiled into the program: the panel picture and the badge,
# drawn at build time by kiv_panelart (tools/panelart), and the lettering face.
# Included from ui/CMakeLists.txt; defines kiv_panel_art, the small library of
# the artwork loader and its binary data, which KIVStudio links.
#
# JUCE's juce_add_binary_data wants its files to exist when CMake configures
# and does not rebuild when they change, so generated files go through the
# same tool (juceaide binarydata) with dependencies of our own.

# Upright: slanted lettering reads worse at the small sizes a laptop shows.
set(KIV_PANEL_LETTERING_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf
    CACHE FILEPATH "The condensed bold face embedded for panel lettering")
set(KIV_PANEL_FONT ${KIV_PANEL_LETTERING_FONT})
if(NOT EXISTS "${KIV_PANEL_FONT}")
    message(FATAL_ERROR "The panel lettering face ${KIV_PANEL_FONT} is missing. "
                        "Install the Debian package fonts-dejavu-extra (scripts/common.sh lists it).")
endif()

set(KIV_PANEL_ART_DIR ${CMAKE_BINARY_DIR}/panelart CACHE INTERNAL "Generated panel artwork")
set(KIV_PANEL_PHOTO ${KIV_PANEL_ART_DIR}/kiv1-panel.jpg)
set(KIV_PANEL_BADGE ${KIV_PANEL_ART_DIR}/lumo-badge.png)
# A half-size copy of the picture, for looking at it.
set(KIV_PANEL_PREVIEW ${KIV_PANEL_ART_DIR}/kiv1-panel-preview.png)
file(MAKE_DIRECTORY ${KIV_PANEL_ART_DIR})

add_custom_command(
    OUTPUT ${KIV_PANEL_PHOTO} ${KIV_PANEL_BADGE} ${KIV_PANEL_PREVIEW}
    COMMAND kiv_panelart ${KIV_PANEL_FONT} ${KIV_PANEL_PHOTO} ${KIV_PANEL_BADGE} --preview ${KIV_PANEL_PREVIEW}
    DEPENDS kiv_panelart ${KIV_PANEL_FONT}
    COMMENT "Drawing the panel picture and the badge"
    VERBATIM)

set(KIV_PANEL_DATA_DIR ${KIV_PANEL_ART_DIR}/code)
set(KIV_PANEL_DATA_LIST ${KIV_PANEL_ART_DIR}/input_file_list)
file(MAKE_DIRECTORY ${KIV_PANEL_DATA_DIR})
# Rewritten only when its text changes, so a reconfigure embeds nothing anew.
file(CONFIGURE OUTPUT ${KIV_PANEL_DATA_LIST} CONTENT "${KIV_PANEL_PHOTO}\n${KIV_PANEL_BADGE}\n${KIV_PANEL_FONT}\n")
set(KIV_PANEL_DATA_SOURCES
    ${KIV_PANEL_DATA_DIR}/BinaryData1.cpp
    ${KIV_PANEL_DATA_DIR}/BinaryData2.cpp
    ${KIV_PANEL_DATA_DIR}/BinaryData3.cpp)
add_custom_command(
    OUTPUT ${KIV_PANEL_DATA_SOURCES} ${KIV_PANEL_DATA_DIR}/PanelArtData.h
    COMMAND juce::juceaide binarydata KivPanelArtData PanelArtData.h ${KIV_PANEL_DATA_DIR} ${KIV_PANEL_DATA_LIST}
    DEPENDS ${KIV_PANEL_PHOTO} ${KIV_PANEL_BADGE} ${KIV_PANEL_FONT} ${KIV_PANEL_DATA_LIST}
    COMMENT "Embedding the panel artwork"
    VERBATIM)

add_library(kiv_panel_art STATIC
    ${PROJECT_SOURCE_DIR}/ui/PanelArt.cpp
    ${KIV_PANEL_DATA_SOURCES}
    ${KIV_PANEL_DATA_DIR}/PanelArtData.h)
target_include_directories(kiv_panel_art PRIVATE ${PROJECT_SOURCE_DIR} ${KIV_PANEL_DATA_DIR})
target_link_libraries(kiv_panel_art PRIVATE kiv_juce_headers)
set_source_files_properties(${PROJECT_SOURCE_DIR}/ui/PanelArt.cpp PROPERTIES COMPILE_OPTIONS "${KIV_WARNINGS}")
