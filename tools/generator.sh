#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds one of the generators of committed files (artgen: the artwork,
# soundgen: the sounds) in ./build, configured as tools/build.sh does when
# there is none yet, and runs it on this repository.
# Usage: tools/generator.sh artgen|soundgen [--check]
#   --check writes nothing; it lists the committed files that differ from
#   what the generator makes here and exits with status 1 if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-}
shift || true
if [[ ! $name =~ ^(artgen|soundgen)$ || $# -gt 1 || ( $# -eq 1 && $1 != --check ) ]]; then
    echo "usage: tools/$name.sh [--check]" >&2
    exit 2
fi
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if grep -q '^WHEEL_BUILD_TOOLS:BOOL=OFF' build/CMakeCache.txt; then
    echo "$name.sh: build/ is configured without the tools; run cmake -B build -DWHEEL_BUILD_TOOLS=ON" >&2
    exit 1
fi
if ! cmake --build build --target "$name" --parallel "$(nproc)" >"build/$name.log" 2>&1; then
    cat "build/$name.log"
    exit 1
fi
exec "build/tools/$name/$name" "$@" .
