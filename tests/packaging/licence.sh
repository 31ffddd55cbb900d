#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program is licensed GPL-3.0-or-later: COPYING holds the licence text,
# every source file says so in an SPDX line, and the Debian copyright file is
# machine-readable and names the licence.
set -euo pipefail
source "$(dirname "$0")/common.sh"
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
[[ -d "$src" ]] || fail "no source folder in $build/CMakeCache.txt"

grep -q 'GNU GENERAL PUBLIC LICENSE' "$src/COPYING" && grep -q 'Version 3, 29 June 2007' "$src/COPYING" ||
    fail "COPYING is not the text of the GPL, version 3"

missing=$(cd "$src" && find . \( -path './build*' -o -path './.git' -o -path './workdir' -o -path './dist' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name 'CMakeLists.txt' -o -name '*.cmake' -o -name '*.sh' \
    -o -name '*.py' -o -name '*.ui' \) -print | sort | xargs grep -L 'SPDX-License-Identifier: GPL-3.0-or-later' || true)
[[ -z "$missing" ]] || fail "source files without the SPDX licence line: $missing"

copyright=$src/packaging/copyright
head -1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "packaging/copyright is not in the machine-readable format"
grep -q '^License: GPL-3.0-or-later$' "$copyright" || fail "packaging/copyright does not name GPL-3.0-or-later"
echo "COPYING, the SPDX lines and packaging/copyright agree on GPL-3.0-or-later"
