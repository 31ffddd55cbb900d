#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The wheel window through the moments its screen changes, under Xvfb: its
# start at 500 x 500, a resize to a large window and back (xdotool
# windowsize, as a maximize on a projector does), saves that change every
# picture, the label size or both, and full screen on the 3840 x 2200
# screen by F11 and back by F11 again, at QT_SCALE_FACTOR 1, 1.5 and 2.
# For each it prints the first frame's delay, when frames are exact again
# after a new size, the longest time without a frame, and the frames in the
# 4 s after.
#
#   bench/xvfb_transitions.sh [build-folder] [display-number] [runs] [another build folder]
#
# With another build folder the two take turns, run by run, so that the
# machine's other work weighs on both alike; with BLIT=1 the bare blit (the
# window painting one full-window blit a frame, --blit) takes its turn too,
# to tell what the window system alone costs. The window is bench_transitions:
# the program's main window, unchanged, with a clock on its frames (the end
# of each paint event), its resizes and the saves it makes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-95}"
runs=${3:-2}
# Each contender: a build folder, and "blit" for the bare blit of the first.
contenders=("$build")
[[ -z "${4:-}" ]] || contenders+=("$(cd "$4" && pwd)")
for b in "${contenders[@]}"; do
    [[ -x "$b/bench/bench_transitions" ]] || { echo "build bench_transitions in $b first" >&2; exit 1; }
done
[[ -z "${BLIT:-}" ]] || contenders+=(blit)
command -v xdotool >/dev/null || { echo "needs xdotool (tools/deps.sh --test)" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 3840x2200
cp -r "$root/resources/pic" "$work/pic"
# Other pictures for the saves: the same eight under other names, so each
# is a new file to decode.
mkdir "$work/other"
for k in 0 1 2 3 4 5 6 7; do
    cp "$root/resources/pic/$(((k + 3) % 8)).png" "$work/other/$k.png"
done

# xdotool sizes windows in the screen's pixels: 1920 x 1080 and 3840 x 2160
# at every scale, and back to 500 x 500 of the window's own (750 x 750 at 1.5).
small_size() { awk -v s="$1" 'BEGIN { n = int(500 * s); print n "x" n }'; }

# run CONTENDER SCALE: drives one window through its transitions; its log goes to $work/log.
run() {
    local bin=$1/bench/bench_transitions scale=$2 saves="" blit="" wid size
    [[ "$1" != blit ]] || { bin=$build/bench/bench_transitions; blit=--blit; }
    # At scale 1 the saves come while the window is 3840 x 2160 (20 to 30 s).
    [[ "$scale" != 1 ]] || saves="--save-at 20000:pictures,25000:font,30000:both"
    (cd "$work" && QT_SCALE_FACTOR=$scale exec "$bin" --size 500x500 --quit-at 55000 --pictures "$work/other" \
        $saves $blit >"$work/log" 2>/dev/null) &
    app_pid=$!
    wid=$(xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
    local small
    small=$(small_size "$scale")
    for size in 1920x1080 "$small" 3840x2160; do
        sleep 5
        xdotool windowsize "$wid" "${size%x*}" "${size#*x}"
    done
    sleep 20
    xdotool windowsize "$wid" "${small%x*}" "${small#*x}"
    # Full screen and back, as an operator does with F11 (the bare blit is
    # the program's window and has the key too).
    sleep 5
    xdotool windowfocus --sync "$wid" key F11
    sleep 5
    xdotool key F11
    wait "$app_pid" || true
    app_pid=""
}

# Per transition: the first frame after it (and how long its paint took), the first
# exact frame after a new size (the stand-in shows until then), the longest time
# without a frame from it to 4 s later, and the frames in those 4 s; for the
# start, also its first frame from the program's start (main).
report() {
    awk -v label="$1" '
        $1 == "exposed" { n++; t[n] = $2; what[n] = "start" }
        # Full screen comes before the resizes in the log: the resize that
        # goes with it, within a frame or two, is the same transition.
        $1 == "fullscreen" { n++; t[n] = $2; what[n] = $3 == "on" ? "F11: full screen" : "F11: back"; state[++s] = $2 }
        $1 == "resize" && $3 != last {
            last = $3; ours = 0
            for (k = 1; k <= s; k++) if ($2 - state[k] < 50 && state[k] - $2 < 50) ours = 1
            if (seen++ && !ours) { n++; t[n] = $2; what[n] = "resize to " $3 }
        }
        $1 == "save" { n++; t[n] = $2; what[n] = "save: " $3 }
        $1 == "frame" { frames[++f] = $2; paint[f] = $3 }
        $1 == "built" { built[++b] = $2 }
        END {
            # In the order they happened.
            for (i = 2; i <= n; i++)
                for (j = i; j > 1 && t[j - 1] > t[j]; j--) {
                    x = t[j]; t[j] = t[j - 1]; t[j - 1] = x
                    x = what[j]; what[j] = what[j - 1]; what[j - 1] = x
                }
            for (i = 1; i <= n; i++) {
                t0 = t[i]; first = -1; gap = 0; count = 0; prev = t0
                for (j = 1; j <= f; j++) {
                    if (frames[j] <= t0 || frames[j] > t0 + 4000) continue
                    if (first < 0) { first = frames[j] - t0; firstPaint = paint[j] }
                    if (frames[j] - prev > gap) gap = frames[j] - prev
                    prev = frames[j]; count++
                }
                if (t0 + 4000 - prev > gap) gap = t0 + 4000 - prev
                # A new size shows exact frames from the first frame after its frame cache came in.
                exact = "-"; end = t0 + 4000
                for (k = 1; k <= n; k++) if (t[k] > t0 && t[k] < end) end = t[k]
                # The first frame cache is taken in as the window shows, just before its exposure.
                from = what[i] == "start" ? 0 : t0
                for (k = 1; k <= b; k++) {
                    if (built[k] < from || built[k] >= end) continue
                    for (j = 1; j <= f; j++) if (frames[j] >= built[k]) { exact = frames[j] - t0; break }
                    break
                }
                printf "%-24s | %-22s | first frame %5s ms (its paint %4s) | exact from %5s ms | longest gap %4d ms | %3d repaints in 4 s",
                    label, what[i], first < 0 ? "-" : first, first < 0 ? "-" : firstPaint, exact, gap, count
                # The clock of the program starts in main: the whole start, to its first frame.
                if (what[i] == "start" && first >= 0) printf " | %4d ms from main", t0 + first
                printf "\n"
            }
        }' "$work/log"
}

echo "transitions under Xvfb: the first frame after each, the longest gap and the repaints in the 4 s after it"
for run_number in $(seq "$runs"); do
    for scale in 1 1.5 2; do
        for b in "${contenders[@]}"; do
            run "$b" "$scale"
            report "${b#"$root"/} x$scale run $run_number"
        done
    done
done
