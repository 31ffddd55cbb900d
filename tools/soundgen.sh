#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Synthesises the program's sounds into this repository with soundgen.
# Usage: tools/soundgen.sh [--check]
#   --check writes nothing; it lists the committed sounds that differ from
#   what soundgen makes here and exits with status 1 if there are any.
exec "$(dirname "$0")/generator.sh" soundgen "$@"
