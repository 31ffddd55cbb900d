#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU use of the wheel window idling with the ring turning, against the same
# window painting only a full-window blit and the same window drawing every
# layer at every frame from cached images, all 500 × 500 under Xvfb.
#
#   bench/xvfb_cpu.sh [build-folder] [display-number] [seconds]
#
# Each window runs alone for a warm-up, then its user + system time is read
# from /proc/PID/stat at the start and end of the measured interval. The
# repaint rate comes from the window's own count of paint events (see
# benchwindow.cpp). The real program is measured as well, for its CPU only:
# it takes no options, so it cannot report its repaints.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-92}"
seconds=${3:-10}
warmup=3
clk=$(getconf CLK_TCK)

[[ -x "$build/bench/bench_window" && -x "$build/app/luckywheel" ]] ||
    { echo "build bench_window and luckywheel in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 1280x1024
cp -r "$root/resources/pic" "$work/pic" # the sample prize pictures, found as ./pic/0.png ... ./pic/7.png

# measure NAME COMMAND...: prints "NAME cpu% repaints/s" (repaints "-" when not counted)
measure() {
    local name=$1
    shift
    (cd "$work" && exec "$@" >"$work/$name.log" 2>/dev/null) &
    app_pid=$!
    sleep "$warmup"
    local t0 c0 t1 c1
    t0=$(cpu_ticks "$app_pid")
    c0=$(tail -n 1 "$work/$name.log" || true)
    sleep "$seconds"
    t1=$(cpu_ticks "$app_pid")
    c1=$(tail -n 1 "$work/$name.log" || true)
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    local cpu rate="-"
    cpu=$(awk -v d=$((t1 - t0)) -v clk="$clk" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * d / clk / s }')
    if [[ -n "$c0" && -n "$c1" ]]; then
        rate=$(awk -v a="$c0" -v b="$c1" 'BEGIN { split(a, x, " "); split(b, y, " ");
            if (y[1] > x[1]) printf "%.1f", 1000 * (y[2] - x[2]) / (y[1] - x[1]); else print "-" }')
    fi
    echo "$name $cpu $rate"
}

wheel=$(measure wheel "$build/bench/bench_window")
blit=$(measure blit "$build/bench/bench_window" --blit)
cached=$(measure cached "$build/bench/bench_window" --cached)
program=$(measure program "$build/app/luckywheel")

read -r _ wheel_cpu wheel_rate <<<"$wheel"
read -r _ blit_cpu blit_rate <<<"$blit"
read -r _ cached_cpu cached_rate <<<"$cached"
read -r _ program_cpu _ <<<"$program"
echo "500x500 window under Xvfb, ${seconds} s after ${warmup} s warm-up (CPU = user + system of one core)"
echo "  wheel window (Widget, counted):      ${wheel_rate} repaints/s, CPU ${wheel_cpu} %"
echo "  blit-only window (same Widget):      ${blit_rate} repaints/s, CPU ${blit_cpu} %"
echo "  plain cached window (same Widget):   ${cached_rate} repaints/s, CPU ${cached_cpu} %"
echo "  real program (luckywheel):           CPU ${program_cpu} %"
awk -v w="$wheel_cpu" -v b="$blit_cpu" -v p="$program_cpu" -v c="$cached_cpu" 'BEGIN {
    if (b > 0) printf "  CPU ratio wheel / blit: %.2f   real program / blit: %.2f   plain cached / blit: %.2f\n",
        w / b, p / b, c / b }'
