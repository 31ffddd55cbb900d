#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU, repaint rate and peak memory of the wheel window against the same
# window painting only a full-window blit (the bare blit), idle and during a
# spin, on the screens an event hall has: a 500 x 500 window at scale 1, 1.5
# and 2 (QT_SCALE_FACTOR), and windows of 1920 x 1080 and 3840 x 2160.
#
#   bench/xvfb_screens.sh [build-folder] [display-number] [runs]
#
# Each window runs alone under Xvfb in a folder holding the sample pictures:
# 4 s of warm-up, 4 s idle (the ring turning), then the start button is
# clicked and the first 6 s of the spin are measured. The warm-up covers the
# program's start: at 3840 x 2160 its first frame (about 1 s) and the first
# turn of the ring, whose 36 bands are drawn and stored one a tick at 20 to
# 45 ms each, end about 3 s after the launch, later on a busy machine.
# CPU is user + system time from /proc/PID/stat, the rate the window's own
# count of paint events, memory the peak resident size (VmHWM) at the end. A
# summary per screen closes the output: median CPU ratios, lowest rates,
# largest extra memory.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-94}"
runs=${3:-2}
clk=$(getconf CLK_TCK)

[[ -x "$build/bench/bench_window" ]] || { echo "build bench_window in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 3840x2200
cp -r "$root/resources/pic" "$work/pic"

count() { tail -n 1 "$work/log" | awk '{ print $1, $2 }'; }
# rate FROM TO: repaints a second between two "ms count" lines
rate() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    if (y[1] > x[1]) printf "%.1f", 1000 * (y[2] - x[2]) / (y[1] - x[1]); else print "-" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
cpu() { awk -v d="$1" -v clk="$clk" -v s="$2" 'BEGIN { printf "%.1f", 100 * d / clk / s }'; }

# measure SIZE SCALE [--blit]: prints "idle-cpu idle-rate spin-cpu spin-rate peak-MiB"
measure() {
    local size=$1 scale=$2
    shift 2
    (cd "$work" && QT_SCALE_FACTOR=$scale exec "$build/bench/bench_window" --size "$size" --spin-at 8000 "$@" \
        >"$work/log" 2>/dev/null) &
    app_pid=$!
    sleep 4
    local t0 c0 t1 c1 t1b c1b t2 c2 peak
    t0=$(cpu_ticks "$app_pid"); c0=$(count)
    sleep 4
    t1=$(cpu_ticks "$app_pid"); c1=$(count)
    sleep 0.5 # the click comes 8 s after the window's start
    t1b=$(cpu_ticks "$app_pid"); c1b=$(count)
    sleep 6
    t2=$(cpu_ticks "$app_pid"); c2=$(count)
    peak=$(awk '/VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$app_pid/status")
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    echo "$(cpu $((t1 - t0)) 4) $(rate "$c0" "$c1") $(cpu $((t2 - t1b)) 6) $(rate "$c1b" "$c2") $peak"
}

echo "wheel window vs bare blit under Xvfb; CPU in % of one core; rate in repaints/s; peak RSS in MiB"
printf '%-20s | %-40s | %-40s | %s\n' "screen" "idle: wheel, blit (CPU ratio)" "spin: wheel, blit (CPU ratio)" \
    "peak wheel vs blit"
for run in $(seq "$runs"); do
    for row in "500x500 1" "1920x1080 1" "3840x2160 1" "500x500 1.5" "500x500 2"; do
        read -r size scale <<<"$row"
        read -r wi wir ws wsr wp <<<"$(measure "$size" "$scale")"
        read -r bi bir bs bsr bp <<<"$(measure "$size" "$scale" --blit)"
        printf '%-20s | %5s%% %5s/s, %5s%% %5s/s (%s) | %5s%% %5s/s, %5s%% %5s/s (%s) | %s vs %s  [run %d]\n' \
            "$size x$scale" "$wi" "$wir" "$bi" "$bir" "$(ratio "$wi" "$bi")" \
            "$ws" "$wsr" "$bs" "$bsr" "$(ratio "$ws" "$bs")" "$wp" "$bp" "$run"
        echo "$size x$scale $(ratio "$wi" "$bi") $(ratio "$ws" "$bs") $wir $wsr $((wp - bp))" >>"$work/rows"
    done
done

# Per screen over the runs: the median CPU ratios (one busy moment of the
# shared machine moves a single run's ratio by a factor of two), the lowest
# rates and the largest extra peak memory.
echo
echo "over $runs runs: median CPU ratio idle, spin; lowest rate idle, spin; most extra peak MiB"
for row in "500x500 1" "1920x1080 1" "3840x2160 1" "500x500 1.5" "500x500 2"; do
    read -r size scale <<<"$row"
    awk -v key="$size x$scale" '
        $1 " " $2 == key { n++; idle[n] = $3; spin[n] = $4
            if (n == 1 || $5 < ri) ri = $5; if (n == 1 || $6 < rs) rs = $6; if (n == 1 || $7 > mem) mem = $7 }
        function median(a, n,    i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
        END { if (n) printf "%-20s | CPU ratio %.2f, %.2f | rate %s/s, %s/s | +%d MiB\n", key, median(idle, n), median(spin, n), ri, rs, mem }
    ' "$work/rows"
done
