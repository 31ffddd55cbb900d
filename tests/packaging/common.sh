# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the packaging tests: sourced by bash with "set -euo pipefail".
# Each test gets the build folder as its first argument.

build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# ctest counts exit status 77 as "skipped".
skip() {
    echo "SKIPPED: $*"
    exit 77
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# install_into DESTDIR PREFIX: a staged install, as a distribution would make it.
install_into() {
    DESTDIR="$1" cmake --install "$build" --prefix "$2" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log"; fail "cmake --install into DESTDIR=$1 --prefix $2"; }
}

# png_size FILE: width x height from the PNG header, e.g. "64x64".
png_size() {
    local header
    header=$(od -An -tx1 -j12 -N12 "$1" | tr -d ' \n')
    [[ "${header:0:8}" == "49484452" ]] || { echo "not-a-png"; return; }
    echo "$((16#${header:8:8}))x$((16#${header:16:8}))"
}
