#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the portable Windows program: luckywheel.exe cross-compiled here with
# MinGW-w64 against a static Qt 6 made from Debian's own Qt sources
# (tools/windows-qt.sh) and static zlib, minizip and libxlsxwriter made from
# theirs (tools/windows-libs.sh), both cached after the first run, packed with
# the sample pictures, the licence texts and the program's source into
# dist/luckywheel-<version>-windows-x86_64.zip.
#
# Usage: tools/windows.sh [--test]
# --test also builds the unit tests for Windows and runs them, and the
# program from the zip, under Wine on a private Xvfb (tests/windows/).
set -euo pipefail
cd "$(dirname "$0")/.."
test=
case "${1:-}" in
"") ;;
--test) test=1 ;;
*) echo "usage: tools/windows.sh [--test]" >&2; exit 2 ;;
esac

tools/deps.sh --windows ${test:+--test}
qt=$(tools/windows-qt.sh)
libs=$(tools/windows-libs.sh)
build=build-windows
log=$build.log
tests=OFF
[[ -z "$test" ]] || tests=ON

started=$(date +%s)
if ! {
    cmake -G Ninja -S . -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" \
        -DWHEEL_QT_MAJOR=6 -DCMAKE_BUILD_TYPE=Release -DWHEEL_WINDOWS_LIBS="$libs" \
        -DWHEEL_BUILD_TOOLS=OFF -DWHEEL_BUILD_BENCH=OFF -DWHEEL_BUILD_TESTS=$tests &&
        cmake --build "$build" --parallel "$(nproc)"
} >"$log" 2>&1; then
    tail -40 "$log"
    exit 1
fi

# The licence texts of what is linked into the program: Qt and the libraries
# it bundles (their Debian copyright files name each one and its licence),
# the libraries built beside it, and the MinGW-w64 runtime.
licences() {
    local to=$1 src=$qt/src lib
    mkdir -p "$to/qt" "$to/mingw-w64"
    cp "$src/base/debian/copyright" "$to/qt/qt6-base.copyright.txt"
    cp "$src/imageformats/debian/copyright" "$to/qt/qt6-imageformats.copyright.txt"
    cp "$src"/base/LICENSES/*.txt "$to/qt/"
    # Each bundled library's own notice; those of parts the Windows build
    # leaves out (Android, WebAssembly, X11, D-Bus, networking, Vulkan) are not.
    for lib in "$src"/base/src/3rdparty/*/ "$src"/imageformats/src/3rdparty/*/; do
        case "$(basename "$lib")" in
        android | gradle | wasm | xcb | forkfd | dbus-ifaces | libpsl | VulkanMemoryAllocator) continue ;;
        esac
        find "$lib" -maxdepth 1 -type f \( -iname '*licen[cs]e*' -o -iname 'copying*' -o -iname 'copyright*' \) \
            -exec sh -c 'mkdir -p "$1" && cp "$2" "$1/$(basename "$2" .txt).txt"' _ "$to/qt/3rdparty/$(basename "$lib")" {} \;
    done
    # zlib, minizip and libxlsxwriter, each in a folder of its own.
    cp -r "$libs/licenses/." "$to/"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$to/mingw-w64/gcc-runtime.copyright.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$to/mingw-w64/mingw-w64.copyright.txt"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=luckywheel-$version-windows-x86_64
stage=$build/stage/$name
rm -rf "$build/stage" && mkdir -p "$stage/pic" "$stage/source"
x86_64-w64-mingw32-strip -o "$stage/luckywheel.exe" "$build/app/luckywheel.exe"
for n in 0 1 2 3 4 5 6 7; do
    cp "resources/pic/$n.png" "$stage/pic/"
done

# Text files with Windows line ends, so that every Notepad shows them.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf COPYING "$stage/COPYING.txt"
# The readme is half Chinese: a byte-order mark tells every Notepad it is UTF-8.
sed "s/@VERSION@/$version/g; s/@QT_VERSION@/$(basename "$qt" | cut -d- -f2)/g" packaging/windows/readme.txt.in >"$stage/README.txt.lf"
{ printf '\xEF\xBB\xBF'; sed 's/\r*$/\r/' "$stage/README.txt.lf"; } >"$stage/README.txt" && rm "$stage/README.txt.lf"
licences "$stage/licenses"

# The program's corresponding source, as the licence asks of a binary: the
# committed tree (the build's own, when nothing is left uncommitted).
git archive --format=tar --prefix="luckywheel-$version/" HEAD | gzip -9n >"$stage/source/luckywheel-$version-source.tar.gz"
[[ -z "$(git status --porcelain -- . ':!dist' 2>/dev/null)" ]] ||
    echo "note: uncommitted changes are in the program but not in its source archive" >&2

mkdir -p dist
rm -f "dist/$name.zip"
(cd "$build/stage" && zip -q -r -X -9 "../../dist/$name.zip" "$name")
echo "dist/$name.zip: $(du -k "dist/$name.zip" | cut -f1) KiB, luckywheel.exe $(du -k "$stage/luckywheel.exe" | cut -f1) KiB" \
    "(built in $(($(date +%s) - started)) s; Qt: $(cat "$qt/.build-time") the first time)"

if [[ -n "$test" ]]; then
    python3 tests/windows/run.py --build "$build" --zip "dist/$name.zip"
fi
