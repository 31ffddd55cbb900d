#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cmake --install with an unusual prefix and a DESTDIR puts every file where
# a desktop expects it, with the right modes, and nothing outside DESTDIR.
set -euo pipefail
source "$(dirname "$0")/common.sh"

prefix="/opt/lucky wheel"
root="$scratch/root"
install_into "$root" "$prefix"
top="$root$prefix"

[[ "$(ls -A "$root")" == "opt" ]] || fail "files outside the prefix: $(ls -A "$root")"
for program in luckywheel luckywheel-launcher; do
    [[ -f "$top/bin/$program" && -x "$top/bin/$program" ]] || fail "bin/$program missing or not executable"
done
[[ "$(od -An -c -N4 "$top/bin/luckywheel" | tr -d ' ')" == '177ELF' ]] || fail "bin/luckywheel is not a compiled program"
head -n1 "$top/bin/luckywheel-launcher" | grep -qx '#!/bin/sh' || fail "the launcher is not a POSIX sh script"
sh -n "$top/bin/luckywheel-launcher" || fail "the launcher has a syntax error"

[[ -f "$top/share/applications/luckywheel.desktop" ]] || fail "desktop entry missing"
for size in 32 64 128 256; do
    icon="$top/share/icons/hicolor/${size}x${size}/apps/luckywheel.png"
    [[ -f "$icon" ]] || fail "icon ${size}x${size} missing"
    [[ "$(png_size "$icon")" == "${size}x${size}" ]] || fail "icon ${size}x${size} is $(png_size "$icon")"
done
for n in 0 1 2 3 4 5 6 7; do
    picture="$top/share/luckywheel/pic/$n.png"
    [[ -f "$picture" ]] || fail "sample picture pic/$n.png missing"
    [[ "$(png_size "$picture")" != "not-a-png" ]] || fail "sample picture pic/$n.png is not a PNG"
done
for doc in copyright changelog.gz; do
    [[ -f "$top/share/doc/luckywheel/$doc" ]] || fail "share/doc/luckywheel/$doc missing"
done
gzip -t "$top/share/doc/luckywheel/changelog.gz" || fail "changelog.gz is not gzip data"
for page in luckywheel luckywheel-launcher; do
    gzip -t "$top/share/man/man1/$page.1.gz" || fail "manual page $page.1.gz missing or broken"
done

# Everyone may read what root installed; only the two programs are executable.
# (Folder modes follow the installer's umask here; the package fixes them.)
bad_modes=$(find "$root" \( -type f ! -path '*/bin/*' ! -perm 644 \) -o \( -type f -path '*/bin/*' ! -perm 755 \))
[[ -z "$bad_modes" ]] || fail "unexpected modes: $bad_modes"
echo "install tree under DESTDIR and prefix '$prefix' is complete"
