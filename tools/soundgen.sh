#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Synthesises the program's sounds into this repository with soundgen, built
# in ./build (configured as tools/build.sh does when there is none yet).
# Usage: tools/soundgen.sh [--check]
#   --check writes nothing; it lists the committed sounds that differ from
#   what soundgen makes here and exits with status 1 if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -gt 1 || ( $# -eq 1 && $1 != --check ) ]]; then
    echo "usage: tools/soundgen.sh [--check]" >&2
    exit 2
fi
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if grep -q '^WHEEL_BUILD_TOOLS:BOOL=OFF' build/CMakeCache.txt; then
    echo "soundgen.sh: build/ is configured without the tools; run cmake -B build -DWHEEL_BUILD_TOOLS=ON" >&2
    exit 1
fi
if ! cmake --build build --target soundgen --parallel "$(nproc)" >build/soundgen.log 2>&1; then
    cat build/soundgen.log
    exit 1
fi
exec build/tools/soundgen/soundgen "$@" .
