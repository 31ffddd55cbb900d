#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the real program on a private Xvfb against hostile prize files and
# pictures (tests/e2e/hostile.py) and prints, per case, start-up time, how
# often the ring of lights changed between screenshots, and memory; fails when
# the program dies, freezes, grows past its memory bound or changes a file.
# Usage: tools/robustness.sh [--quick] [case name filter]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh --test
tools/build.sh
WHEEL_BINARY=build/app/luckywheel WHEEL_GEOMETRY=build/tests/support/wheelgeometry exec python3 tests/e2e/robustness.py "$@"
