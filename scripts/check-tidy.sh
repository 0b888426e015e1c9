#!/usr/bin/env bash
# Static analysis of our own sources with the checks in .clang-tidy, warnings
# as errors. Takes the build folder whose compile_commands.json to use.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="$1"
jobs="${KIV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
git ls-files '*.cpp' | grep -v '^tests/\|^bench/' \
    | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2> >(grep -v "warnings generated" >&2)
