# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the bench/xvfb_*.sh scripts: a private Xvfb and a temporary
# working folder, both gone when the script exits, and the CPU time of a
# process. Call start_xvfb DISPLAY SCREEN (e.g. :92 1280x1024) after sourcing;
# the script sets app_pid while a window of its own runs (start_wheel starts
# the program in the working folder and sets wid to its window).

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    # Waited for, so that the next benchmark can take the same display.
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
    command -v Xvfb >/dev/null || { echo "needs Xvfb (tools/deps.sh --test)" >&2; exit 1; }
    # A server still going away on this display keeps its lock a moment.
    local i
    for i in $(seq 50); do
        [[ -e "/tmp/.X${1#:}-lock" ]] || break
        sleep 0.1
    done
    Xvfb "$1" -screen 0 "$2x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start on $1" >&2; exit 1; }
    export DISPLAY="$1" QT_QPA_PLATFORM=xcb
}

start_wheel() { # BUILD-FOLDER: the program started in $work, its first window in wid
    (cd "$work" && exec "$1/app/luckywheel" >"$work/app.log" 2>&1) &
    app_pid=$!
    wid=""
    local i
    for i in $(seq 100); do
        wid=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1 || true)
        [[ -n "$wid" ]] && return 0
        sleep 0.1
    done
    echo "the wheel's window did not show" >&2
    exit 1
}

cpu_ticks() { # utime + stime of a process, in clock ticks
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}
