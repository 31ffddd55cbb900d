#!/usr/bin/env bash
# Builds the project and runs every test on Qt's offscreen platform (the
# end-to-end group starts its own X server), then the sanitizer pass.
# WHEEL_SKIP_SANITIZE=1 leaves the sanitizer pass out.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test
tools/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 "$@"
cd ..
# The unit tests once more under AddressSanitizer and UBSan, in build-asan.
[[ -n "${WHEEL_SKIP_SANITIZE:-}" ]] || tools/sanitize.sh "$@"
