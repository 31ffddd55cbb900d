#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Repaints the built-in artwork into this repository with artgen.
# Usage: tools/artgen.sh [--check]
#   --check writes nothing; it lists the committed files that differ from what
#   artgen paints here and exits with status 1 if there are any.
exec "$(dirname "$0")/generator.sh" artgen "$@"
