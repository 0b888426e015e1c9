#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs the whole test suite,
# then builds and runs it all again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test that uses more than one
# thread under ThreadSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kiv_install_packages

# One layout for the whole tree: a formatting difference fails at once.
mkdir -p "$KIV_ROOT/build"
"$KIV_ROOT/scripts/check-format.sh"

BUILD="$KIV_ROOT/build/test"
kiv_configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKIV_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
kiv_build "$BUILD"
"$KIV_ROOT/scripts/check-tidy.sh" "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j "$KIV_JOBS" --timeout 600

# Everything again, the plug-in and the VST3 host test included, under
# AddressSanitizer and UndefinedBehaviorSanitizer.
SAN="$KIV_ROOT/build/sanitize"
kiv_configure "$SAN" -DCMAKE_BUILD_TYPE=Debug -DKIV_WERROR=ON -DKIV_ENGINE_ONLY=OFF -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF
kiv_build "$SAN"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$SAN" --output-on-failure -j "$KIV_JOBS" --timeout 900

# Every test that runs more than one thread, once more under ThreadSanitizer:
# the hand-off rings and published copies (whose patterns are shared), song
# capture, the sample workers, offline blocks waiting for them and the shared
# bank cache, the audio block while edits are published from another thread,
# the play head read while blocks publish it, files of a song render on several
# workers, the editor opened, closed, exporting and cancelling while blocks
# play, host value texts read while a kit is published, and a kit imported on
# its thread.
TSAN="$KIV_ROOT/build/thread-sanitize"
kiv_configure "$TSAN" -DCMAKE_BUILD_TYPE=Debug -DKIV_WERROR=ON -DKIV_ENGINE_ONLY=OFF -DKIV_TSAN=ON -DKIV_BUILD_BENCH=OFF
kiv_build "$TSAN" --target handoff_tests core_tests dsp_metronome_tests song_capture_tests song_render_tests plugin_tests integration_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$TSAN" --output-on-failure -j "$KIV_JOBS" --timeout 900 \
    -L "handoff|core|dsp|song|plugin|integration" \
    -R "Published|SpscRing|LiveCaptureHandOff|SampleWorkers|OfflineBounce|Pipeline.ProcessingNeitherAllocatesNorLocks|Pipeline.LoadedDrumFolder|RenderWavs.ParallelFilesEqualSerialOnes|RenderWavs.CancelStopsWithinABlock|SharedStore|InstrumentThreads|BankCache.SimultaneousRequests|EditorLifecycle|EditorExport.Closing|EditorExport.Cancel|PlayHeadSlot|HostParameterText.WaveParameters|EditorFixture.ImportKit"

echo "All tests passed."
