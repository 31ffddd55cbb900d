#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts it in ./workdir, which holds the sample prize
# pictures and, once the operator saves, the prize file peizhi.ini.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
tools/build.sh
mkdir -p workdir/pic
for f in resources/pic/*.png; do
    [[ -e "workdir/pic/$(basename "$f")" ]] || cp "$f" workdir/pic/
done
cd workdir
exec ../build/app/luckywheel "$@"
