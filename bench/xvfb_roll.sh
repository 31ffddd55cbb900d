#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The roll of names over the wheel in a real window at 500 x 500,
# 1920 x 1080 and 3840 x 2160 under Xvfb, against the wheel idle (bench_roll).
#
#   bench/xvfb_roll.sh [build-folder] [display-number]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-94}"

[[ -x "$build/bench/bench_roll" ]] || { echo "build bench_roll in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 3840x2160
(cd "$work" && "$build/bench/bench_roll")
