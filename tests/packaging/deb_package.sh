#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# cpack builds a .deb with the whole install tree, dependencies computed from
# the binary plus the run-time plug-ins and a CJK font, and lintian finds no
# errors in it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
for tool in dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (packages dpkg-dev and lintian)"
done

# A strict umask must not leak into the package's folder modes.
(umask 077 && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
debs=("$scratch"/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" >"$scratch/contents"
expect_entry() {
    grep -Eq "^$1 root/root +[0-9]+ [0-9-]+ [0-9:]+ \./usr/$2\$" "$scratch/contents" ||
        { cat "$scratch/contents"; fail "the package lacks $1 usr/$2"; }
}
expect_entry -rwxr-xr-x bin/luckywheel
expect_entry -rwxr-xr-x bin/luckywheel-launcher
expect_entry -rw-r--r-- share/applications/luckywheel.desktop
for size in 32 64 128 256; do
    expect_entry -rw-r--r-- "share/icons/hicolor/${size}x${size}/apps/luckywheel.png"
done
for n in 0 1 2 3 4 5 6 7; do
    expect_entry -rw-r--r-- "share/luckywheel/pic/$n.png"
done
expect_entry -rw-r--r-- share/doc/luckywheel/copyright
expect_entry -rw-r--r-- share/doc/luckywheel/changelog.gz
bad_folders=$(grep '^d' "$scratch/contents" | grep -v '^drwxr-xr-x root/root ' || true)
[[ -z "$bad_folders" ]] || fail "folders in the package with other modes than 0755: $bad_folders"

[[ "$(dpkg-deb -f "$deb" Package)" == "luckywheel" ]] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
qt=$(sed -n 's/^WHEEL_QT_MAJOR:[A-Z]*=//p' "$build/CMakeCache.txt")
# Debian 13 renamed the Qt 5 libraries for its 64-bit time_t transition
# (libqt5widgets5t64); dpkg-shlibdeps names whichever the release has.
qt_needs=('libqt5widgets5(t64)? ' 'qt5-image-formats-plugins')
[[ "$qt" == 6 ]] && qt_needs=('libqt6widgets6(t64)? ' 'qt6-image-formats-plugins' 'qt6-qpa-plugins')
for needed in "${qt_needs[@]}" 'libc6 ' 'fonts-wqy-microhei \| fonts-noto-cjk'; do
    [[ "$depends" =~ (^|, )$needed ]] || fail "Depends lacks '$needed': $depends"
done

# lintian prints every tag; errors ("E:") make the test fail, the rest is shown.
lintian --fail-on error "$deb" | tee "$scratch/lintian.log" ||
    fail "lintian reports errors"
! grep -q '^E:' "$scratch/lintian.log" || fail "lintian reports errors"
echo "$(basename "$deb"): contents, Depends and lintian are fine"
