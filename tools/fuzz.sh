#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (tests/fuzz) with clang, libFuzzer, AddressSanitizer
# and UBSan in build-fuzz, and runs each for a bounded time.
# Usage: tools/fuzz.sh [seconds, default 300] [target] [extra libFuzzer options]
# The targets are prizes (prize files and pictures), record (the record of
# the draws, jilu.csv), sections (the prize file's [draw] and [sound]) and
# list (the participants' lists: text, CSV, pasted text, .xlsx, mingdan.csv).
# Named, one target runs, its output on the terminal; else all of them run
# side by side, each for the seconds given, each with its log in
# build-fuzz/logs/<target>.log, and their final figures are printed.
# Each target's growing corpus stays in build-fuzz/corpus/<target>
# (WHEEL_FUZZ_CORPUS to move the folder that holds them); an input that
# crashes, hangs or runs out of memory lands in build-fuzz/artifacts/<target>:
# copy it into tests/fuzz/regressions/<target>/, where the normal test run
# replays it (tests fuzz_regressions, fuzz_record_regressions,
# fuzz_sections_regressions, fuzz_list_regressions), and fix the cause.
# An input taking over 2 s counts as a hang: the program must draw its frame
# or read its files well within that, and a picture a few bytes long costing
# seconds is a fault (a later -timeout= among the extra options overrides it).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(prizes record sections list)
seconds=${1:-300}
shift || true
if [[ ! $seconds =~ ^[0-9]+$ ]]; then
    echo "usage: tools/fuzz.sh [seconds] [$(IFS='|'; echo "${targets[*]}")] [libFuzzer options]" >&2
    exit 2
fi
if [[ $# -gt 0 && $1 != -* ]]; then
    if [[ ! " ${targets[*]} " =~ " $1 " ]]; then
        echo "no fuzz target '$1'; there are: ${targets[*]}" >&2
        exit 2
    fi
    targets=("$1")
    shift
fi
dir=build-fuzz
corpora=${WHEEL_FUZZ_CORPUS:-$dir/corpus}
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

tools/deps.sh --test
if [[ ! -f $dir/CMakeCache.txt ]]; then
    cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$instrument" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DWHEEL_BUILD_FUZZER=ON -DWHEEL_BUILD_BENCH=OFF >/dev/null
else
    cmake "$dir" >/dev/null # a target added since the first configure
fi
if ! cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log"
    exit 1
fi

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
# Leak checks stay with tools/sanitize.sh: Qt keeps caches for the life of
# the process, which libFuzzer's per-input leak check would report.
fuzz() {
    local target=$1
    shift
    local dict=()
    [[ -f tests/fuzz/$target.dict ]] && dict=(-dict="tests/fuzz/$target.dict")
    mkdir -p "$corpora/$target" "$dir/artifacts/$target" tests/fuzz/regressions/"$target"
    "$dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 \
        -max_len=65536 "${dict[@]}" -artifact_prefix="$dir/artifacts/$target/" \
        -print_final_stats=1 "$@" "$corpora/$target" tests/fuzz/seeds/"$target" tests/fuzz/regressions/"$target"
}

if [[ ${#targets[@]} -eq 1 ]]; then
    fuzz "${targets[0]}" "$@"
    exit
fi
mkdir -p "$dir/logs"
pids=()
for target in "${targets[@]}"; do
    fuzz "$target" "$@" >"$dir/logs/$target.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        status=clean
    else
        status="FAILED (see $dir/logs/$target.log and $dir/artifacts/$target/)"
        failed=1
    fi
    # The last status line (coverage, features, corpus) and the final figures.
    echo "== $target: $status"
    grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$dir/logs/$target.log" | tail -n 1 || true
    grep -E '^stat::' "$dir/logs/$target.log" || true
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.* fuzz: |.*runtime error)' "$dir/logs/$target.log" | head -n 5 || true
done
exit "$failed"
