#!/usr/bin/env bash
# Builds the project and runs every test on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test
tools/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 "$@"
