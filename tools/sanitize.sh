#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the unit tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan and runs them there. Any report
# fails the run. The end-to-end group (a real X server, timing-bound) and the
# packaging checks (they only repackage the same code) are left out.
# Extra arguments go to ctest, e.g. tools/sanitize.sh -R tst_form.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-asan
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

if [[ ! -f $dir/CMakeCache.txt ]]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DCMAKE_CXX_FLAGS="$sanitizers" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DWHEEL_BUILD_BENCH=OFF >/dev/null
fi
if ! cmake --build "$dir" --parallel "$(nproc)" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"
    exit 1
fi

supp=$PWD/tools/sanitizers
# Qt is built without frame pointers, so only the slow unwinder sees the Qt
# frames the leak suppressions name; twelve frames reach them and keep it quick.
export ASAN_OPTIONS="halt_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=12:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure --timeout 900 -LE e2e -E '^pkg_' "$@"

# Prize pictures decode, and the disc at the next wheel angle is drawn, on
# worker threads: the tests that drive them run once more under
# ThreadSanitizer, in build-tsan.
cd ..
tools/tsan.sh "$@"
