#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the prize-file and prize-picture fuzz target (tests/fuzz) with clang,
# libFuzzer, AddressSanitizer and UBSan in build-fuzz, and runs it for a
# bounded time. Usage: tools/fuzz.sh [seconds, default 300] [extra libFuzzer options]
# The growing corpus stays in build-fuzz/corpus (WHEEL_FUZZ_CORPUS to move it);
# an input that crashes, hangs or runs out of memory lands in
# build-fuzz/artifacts: copy it into tests/fuzz/regressions/, where the normal
# test run replays it (test fuzz_regressions), and fix the cause.
# An input taking over 2 s counts as a hang: the program must draw its frame
# well within that, and a picture a few bytes long costing seconds is a fault
# (a later -timeout= among the extra options overrides it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true
dir=build-fuzz
corpus=${WHEEL_FUZZ_CORPUS:-$dir/corpus}
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

tools/deps.sh --test
if [[ ! -f $dir/CMakeCache.txt ]]; then
    cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$instrument" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DWHEEL_BUILD_FUZZER=ON -DWHEEL_BUILD_BENCH=OFF >/dev/null
fi
if ! cmake --build "$dir" --parallel "$(nproc)" --target fuzz_prizes >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"
    exit 1
fi

mkdir -p "$corpus" "$dir/artifacts"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
# Leak checks stay with tools/sanitize.sh: Qt keeps caches for the life of
# the process, which libFuzzer's per-input leak check would report.
exec "$dir/tests/fuzz/fuzz_prizes" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
    -max_len=65536 -dict=tests/fuzz/prizes.dict -artifact_prefix="$dir/artifacts/" \
    -print_final_stats=1 "$@" "$corpus" tests/fuzz/seeds tests/fuzz/regressions
