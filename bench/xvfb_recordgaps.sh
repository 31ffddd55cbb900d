#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Frame gaps of the wheel window under Xvfb while the record window opens on
# a large record (see benchrecordgaps.cpp): a spin without it, a spin during
# which it opens and closes, a spin with it hidden since, a spin with it open.
#
#   bench/xvfb_recordgaps.sh [build-folder] [display-number] [lines] [runs]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-95}"
lines=${3:-100000}
runs=${4:-2}

[[ -x "$build/bench/bench_recordgaps" ]] || { echo "build bench_recordgaps in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"

start_xvfb "$display" 1280x1024
cp -r "$root/resources/pic" "$work/pic"
for run in $(seq "$runs"); do
    echo "run $run:"
    rm -f "$work/jilu.csv" "$work/peizhi.ini"
    (cd "$work" && "$build/bench/bench_recordgaps" "$lines" 2>/dev/null) | sed 's/^/  /'
done
