#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures (once) and builds the project; quiet unless it fails.
# Usage: tools/build.sh [build folder, default build] [cmake options for the first configure]
# e.g. tools/build.sh build-qt6 -DWHEEL_QT_MAJOR=6
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
if [[ ! -f $dir/CMakeCache.txt ]]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
else
    # Configured again: what was not found the first time (a package
    # tools/deps.sh --test installed since, for the tests' own tools) is
    # looked for once more.
    cmake "$dir" >/dev/null
fi
if ! cmake --build "$dir" --parallel "$(nproc)" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"
    exit 1
fi
