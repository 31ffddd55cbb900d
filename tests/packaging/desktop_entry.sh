#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed menu entry is valid, and its command and icon are the ones
# that the install puts in place.
set -euo pipefail
source "$(dirname "$0")/common.sh"
command -v desktop-file-validate >/dev/null || skip "desktop-file-validate is not installed (package desktop-file-utils)"

root="$scratch/root"
install_into "$root" /usr
entry="$root/usr/share/applications/luckywheel.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate reports problems"

value() { sed -n "s/^$1=//p" "$entry"; }
for key in 'Name' 'Name\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]' 'Categories'; do
    [[ -n "$(value "$key")" ]] || fail "key $key is missing or empty"
done
[[ "$(value Type)" == "Application" ]] || fail "Type is not Application"
[[ "$(value Terminal)" == "false" ]] || fail "Terminal is not false"
command=$(value Exec | cut -d' ' -f1)
[[ -x "$root/usr/bin/$command" ]] || fail "Exec names '$command', which the install does not provide"
icon=$(value Icon)
[[ -f "$root/usr/share/icons/hicolor/256x256/apps/$icon.png" ]] || fail "Icon names '$icon', which is not installed"
echo "desktop entry is valid; Exec=$command and Icon=$icon are installed"
