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
#
# SOUND=1 also runs the wheel with its sounds on, against a PulseAudio server
# of the script's own with a null sink (pulseaudio, from tools/deps.sh
# --test), beside the wheel with them off on the same server ([sound]
# on=false): CPU and rate during the spin, the server's CPU with them, and
# the CPU at rest beside that of the program's thread for its sound.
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

server_pid=""
if [[ -n "${SOUND:-}" ]]; then
    command -v pulseaudio >/dev/null || { echo "SOUND=1 needs pulseaudio (tools/deps.sh --test)" >&2; exit 1; }
    mkdir -m 700 "$work/pulse"
    export PULSE_SERVER="unix:$work/pulse/native"
    HOME=$work XDG_RUNTIME_DIR=$work/pulse pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 \
        --disallow-exit --log-level=error --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
        --load="module-null-sink sink_name=bench rate=48000 channels=1" >/dev/null 2>&1 &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null || true; cleanup' EXIT
    sleep 1
fi

count() { tail -n 1 "$work/log" | awk '{ print $1, $2 }'; }
# rate FROM TO: repaints a second between two "ms count" lines
rate() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    if (y[1] > x[1]) printf "%.1f", 1000 * (y[2] - x[2]) / (y[1] - x[1]); else print "-" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
cpu() { awk -v d="$1" -v clk="$clk" -v s="$2" 'BEGIN { printf "%.1f", 100 * d / clk / s }'; }

# measure SIZE SCALE [--blit]: prints "idle-cpu idle-rate spin-cpu spin-rate peak-MiB spin-stream-cpu
# idle-stream-cpu"
measure() {
    local size=$1 scale=$2
    shift 2
    (cd "$work" && QT_SCALE_FACTOR=$scale exec "$build/bench/bench_window" --size "$size" --spin-at 8000 "$@" \
        >"$work/log" 2>/dev/null) &
    app_pid=$!
    sleep 4
    local t0 c0 t1 c1 t1b c1b t2 c2 peak
    t0=$(cpu_ticks "$app_pid"); c0=$(count); a0=$(thread_ticks "$app_pid" threaded-ml)
    sleep 4
    t1=$(cpu_ticks "$app_pid"); c1=$(count); a0b=$(thread_ticks "$app_pid" threaded-ml)
    sleep 0.5 # the click comes 8 s after the window's start
    t1b=$(cpu_ticks "$app_pid"); c1b=$(count); a1=$(thread_ticks "$app_pid" threaded-ml)
    sleep 6
    t2=$(cpu_ticks "$app_pid"); c2=$(count); a2=$(thread_ticks "$app_pid" threaded-ml)
    peak=$(awk '/VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$app_pid/status")
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    echo "$(cpu $((t1 - t0)) 4) $(rate "$c0" "$c1") $(cpu $((t2 - t1b)) 6) $(rate "$c1b" "$c2") $peak $(cpu $((a2 - a1)) 6)" \
        "$(cpu $((a0b - a0)) 4)"
}

# thread_ticks PID NAME: utime + stime of the process's threads of that name
# (threaded-ml: PulseAudio's client thread, the sounds' stream), in clock ticks
thread_ticks() {
    local t sum=0
    for t in /proc/"$1"/task/*; do
        [[ "$(cat "$t/comm" 2>/dev/null)" == "$2" ]] && sum=$((sum + $(awk '{ print $14 + $15 }' "$t/stat")))
    done
    echo "$sum"
}

# sounding SIZE SCALE on|off: "spin-cpu spin-rate server-cpu stream-cpu idle-cpu idle-stream-cpu" of
# the wheel with its sounds on or off; stream-cpu: the program's own thread that feeds the stream
# (at rest: connected to the server, no stream open)
sounding() {
    rm -f "$work/peizhi.ini"
    [[ "$3" == on ]] || printf '[sound]\non=false\n' >"$work/peizhi.ini"
    local s0 s1 row
    s0=$(cpu_ticks "$server_pid")
    row=$(measure "$1" "$2")
    s1=$(cpu_ticks "$server_pid")
    rm -f "$work/peizhi.ini"
    # The server works only while the spin sounds: its time over the run is its time in the spin.
    echo "$(echo "$row" | awk '{ print $3, $4 }') $(cpu $((s1 - s0)) 6) $(echo "$row" | awk '{ print $6, $1, $7 }')"
}

echo "wheel window vs bare blit under Xvfb; CPU in % of one core; rate in repaints/s; peak RSS in MiB"
printf '%-20s | %-40s | %-40s | %s\n' "screen" "idle: wheel, blit (CPU ratio)" "spin: wheel, blit (CPU ratio)" \
    "peak wheel vs blit"
for run in $(seq "$runs"); do
    for row in "500x500 1" "1920x1080 1" "3840x2160 1" "500x500 1.5" "500x500 2"; do
        read -r size scale <<<"$row"
        read -r wi wir ws wsr wp _ <<<"$(measure "$size" "$scale")"
        read -r bi bir bs bsr bp _ <<<"$(measure "$size" "$scale" --blit)"
        printf '%-20s | %5s%% %5s/s, %5s%% %5s/s (%s) | %5s%% %5s/s, %5s%% %5s/s (%s) | %s vs %s  [run %d]\n' \
            "$size x$scale" "$wi" "$wir" "$bi" "$bir" "$(ratio "$wi" "$bi")" \
            "$ws" "$wsr" "$bs" "$bsr" "$(ratio "$ws" "$bs")" "$wp" "$bp" "$run"
        echo "$size x$scale $(ratio "$wi" "$bi") $(ratio "$ws" "$bs") $wir $wsr $((wp - bp))" >>"$work/rows"
        if [[ -n "$server_pid" ]]; then
            read -r ons onr onserver onstream oni onistream <<<"$(sounding "$size" "$scale" on)"
            read -r offs offr offserver _ offi _ <<<"$(sounding "$size" "$scale" off)"
            printf '%-20s | spin with sound %5s%% %5s/s (its stream %s%%, server %s%%), without %5s%% %5s/s (server %s%%); at rest with %5s%% (its stream %s%%), without %5s%%  [run %d]\n' \
                "$size x$scale" "$ons" "$onr" "$onstream" "$onserver" "$offs" "$offr" "$offserver" "$oni" "$onistream" "$offi" "$run"
        fi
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
