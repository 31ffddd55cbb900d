#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed launcher, run the way the menu entry runs it, starts the real
# installed program (offscreen) inside the per-user working folder: the first
# start creates the folder and copies the sample pictures, later starts never
# touch the operator's own files.
set -euo pipefail
source "$(dirname "$0")/common.sh"

root="$scratch/root"
prefix=/usr/local
install_into "$root" "$prefix"
launcher="$root$prefix/bin/luckywheel-launcher"
program="$root$prefix/bin/luckywheel"
samples="$root$prefix/share/luckywheel/pic"
home="$scratch/home"
mkdir -p "$home"

# start_wheel DATA_HOME [COMMAND]: runs the launcher (or COMMAND) with a clean
# HOME and XDG_DATA_HOME=DATA_HOME ("-" leaves it unset), waits until it has
# become the installed program, records the program's folder in $started_in and
# stops it.
start_wheel() {
    local data_home=$1 command=${2:-$launcher} pid waited=0
    local -a xdg=(-u XDG_DATA_HOME)
    [[ "$data_home" == "-" ]] || xdg=("XDG_DATA_HOME=$data_home")
    env "${xdg[@]}" HOME="$home" QT_QPA_PLATFORM=offscreen "$command" >"$scratch/run.log" 2>&1 &
    pid=$!
    until [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$(readlink -f "$program")" ]]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            cat "$scratch/run.log"
            fail "the launcher ended without running the program"
        fi
        ((++waited < 200)) || { kill "$pid"; fail "the program did not start within 20 s"; }
        sleep 0.1
    done
    started_in=$(readlink "/proc/$pid/cwd")
    kill "$pid"
    wait "$pid" || true
}

expect_samples_in() {
    for n in 0 1 2 3 4 5 6 7; do
        cmp -s "$samples/$n.png" "$1/pic/$n.png" || fail "$1/pic/$n.png is not the sample picture"
    done
}

# First start: the folder is created under XDG_DATA_HOME (a path with a space).
data_home="$scratch/data home"
workdir="$data_home/luckywheel"
start_wheel "$data_home"
[[ "$started_in" == "$workdir" ]] || fail "the program ran in '$started_in', not in '$workdir'"
expect_samples_in "$workdir"

# Second start: the operator's own picture and prize file stay byte for byte,
# a deleted picture comes back, a picture replaced by a link stays a link.
printf 'operator picture \x89PNG\r\n' >"$workdir/pic/0.png"
printf '[text]\r\nval_t0=一等奖\r\nval_p0=./pic/0.png\r\nfontSize=20\r\n' >"$workdir/peizhi.ini"
cp "$workdir/pic/0.png" "$scratch/own0.png"
cp "$workdir/peizhi.ini" "$scratch/own.ini"
rm "$workdir/pic/3.png" "$workdir/pic/5.png"
ln -s /nonexistent/photo.png "$workdir/pic/5.png"
start_wheel "$data_home"
[[ "$started_in" == "$workdir" ]] || fail "second start ran in '$started_in'"
cmp "$scratch/own0.png" "$workdir/pic/0.png" || fail "the operator's pic/0.png was changed"
cmp "$scratch/own.ini" "$workdir/peizhi.ini" || fail "the operator's peizhi.ini was changed"
cmp -s "$samples/3.png" "$workdir/pic/3.png" || fail "the missing pic/3.png was not restored"
[[ "$(readlink "$workdir/pic/5.png")" == "/nonexistent/photo.png" ]] || fail "the operator's link pic/5.png was replaced"

# Without XDG_DATA_HOME, or with a relative one, the folder is ~/.local/share/luckywheel;
# a link to the launcher (as in /usr/local/bin) still finds the program and pictures.
ln -s "$launcher" "$scratch/wheel-link"
for setting in - relative/path; do
    rm -rf "$home/.local"
    start_wheel "$setting" "$scratch/wheel-link"
    [[ "$started_in" == "$home/.local/share/luckywheel" ]] ||
        fail "with XDG_DATA_HOME '$setting' the program ran in '$started_in'"
    expect_samples_in "$home/.local/share/luckywheel"
done

# A file standing where the folder should be: the launcher gives up with a
# message instead of running the program somewhere else.
blocked="$scratch/blocked"
mkdir -p "$blocked"
echo "not a folder" >"$blocked/luckywheel"
status=0
env XDG_DATA_HOME="$blocked" HOME="$home" QT_QPA_PLATFORM=offscreen \
    timeout 20 "$launcher" >"$scratch/blocked.log" 2>&1 || status=$?
[[ $status -ne 0 && $status -ne 124 ]] || fail "the launcher did not refuse a blocked working folder (status $status)"
grep -q "cannot use the working folder" "$scratch/blocked.log" || fail "no message for a blocked working folder"
[[ "$(cat "$blocked/luckywheel")" == "not a folder" ]] || fail "the file in the way was changed"
echo "launcher: folder created, samples copied, operator files kept, fallbacks and errors handled"
