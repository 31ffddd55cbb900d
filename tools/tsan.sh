#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the tests that drive the worker threads (picture decodes, the frame
# cache's build and the thread that helps it, the disc drawn ahead, the
# record's writes) with ThreadSanitizer in build-tsan and runs them there.
# Any report fails the run.
# Qt itself is not instrumented; tools/sanitizers/tsan.supp names what that
# makes it report wrongly. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-tsan
tests=(tst_imageformats tst_picturebudget tst_picturecache tst_wheelrenderer tst_offthread tst_spin tst_draw tst_drawwindows fuzz_prizes_replay)

# Configured every time: the targets are built by name, which would not
# notice a test added since the last configure.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DWHEEL_BUILD_BENCH=OFF >/dev/null
if ! cmake --build "$dir" --parallel "$(nproc)" --target "${tests[@]}" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"
    exit 1
fi

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/sanitizers/tsan.supp"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
# Some kernels randomise the address space more than ThreadSanitizer's
# memory layout allows; without randomisation it always fits.
run=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
fi
"${run[@]}" ctest --output-on-failure --timeout 900 -R "^($(IFS='|'; echo "${tests[*]}" | sed 's/fuzz_prizes_replay/fuzz_regressions/'))\$" "$@"
