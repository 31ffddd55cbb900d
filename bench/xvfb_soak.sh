#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A draw night in a few minutes: the real program under Xvfb spins again and
# again, its window resized before each spin (800 x 600, 1920 x 1080,
# 3840 x 2160, 1000 x 1000, 640 x 480, 500 x 500, and round again), the
# prizes saved from the settings window every fifth spin. After each spin
# it prints the program's resident memory (VmRSS) and its peak (VmHWM), so
# that memory a size the window has left keeps shows as a climb from one
# round to the next.
#
#   bench/xvfb_soak.sh [build-folder] [display-number] [spins]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-96}"
spins=${3:-40}
program=$build/app/luckywheel
[[ -x "$program" ]] || { echo "build the program in $build first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "needs xdotool (tools/deps.sh --test)" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 3840x2200
cp -r "$root/resources/pic" "$work/pic"

sizes=(800x600 1920x1080 3840x2160 1000x1000 640x480 500x500)
# The longest spin takes 8.2 s; a build for a new size well under 3 s.
settle=3
spin_time=9

kib() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

click() { # window x y
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# The program's visible windows but those given.
other_window() {
    local skip=" $* " w
    for w in $(xdotool search --onlyvisible --pid "$app_pid" --name . 2>/dev/null); do
        [[ "$skip" == *" $w "* ]] || { echo "$w"; return; }
    done
}

save_prizes() {
    local main=$1 form="" box="" i
    click "$main" 30 44 # 设置
    for i in $(seq 50); do form=$(other_window "$main"); [[ -z "$form" ]] || break; sleep 0.1; done
    sleep 0.5
    click "$form" 435 321 # 保存
    # The confirmation box holds both windows until it is answered. There is
    # no window manager to give it the keyboard: it is given it here.
    for i in $(seq 50); do box=$(other_window "$main" "$form"); [[ -z "$box" ]] || break; sleep 0.1; done
    xdotool windowfocus --sync "$box" key Return
    sleep 0.5
}

(cd "$work" && exec "$program" >/dev/null 2>&1) &
app_pid=$!
wid=$(xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
sleep 2
echo "spin | window    | saved | VmRSS MiB | VmHWM MiB"
for i in $(seq "$spins"); do
    size=${sizes[$(((i - 1) % ${#sizes[@]}))]}
    xdotool windowsize "$wid" "${size%x*}" "${size#*x}"
    sleep "$settle"
    click "$wid" 40 17 # 启动转盘
    sleep "$spin_time"
    saved=""
    if ((i % 5 == 0)); then
        rm -f "$work/peizhi.ini"
        save_prizes "$wid"
        saved=no
        # Written, and the settings window closed after its confirmation.
        [[ ! -f "$work/peizhi.ini" || -n "$(other_window "$wid")" ]] || saved=yes
    fi
    printf "%4d | %-9s | %-5s | %9.1f | %9.1f\n" "$i" "$size" "$saved" \
        "$(kib "$app_pid" VmRSS | awk '{ print $1 / 1024 }')" "$(kib "$app_pid" VmHWM | awk '{ print $1 / 1024 }')"
done
