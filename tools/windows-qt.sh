#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a static Qt 6 for 64-bit Windows from Debian's own Qt sources, with
# Debian's MinGW-w64 compilers, and keeps it in a cache folder outside the
# checkout. Prints the folder Qt is installed in. A later run finds the build
# there and does nothing, until the host's Qt version or this script's
# configure options change.
#
# Usage: tools/windows-qt.sh   (the packages it needs come from tools/windows.sh)
# Cache: $WHEEL_WINDOWS_CACHE, default ~/.cache/luckywheel/windows
#
# Qt's host tools (moc, uic, rcc) come from the host's Qt 6 (QT_HOST_PATH=/usr),
# so the sources fetched are those of the host's qt6-base version exactly.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
toolchain=$root/packaging/windows/mingw-w64-x86_64.cmake
cache=${WHEEL_WINDOWS_CACHE:-$HOME/.cache/luckywheel/windows}
jobs=$(nproc)
# Debian keeps the host Qt's CMake files under the multiarch folder.
host_cmake=/usr/lib/$(gcc -print-multiarch)/cmake

base_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
# 6.4.2+dfsg-10 -> 6.4.2
qt_version=${base_version%%[+-]*}

# Only what the program and its tests use: Core, Gui, Widgets, Concurrent, Test,
# the Windows platform plug-in and the image formats. Qt's bundled libraries
# throughout, since the MinGW sysroot has none. Debian's source drops the
# wintab and sqlite sources, so the features using them stay off.
# OpenGL stays on: 6.4's Windows plug-in does not build without it, and it
# needs only Windows' own opengl32.dll.
base_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF
    -DFEATURE_static_runtime=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF
)
imageformats_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DFEATURE_system_tiff=OFF -DFEATURE_system_webp=OFF
    -DFEATURE_jasper=OFF -DFEATURE_mng=OFF
)

# The cache folder is named after everything that decides what gets built.
key=$( { echo "$base_version"; printf '%s\n' "${base_options[@]}" "${imageformats_options[@]}";
         grep -v "^#" "$toolchain"; x86_64-w64-mingw32-g++-posix --version | head -1; } | sha256sum | cut -c1-12)
prefix=$cache/qt-$qt_version-$key
if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
fi

log=$cache/qt-$qt_version-$key.log
mkdir -p "$cache"
echo "Building Qt $qt_version for Windows into $prefix (the first time takes about an hour; log: $log)" >&2
started=$(date +%s)
# Everything from here goes to the log; a failure shows its end. The
# folder printed at the end goes to the caller's output, kept on fd 4.
exec 3>&2 4>&1 >"$log" 2>&1
trap 'tail -40 "$log" >&3; echo "Qt build failed; log: $log" >&3' ERR
# The sources, fetched with a source list of this script's own: the machine's
# apt configuration stays as it is.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial" "$cache/src"
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main" \
    >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
[[ $(id -u) -ne 0 ]] || apt_options+=(-o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
src=$cache/src/$base_version
if [[ ! -d $src/base ]]; then
    rm -rf "$src" && mkdir -p "$src"
    (cd "$src" && apt-get "${apt_options[@]}" -qq source --only-source "qt6-base=$base_version" qt6-imageformats)
    mv "$src"/qt6-base-*/ "$src/base"
    mv "$src"/qt6-imageformats-*/ "$src/imageformats"
fi

rm -rf "$prefix" "$cache/build-$key"
cmake -G Ninja -S "$src/base" -B "$cache/build-$key/base" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${base_options[@]}"
cmake --build "$cache/build-$key/base" --parallel "$jobs"
cmake --install "$cache/build-$key/base"

"$prefix/bin/qt-cmake" -G Ninja -S "$src/imageformats" -B "$cache/build-$key/imageformats" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake" "${imageformats_options[@]}"
cmake --build "$cache/build-$key/imageformats" --parallel "$jobs"
cmake --install "$cache/build-$key/imageformats"
rm -rf "$cache/build-$key"
# The sources stay: tools/windows.sh takes the licence texts of Qt and its
# bundled libraries from them.
ln -sfn "$src" "$prefix/src"
echo "$(( ($(date +%s) - started) / 60 )) min" >"$prefix/.build-time"
touch "$prefix/.complete"
exec >&4 2>&3
echo "$prefix"
