#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Repaints the built-in artwork into this repository with artgen, built in
# ./build (configured as tools/build.sh does when there is none yet).
# Usage: tools/artgen.sh [--check]
#   --check writes nothing; it lists the committed files that differ from what
#   artgen paints here and exits with status 1 if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -gt 1 || ( $# -eq 1 && $1 != --check ) ]]; then
    echo "usage: tools/artgen.sh [--check]" >&2
    exit 2
fi
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if grep -q '^WHEEL_BUILD_TOOLS:BOOL=OFF' build/CMakeCache.txt; then
    echo "artgen.sh: build/ is configured without the tools; run cmake -B build -DWHEEL_BUILD_TOOLS=ON" >&2
    exit 1
fi
if ! cmake --build build --target artgen --parallel "$(nproc)" >build/artgen.log 2>&1; then
    cat build/artgen.log
    exit 1
fi
exec build/tools/artgen/artgen "$@" .
