#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the project against Qt 5 (build/) and Qt 6 (build-qt6/) and runs every
# test of each on Qt's offscreen platform (the end-to-end group starts its own
# X server), then the sanitizer pass on the Qt 5 build.
# Extra arguments go to ctest, e.g. tools/test.sh -R tst_form.
# WHEEL_SKIP_SANITIZE=1 leaves the sanitizer pass out; WHEEL_SKIP_QT6=1 the Qt 6 build.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test

run_suite() {
    local dir=$1
    shift
    echo "== $dir: $(grep -m1 '^WHEEL_QT_MAJOR' "$dir/CMakeCache.txt" | sed 's/.*=/Qt /')"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 "$@")
}

tools/build.sh build
run_suite build "$@"
if [[ -z "${WHEEL_SKIP_QT6:-}" ]]; then
    tools/build.sh build-qt6 -DWHEEL_QT_MAJOR=6
    run_suite build-qt6 "$@"
fi
# The unit tests once more under AddressSanitizer and UBSan, in build-asan.
[[ -n "${WHEEL_SKIP_SANITIZE:-}" ]] || tools/sanitize.sh "$@"
