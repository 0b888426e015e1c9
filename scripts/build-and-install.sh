#!/usr/bin/env bash
# Builds KIV Studio in Release, installs the VST3 and LV2 plug-ins where hosts
# look for them (~/.vst3, ~/.lv2), the stand-alone program and kiv-render
# (~/.local/bin), and renders a few bars of the default groove to a WAV file,
# directly and as a song export through kiv-render.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kiv_install_packages

BUILD="$KIV_ROOT/build/release"
kiv_configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF
kiv_build "$BUILD" --target KIVStudio_VST3 KIVStudio_LV2 KIVStudio_Standalone kiv_render_demo kiv-render kiv_factory_content_files

ARTEFACTS="$BUILD/plugin/KIVStudio_artefacts/Release"
VST3_DIR="${HOME}/.vst3"
LV2_DIR="${HOME}/.lv2"
BIN_DIR="${HOME}/.local/bin"
mkdir -p "$VST3_DIR" "$LV2_DIR" "$BIN_DIR"
rm -rf "$VST3_DIR/KIV Studio.vst3" "$LV2_DIR/KIV Studio.lv2"
cp -R "$ARTEFACTS/VST3/KIV Studio.vst3" "$VST3_DIR/"
cp -R "$ARTEFACTS/LV2/KIV Studio.lv2" "$LV2_DIR/"
install -m 755 "$ARTEFACTS/Standalone/KIV Studio" "$BIN_DIR/KIV Studio"
install -m 755 "$BUILD/tools/render/kiv-render" "$BIN_DIR/kiv-render"

# The factory kit and PCM waves go where the editor's folder choosers start.
CONTENT_DIR="$HOME/.local/share/KIV Studio"
mkdir -p "$CONTENT_DIR"
for folder in "Factory Kit" "Factory PCM"; do
    rm -rf "$CONTENT_DIR/$folder"
    cp -R "$BUILD/factory/$folder" "$CONTENT_DIR/"
done

echo "Installed: $VST3_DIR/KIV Studio.vst3"
echo "Installed: $LV2_DIR/KIV Studio.lv2"
echo "Installed: $BIN_DIR/KIV Studio"
echo "Installed: $BIN_DIR/kiv-render"
echo "Installed: $CONTENT_DIR/Factory Kit"
echo "Installed: $CONTENT_DIR/Factory PCM"

# A few bars of the default groove, to hear that everything works.
DEMO="$KIV_ROOT/build/kiv-studio-demo.wav"
"$BUILD/tools/demo/kiv_render_demo" "$DEMO" "$CONTENT_DIR/Factory Kit" "$CONTENT_DIR/Factory PCM" 4 > /dev/null
echo "Demo: $DEMO"

# The same groove as a saved state with a short song, exported by kiv-render:
# the mix, the fourteen stems and a MIDI file of the song.
DEMO_STATE="$KIV_ROOT/build/kiv-studio-demo.kivstate"
DEMO_EXPORT="$KIV_ROOT/build/kiv-studio-demo-export"
"$BUILD/tools/demo/kiv_render_demo" --state "$DEMO_STATE" "$CONTENT_DIR/Factory Kit" "$CONTENT_DIR/Factory PCM" 2 > /dev/null
"$BIN_DIR/kiv-render" "$DEMO_STATE" "$DEMO_EXPORT" --stems --midi
echo "Demo export: $DEMO_EXPORT"
