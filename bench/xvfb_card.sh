#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The winner's card in a real window at 500 x 500, 1920 x 1080 and
# 3840 x 2160 under Xvfb, against the bare blit's window (bench_card).
#
#   bench/xvfb_card.sh [build-folder] [display-number]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-93}"

[[ -x "$build/bench/bench_card" ]] || { echo "build bench_card in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 3840x2160
(cd "$work" && "$build/bench/bench_card")
