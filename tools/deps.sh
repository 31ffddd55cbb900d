#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the program (and, with --test, its tests) need,
# on Debian 12 (bookworm) or Debian 13 (trixie). Package names are the
# unversioned ones both releases carry, so each release brings its own
# versions (Qt 5.15 and 6.4 or 6.8, clang 14 or 19 with the matching runtime).
# Installs nothing and prints nothing when they are all present already.
set -euo pipefail

# Usage: tools/deps.sh [--test] [--windows]
# --windows: what the Windows build needs (tools/windows.sh); with --test as
# well, what its tests under Wine need.
test=
windows=
for arg in "$@"; do
    case "$arg" in
    --test) test=1 ;;
    --windows) windows=1 ;;
    *) echo "unknown argument: $arg" >&2; exit 2 ;;
    esac
done

packages=(
    cmake g++ make
    qtbase5-dev qtbase5-dev-tools
    qt5-image-formats-plugins # GIF, JPEG and ICO come with Qt; TIFF, WebP, TGA, ICNS, WBMP from here
    fonts-wqy-microhei        # a CJK font, so the Chinese texts do not render as empty boxes
    pkgconf libxcb-screensaver0-dev # the X server's screen saver, held off while the wheel shows
    libpulse-dev              # the wheel's sounds, through PulseAudio or PipeWire's PulseAudio service
    libminizip-dev libxlsxwriter-dev # the participants' .xlsx read (its zip), the winners' list written
)
if [[ -n "$test" && -z "$windows" ]]; then
    packages+=(
        qt6-base-dev qt6-image-formats-plugins   # the same sources are tested against Qt 6 too
        xvfb xdotool imagemagick x11-utils xauth # the end-to-end tests drive a real window
        x11-xserver-utils python3               # xmodmap binds keys for typed Chinese, xset, xrandr; the e2e driver
        dbus-daemon                             # a session bus of the tests' own, for the screen kept awake
        xserver-xorg-core xserver-xorg-video-dummy # an X server with two monitors: a laptop and a projector
        pulseaudio pulseaudio-utils             # a sound server of the tests' own, and parec to record it
        libxcb-damage0-dev                      # when each frame reached the X server, beside the sound
        desktop-file-utils dpkg-dev lintian file fakeroot
        clang libclang-rt-dev                   # sanitizers and the fuzz target; the runtime matches the default clang
        python3-openpyxl                        # a second, independent .xlsx writer and reader for the list's tests
    )
fi
if [[ -n "$windows" ]]; then
    packages=(
        cmake ninja-build git
        g++-mingw-w64-x86-64-posix           # the cross compilers; the posix thread model gives std::thread
        qt6-base-dev qt6-base-dev-tools      # Qt's host tools (moc, uic, rcc) for the cross build
        dpkg-dev xz-utils ca-certificates    # apt-get source unpacks Debian's Qt sources
        zlib1g-dev libminizip-dev libxlsxwriter-dev # their versions are the sources built for Windows
        zip
    )
    if [[ -n "$test" ]]; then
        packages+=(
            wine64                                      # runs the tests and the program
            xvfb xdotool imagemagick x11-utils xauth    # the end-to-end tests drive the real window
            x11-xserver-utils python3
            fonts-wqy-microhei                          # Wine's stand-in for Microsoft YaHei
            unzip
        )
    fi
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
