#!/usr/bin/env bash
# End-to-end run of the multi-meter windows: the real ZQ540 against zq540-sim
# under Xvfb.
#
#   e2e_multi.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1, 2 and 3 (meter 2 at two decimals, meter 3 in program run), and
# meter 4, usable but silent: the scan drops it, and its grid row and tile
# show its address and no values. After the port is opened, Online > Multi Control opens the grid; FIX in row 3
# (reached with the keyboard and pressed with the space bar) must reach the
# simulator as a write of register 0101 = 5 to meter 3 and to no other meter,
# and the poll must go on over all three meters. Enter on row 3's pattern
# cell opens the start-pattern dialog, whose OK with 5 must write register
# 0100 of meter 3; Enter on its SV NO cell opens the target-SV dialog
# (cancelled). Then Online > Multi Monitoring shows the tiles, coloured from
# CFG/MultiColor.CFG. Every window is kept as a screenshot (multi-grid.png,
# multi-grid-fix.png, multi-ptn.png, multi-sv.png, multi-tiles.png) and its
# title checked as the window system shows it.
set -euo pipefail

zq=$1
sim=$2
out=$3

name=multi
keep_lines=30
# The grid's 43 columns at their widths, whole on the screen.
e2e_screen=1920x1080
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1 2 3 4
# Tile colours by list position: tile 1 blue on yellow, line 2 unreadable
# (tile 2 keeps the defaults), tile 3 green; tile 4 has no line.
printf '16711680,65535\r\nnot a colour\r\n65280,0\r\n' >"$home/CFG/MultiColor.CFG"

e2e_start_sim --meters 1,2,3,4 --reg 2:614=2 --reg 3:101=2 --fault 4:silent
e2e_start_zq
e2e_toggle_port

polled() { grep -q $'\t''03DRR,' "$work/sim.log"; }
waitfor 300 polled || fail "meter 3 was not polled within 30 s of opening the port"
# Meter 4 was asked by the scan and dropped: never polled.
grep -q $'\t''04WHO' "$work/sim.log" || fail "meter 4 was not asked by the scan"
! grep -q $'\t''04DRR,' "$work/sim.log" || fail "meter 4 was polled though it never answered"
sleep 1

titles() { for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do xdotool getwindowname "$w"; done | tr '\n' '|'; }
shoot() {
    sleep "$2"
    import -window "$win" "$out/$1" || fail "no screenshot $1"
    echo "e2e: screenshot $out/$1 ($(xdotool getwindowname "$win"))"
}

# Online > Multi Control.
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key c
waitfor 100 findtitled "Multi Control" || fail "no window titled exactly 'Multi Control' (windows: $(titles))"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
shoot multi-grid.png 1.5
# The hint of row 1's pattern cell (Korean), shown by resting the mouse on it
# (where the cell lies at the fonts of this machine): a picture to look at.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" $((WIDTH * 803 / 1791)) 61
sleep 2
import -window root -crop "$((WIDTH * 3 / 4))x$HEIGHT+$X+$Y" "$out/multi-hint.png" 2>/dev/null || true
xdotool mousemove 0 0

# FIX of row 3: row 1 column 1, two rows down, six columns right, space.
before=$(wc -l <"$work/sim.log")
xdotool key --clearmodifiers ctrl+Home
xdotool key Down Down Right Right Right Right Right Right space
fixed() { tail -n +"$before" "$work/sim.log" | grep -q $'\t''03DWR,01,0101,0005'; }
waitfor 50 fixed || fail "FIX of row 3 did not reach meter 3 as a write of 0101 = 5"
sleep 3
after=$(tail -n +"$before" "$work/sim.log")
writes=$(grep -c 'DWR' <<<"$after" || true)
# Only meter 3 is written.
[ "$writes" -eq 1 ] || fail "$writes writes after FIX, expected one: $(grep DWR <<<"$after" | tr '\n' ' ')"
# The poll goes on over all three meters after the write.
rest=$(sed -n '/03DWR,01,0101,0005/,$p' <<<"$after" | tail -n +2)
for a in 01 02 03; do
    grep -q $'\t'"${a}DRR," <<<"$rest" || fail "meter $a was not polled after the write"
done
echo "e2e: $(grep -o '03DWR,01,0101,0005' <<<"$after" | head -1) then $(grep -c 'DRR' <<<"$rest") polls"
shoot multi-grid-fix.png 0.5

# The start-pattern dialog of row 3 (Enter on its pattern cell, nine columns
# right of FIX): pattern 5 reaches meter 3 as a write of register 0100.
grid=$win
xdotool key Right Right Right Right Right Right Right Right Right Return
waitfor 50 findtitled "Start Pattern (Program RUN)" || fail "no window titled exactly 'Start Pattern (Program RUN)' (windows: $(titles))"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
shoot multi-ptn.png 1
xdotool key --clearmodifiers ctrl+a
xdotool type 5
xdotool key Return
ptn() { tail -n +"$before" "$work/sim.log" | grep -q $'\t''03DWR,01,0100,0005'; }
waitfor 50 ptn || fail "the start pattern did not reach meter 3 as a write of 0100 = 5"
echo "e2e: start pattern $(tail -n +"$before" "$work/sim.log" | grep -o '03DWR,01,0100,[0-9A-F]*' | head -1)"

# The target-SV dialog of row 3 (Enter on its SV NO cell); Escape cancels.
xdotool windowfocus --sync "$grid" 2>/dev/null || xdotool windowfocus "$grid"
xdotool key Right Right Right Right Return
waitfor 50 findtitled "Target SV (FIX RUN)" || fail "no window titled exactly 'Target SV (FIX RUN)' (windows: $(titles))"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
shoot multi-sv.png 1
xdotool key Escape
waitfor 50 gone "Target SV (FIX RUN)" || fail "the target-SV dialog did not close"
xdotool windowfocus --sync "$grid" 2>/dev/null || xdotool windowfocus "$grid"
xdotool key Escape
waitfor 50 gone "Multi Control" || fail "Multi Control did not close"

# Online > Multi Monitoring (the second entry of the menu).
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key Down Return
waitfor 100 findtitled "Multi-Monitoring" || fail "no window titled exactly 'Multi-Monitoring' (windows: $(titles))"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
shoot multi-tiles.png 2
xdotool key Escape
waitfor 50 gone "Multi-Monitoring" || fail "Multi-Monitoring did not close"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

e2e_quit
echo "e2e: PASS"
