#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Frame gaps of the wheel window under Xvfb with large pictures: eight
# 4096 × 4096 WebP photos of random pixels at start-up, then a spin, then a
# save naming eight 6000 × 4000 PNG pictures (see benchgaps.cpp). Prints the
# time to the first frame and the longest gap between two frames per phase.
#
#   bench/xvfb_gaps.sh [build-folder] [display-number]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-93}"

command -v convert >/dev/null || { echo "needs ImageMagick (tools/deps.sh --test)" >&2; exit 1; }
[[ -x "$build/bench/bench_gaps" ]] || { echo "build bench_gaps in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"

# One file of each kind, under eight names: every name is decoded on its own.
mkdir -p "$work/pic" "$work/save"
convert -size 4096x4096 xc:gray +noise Random -quality 80 "$work/pic/large.webp"
convert -size 6000x4000 gradient:orange-navy "$work/save/large.png"
printf '[text]\n' >"$work/peizhi.ini"
for k in 0 1 2 3 4 5 6 7; do
    ln "$work/pic/large.webp" "$work/pic/$k.webp"
    ln "$work/save/large.png" "$work/save/$k.png"
    printf 'val_p%d=pic/%d.webp\n' "$k" "$k" >>"$work/peizhi.ini"
done

start_xvfb "$display" 1280x1024
echo "500x500 wheel window under Xvfb; pictures: 8 x 4096x4096 WebP ($(du -h "$work/pic/large.webp" | cut -f1) each)," \
    "saved over by 8 x 6000x4000 PNG ($(du -h "$work/save/large.png" | cut -f1) each)"
# The control: the sample pictures, small, at the default paths.
mkdir -p "$work/control"
cp -r "$root/resources/pic" "$work/control/pic"
for run in 1 2; do
    echo "run $run, control (the sample pictures):"
    (cd "$work/control" && "$build/bench/bench_gaps" 2>/dev/null) | sed 's/^/  /'
    echo "run $run, large pictures:"
    (cd "$work" && "$build/bench/bench_gaps" "$work/save" 2>/dev/null) | sed 's/^/  /'
    cp "$work/peizhi.ini" "$work/peizhi.saved" && printf '[text]\n' >"$work/peizhi.ini"
    for k in 0 1 2 3 4 5 6 7; do printf 'val_p%d=pic/%d.webp\n' "$k" "$k" >>"$work/peizhi.ini"; done
done
