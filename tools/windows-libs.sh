#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the C libraries the program links besides Qt, for 64-bit Windows:
# zlib, minizip (the participants' .xlsx opened) and libxlsxwriter (the
# winners' list written), static, from Debian's own sources of the versions
# the host has installed, with Debian's MinGW-w64 compilers. Keeps them in the
# cache folder beside Qt's and prints the folder they are installed in; a
# later run finds them there and does nothing, until one of those versions,
# the compiler or this script changes.
#
# Usage: tools/windows-libs.sh   (the packages it needs come from tools/windows.sh)
# Cache: $WHEEL_WINDOWS_CACHE, default ~/.cache/luckywheel/windows
#
# The folder holds include/, lib/ with the static libraries, lib/pkgconfig/
# with their pkg-config files (what the CMake build looks them up with) and
# licenses/<source package>/ with their licence texts for the zip.
#
# zlib is built although Qt has one inside: Qt's is a private module of its
# own whose symbols are renamed (z_inflate, Z_PREFIX in its zconf.h), so
# minizip would have to be compiled against Qt's internal headers and follow
# Qt's changes to them. Both live side by side without a clash.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$0")/.."
root=$PWD
toolchain=$root/packaging/windows/mingw-w64-x86_64.cmake
cache=${WHEEL_WINDOWS_CACHE:-$HOME/.cache/luckywheel/windows}
jobs=$(nproc)
triple=x86_64-w64-mingw32
cc=$triple-gcc-posix

# The source package and version of each, as Debian built the host's own
# copies: the Linux and the Windows program read and write the same files
# with the same code.
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }
zlib_src=$(source_of zlib1g-dev)
minizip_src=$(source_of libminizip-dev)
xlsxwriter_src=$(source_of libxlsxwriter-dev)

# The cache folder is named after everything that decides what gets built.
key=$( { echo "$zlib_src $minizip_src $xlsxwriter_src"; cat "$script"; grep -v "^#" "$toolchain";
         "$cc" --version | head -1; } | sha256sum | cut -c1-12)
prefix=$cache/libs-$key
if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
fi

log=$cache/libs-$key.log
mkdir -p "$cache"
echo "Building zlib, minizip and libxlsxwriter for Windows into $prefix (log: $log)" >&2
# Everything from here goes to the log; a failure shows its end. The
# folder printed at the end goes to the caller's output, kept on fd 4.
exec 3>&2 4>&1 >"$log" 2>&1
trap 'tail -40 "$log" >&3; echo "Windows libraries build failed; log: $log" >&3' ERR

# The sources, fetched with the source list tools/windows-qt.sh made (the
# machine's own apt configuration stays as it is), of this Debian release.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial"
# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main" \
    >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
[[ $(id -u) -ne 0 ]] || apt_options+=(-o APT::Sandbox::User=root)
src=$cache/src/libs-$key
rm -rf "$src" "$prefix" && mkdir -p "$src" "$prefix"
apt-get "${apt_options[@]}" -qq update
(cd "$src" && apt-get "${apt_options[@]}" -qq source --only-source "$zlib_src" "$minizip_src" "$xlsxwriter_src")
zlib=$(echo "$src"/zlib-*/)
minizip=$(echo "$src"/minizip-*/)
xlsxwriter=$(echo "$src"/libxlsxwriter-*/)

# zlib: its own configure, static only.
(cd "$zlib" && CHOST=$triple CC=$cc AR=$triple-ar RANLIB=$triple-ranlib CFLAGS=-O2 \
    ./configure --static --prefix="$prefix" && make -j"$jobs" libz.a && make install)

# minizip: what its Makefile.am builds into libminizip on Windows (iowin32
# too, for wide-character file names), compiled here rather than through
# autotools, which the cross build would need only for these five files.
mkdir -p "$src/minizip-build" "$prefix/include/minizip"
for c in ioapi mztools unzip zip iowin32; do
    "$cc" -O2 -I"$prefix/include" -c "$minizip/$c.c" -o "$src/minizip-build/$c.o"
done
$triple-ar rcs "$prefix/lib/libminizip.a" "$src"/minizip-build/*.o
cp "$minizip"/{crypt,ioapi,mztools,unzip,zip,iowin32}.h "$prefix/include/minizip/"
minizip_version=$(sed -n 's/^AC_INIT(\[minizip\], \[\([^]]*\)\].*/\1/p' "$minizip/configure.ac")
sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${exec_prefix}/lib|" \
    -e "s|@includedir@|\${prefix}/include|; s|@PACKAGE_VERSION@|$minizip_version|" \
    "$minizip/minizip.pc.in" >"$prefix/lib/pkgconfig/minizip.pc"

# libxlsxwriter: Debian's options, but its own MD5 code in place of
# OpenSSL's, which the Windows build does not have.
cmake -G Ninja -S "$xlsxwriter" -B "$src/xlsxwriter-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DUSE_SYSTEM_MINIZIP=ON -DUSE_OPENSSL_MD5=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DMINIZIP_INCLUDE_DIR="$prefix/include" -DMINIZIP_LIBRARY="$prefix/lib/libminizip.a"
cmake --build "$src/xlsxwriter-build" --parallel "$jobs"
cmake --install "$src/xlsxwriter-build"

# A prefix of static libraries only: what each needs is linked with it, so
# that pkg-config's plain --libs, which FindPkgConfig asks for, is complete.
sed -i 's/^Libs: .*/& -lz/; /^Libs.private:/d' "$prefix/lib/pkgconfig/minizip.pc"
sed -i 's/^Libs: .*-lxlsxwriter.*/Libs: -L${libdir} -lxlsxwriter\nRequires: minizip zlib/' \
    "$prefix/lib/pkgconfig/xlsxwriter.pc"

# Their licence texts: Debian's copyright file of each source package, which
# names every part and its licence, and the upstream texts beside it. The
# copyright files point at Debian's common licences for the MPL-2.0 of
# libxlsxwriter's temporary files (tmpfileplus): that text goes along.
licences=$prefix/licenses
mkdir -p "$licences/zlib" "$licences/minizip" "$licences/libxlsxwriter"
cp "$zlib/debian/copyright" "$licences/zlib/zlib.copyright.txt"
cp "$zlib/LICENSE" "$licences/zlib/LICENSE.txt"
cp "$minizip/debian/copyright" "$licences/minizip/minizip.copyright.txt"
cp "$minizip/MiniZip64_info.txt" "$licences/minizip/MiniZip64_info.txt"
cp "$xlsxwriter/debian/copyright" "$licences/libxlsxwriter/libxlsxwriter.copyright.txt"
cp "$xlsxwriter/License.txt" "$licences/libxlsxwriter/License.txt"
cp /usr/share/common-licenses/MPL-2.0 "$licences/libxlsxwriter/MPL-2.0.txt"
printf '%s\n' "$zlib_src" "$minizip_src" "$xlsxwriter_src" >"$prefix/.versions"

rm -rf "$src"
touch "$prefix/.complete"
exec >&4 2>&3
echo "$prefix"
