#!/usr/bin/env bash
# Builds everything (plug-in, tests, benchmarks) and runs the whole test suite,
# then builds the engine libraries again under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs their tests.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kiv_install_packages

BUILD="$KIV_ROOT/build/test"
kiv_configure "$BUILD" -DCMAKE_BUILD_TYPE=Release
kiv_build "$BUILD"
ctest --test-dir "$BUILD" --output-on-failure -j "$KIV_JOBS" --timeout 600

SAN="$KIV_ROOT/build/sanitize"
kiv_configure "$SAN" -DCMAKE_BUILD_TYPE=Debug -DKIV_ENGINE_ONLY=ON -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=OFF
kiv_build "$SAN"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$SAN" --output-on-failure -j "$KIV_JOBS" --timeout 900

echo "All tests passed."
