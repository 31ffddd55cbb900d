#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/card.png: the real program full screen on a 1920 x 1080 Xvfb,
# with the sample pictures, named prizes and quantities, stopped on a prize
# with its winner's card and confetti up.
#
#   tools/cardshot.sh [build-folder] [display-number]
#
# Needs Xvfb, xdotool and ImageMagick's import (tools/deps.sh --test).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-94}"
[[ -x "$build/app/luckywheel" ]] || { echo "build luckywheel in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 1920x1080
cp -r "$root/resources/pic" "$work/pic"
# Hand-written as an operator would, in UTF-8: the names, five of each prize.
cat >"$work/peizhi.ini" <<'INI'
[draw]
count0=5
count1=5
count2=5
count3=5
count4=5
count5=5
count6=5
count7=5
[text]
val_t0=特等奖：荣誉奖杯
val_t1=一等奖：精美礼盒
val_t2=二等奖：智能手机
val_t3=三等奖：头戴式耳机
val_t4=四等奖：数码相机
val_t5=五等奖：毛绒玩具熊
val_t6=六等奖：笔记本电脑
val_t7=七等奖：石英手表
INI

start_wheel "$build"
sleep 1
xdotool windowfocus --sync "$wid"
xdotool key F11
sleep 1
xdotool key Next
for _ in $(seq 150); do
    [[ -f "$work/jilu.csv" && $(grep -c . "$work/jilu.csv") -ge 2 ]] && break
    sleep 0.1
done
[[ $(grep -c . "$work/jilu.csv") -ge 2 ]] || { echo "no draw recorded" >&2; exit 1; }
sleep 1.2 # the confetti well under way
import -silent -window root "$root/docs/card.png"
echo "docs/card.png: $(tail -n 1 "$work/jilu.csv" | tr -d '\r')"
