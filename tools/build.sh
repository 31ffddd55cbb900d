#!/usr/bin/env bash
# Configures (once) and builds the project in ./build; quiet unless it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
if ! cmake --build build --parallel "$(nproc)" >build/build.log 2>&1; then
    cat build/build.log
    exit 1
fi
