#!/usr/bin/env bash
# Fails when a C++ file of ours differs from .clang-format's layout, and says
# how to fix it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2> build/format-check.log; then
    grep -m 20 "error:" build/format-check.log || true
    echo "Formatting differs from .clang-format. Fix it with:" >&2
    echo "  git ls-files '*.cpp' '*.h' | xargs clang-format -i" >&2
    exit 1
fi
