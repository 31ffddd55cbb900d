#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/participants.png: the real program on a 1600 x 900 Xvfb with a
# list of participants kept beside its prize file, 参与名单 open beside the
# wheel, two draws made, the second winner's card up.
#
#   tools/participantshot.sh [build-folder] [display-number]
#
# Needs Xvfb, xdotool and ImageMagick's import (tools/deps.sh --test).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
display=":${2:-95}"
[[ -x "$build/app/luckywheel" ]] || { echo "build luckywheel in $build first" >&2; exit 1; }

source "$root/bench/xvfb_session.sh"
start_xvfb "$display" 1600x900
cp -r "$root/resources/pic" "$work/pic"
cat >"$work/peizhi.ini" <<'INI'
[draw]
count0=1
count1=2
count2=3
count3=3
count4=5
count5=5
count6=5
count7=10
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
# The list as the import keeps it: CSV UTF-8 behind its mark, CRLF.
{
    printf '\xEF\xBB\xBF姓名,部门\r\n'
    for person in 张伟,市场部 王芳,财务部 李娜,研发部 刘洋,研发部 陈静,人事部 杨帆,销售部 \
        赵磊,销售部 黄敏,行政部 周杰,研发部 吴婷,市场部 徐明,客服部 孙丽,财务部 马超,研发部 朱琳,销售部; do
        printf '%s\r\n' "$person"
    done
} >"$work/mingdan.csv"

start_wheel "$build"
sleep 1
xdotool windowsize --sync "$wid" 880 880 windowmove --sync "$wid" 0 0
sleep 1
# 参与名单… is the menu's third entry.
xdotool mousemove --sync 300 300 click 3
sleep 0.5
xdotool key Down Down Down Return
list=""
for _ in $(seq 50); do
    list=$(xdotool search --onlyvisible --name '参与名单' 2>/dev/null | head -n 1 || true)
    [[ -n "$list" ]] && break
    sleep 0.1
done
[[ -n "$list" ]] || { echo "参与名单 did not open" >&2; exit 1; }
xdotool windowsize --sync "$list" 680 560 windowmove --sync "$list" 900 40
lines() { grep -c . "$work/jilu.csv" 2>/dev/null || true; }
for n in 2 3; do
    xdotool windowfocus --sync "$wid"
    xdotool key Next
    [[ $n -eq 2 ]] || { sleep 0.3; xdotool key Next; }
    for _ in $(seq 200); do
        [[ $(lines) -ge $n ]] && break
        sleep 0.1
    done
    [[ $(lines) -ge $n ]] || { echo "draw $((n - 1)) not recorded" >&2; exit 1; }
    sleep 1.5
done
import -silent -window root "$root/docs/participants.png"
echo "docs/participants.png: $(tail -n 1 "$work/jilu.csv" | tr -d '\r')"
