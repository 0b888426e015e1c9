# The code that draws the panel picture and the badge. The build-time tool
# (tools/panelart) draws the embedded copies with it; the plug-in draws the
# picture again at the size it is shown at. Only JUCE's graphics module.
set(KIV_PANEL_ART_DRAW_SOURCES
    ${PROJECT_SOURCE_DIR}/ui/art/Effects.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/Lettering.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/Surface.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/Fixtures.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/Knobs.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/Keys.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/Legends.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/Badge.cpp
    ${PROJECT_SOURCE_DIR}/ui/art/PanelPicture.cpp)
