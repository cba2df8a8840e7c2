#!/usr/bin/env bash
# End-to-end run of the parameter map against zq540-sim under Xvfb.
#
#   e2e_parameters.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Opens the port, then Online > Parameter Setup with the keyboard (Alt+O, P):
# the map reads the seven parameter groups. A click on a lock cell opens the
# "Lock Group" dialog; the first box (UPDN) is changed from OFF to ON and OK
# pressed with Alt+O. The simulator must see the DWR with the seven lock
# registers (520 now 1), then the seven group reads, and the map's UPDN cell
# must then show what the RUN cell shows ("ON"). A screenshot of the map with
# its bar at 100 % goes to ARTEFACT-DIR (parameters-map.png), and one taken
# right after OK, its bar reading "0%" (parameters-after-ok.png).
set -euo pipefail

zq=$1
sim=$2
out=$3

name=parameters
keep_lines=40
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1

# A meter with one decimal, set values, user outputs, RUN key locked.
e2e_start_sim --meters 1 --reg 1:614=1 --reg 1:611=1 --reg 1:301=1500 --reg 1:302=-250 \
    --reg 1:421=25 --reg 1:422=17 --reg 1:412=1 --reg 1:600=4 --reg 1:610=21 --reg 1:522=1 \
    --reg 1:501=13700 --reg 1:502=-1999 --reg 1:107=1
e2e_start_zq
e2e_open_port_wait_polls 2

# Online > Parameter Setup: the map opens and reads the seven groups.
e2e_open_parameter_map
# The title as the window system has it must be the caption exactly.
title_ok() { [ "$1" = "$2" ]; }
title=$(xdotool getwindowname "$pwid")
echo "e2e: parameter window titled '$title'"
title_ok "$title" "Parameter Setup" || fail "parameter window title '$title'"
e2e_wait_group_read

eval "$(xdotool getwindowgeometry --shell "$pwid")"
mapx=$X
mapy=$Y
# Value column 12 (block 5) and rows 21.. (registers 520..): the grid stands at
# (8, 40) in the window; row header 30, name columns 72, value columns 88,
# data rows 20 high below the two header rows (36).
header=36
colx() { echo $((mapx + 8 + 30 + ($1 / 2 - 1) * 160 + 72 + 44)); }  # value column $1
cellx() { colx 12; }
celly() { echo $((mapy + 40 + header + ($1 - 1) * 20 + 10)); }
crop() { # crop FILE ROW -> text of the cell's pixels
    convert "$1" -crop "70x16+$(($(cellx) - 35))+$(($(celly "$2") - 8))" +repage -format '%#' info:
}
before=$work/before.png
import -window root "$before"
[ "$(crop "$before" 21)" = "$(crop "$before" 22)" ] || fail "UPDN and PT.NO do not both show OFF before the change"
[ "$(crop "$before" 21)" != "$(crop "$before" 23)" ] || fail "UPDN and RUN look the same before the change"

# Each group dialog opens from its cell; a screenshot of each, then Escape
# (Cancel) closes it without a write.
lines=$(wc -l <"$work/sim.log")
while IFS='|' read -r col row title file; do
    xdotool mousemove "$(colx "$col")" "$(celly "$row")" click 1
    finddlg() { dwid=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -1); [ -n "$dwid" ]; }
    waitfor 50 finddlg || fail "the dialog '$title' did not open from cell ($col, $row)"
    sleep 0.5
    import -window "$dwid" "$out/parameters-$file.png" || fail "no screenshot of '$title'"
    dtitle=$(xdotool getwindowname "$dwid")
    echo "e2e: '$dtitle' opened from cell ($col, $row)"
    title_ok "$dtitle" "$title" || fail "dialog title '$dtitle', expected '$title'"
    xdotool windowfocus --sync "$dwid" 2>/dev/null || true
    xdotool key Escape
    dlggone() { ! finddlg; }
    waitfor 30 dlggone || fail "the dialog '$title' did not close on Escape"
done <<'LIST'
4|5|Control Group|control
8|6|Auto Tuning Group|autotuning
8|2|Set Value Group|setvalue
12|1|Transfer Group|transfer
10|22|User Output Group|useroutput
LIST
if tail -n +"$((lines + 1))" "$work/sim.log" | grep -q DWR; then fail "a cancelled dialog wrote to the meter"; fi

# A click on the FUNC cell opens the lock dialog.
xdotool mousemove "$(cellx)" "$(celly 27)" click 1
findlock() { lwid=$(xdotool search --onlyvisible --name '^Lock Group' 2>/dev/null | head -1); [ -n "$lwid" ]; }
waitfor 50 findlock || fail "the lock dialog did not open"
sleep 0.5
import -window "$lwid" "$out/parameters-lock.png" || true
ltitle=$(xdotool getwindowname "$lwid")
echo "e2e: lock dialog titled '$ltitle'"
title_ok "$ltitle" "Lock Group" || fail "lock dialog title '$ltitle'"
lines=$(wc -l <"$work/sim.log")
# The first box (UPDN) has the focus: OFF -> ON, then OK.
xdotool key Down
sleep 0.3
# The bar right after OK reads "0%" at once.
xdotool key --clearmodifiers alt+o
sleep 0.3
import -window "$pwid" "$out/parameters-after-ok.png" || fail "no screenshot after OK"
echo "e2e: screenshot $out/parameters-after-ok.png"

dwr() { tail -n +"$((lines + 1))" "$work/sim.log" | cut -f2 | grep -m1 '^01DWR,07,0520,' || true; }
hasdwr() { [ -n "$(dwr)" ]; }
waitfor 100 hasdwr || fail "no DWR of the lock group reached the simulator"
frame=$(dwr)
echo "e2e: $frame"
case $frame in
    01DWR,07,0520,0001,0521,0000,0522,0001,0523,0000,0524,0000,0525,0000,0526,0000*) ;;
    *) fail "lock write '$frame' is not 520=1 with the other six unchanged" ;;
esac
# Then the seven group reads, in order.
after_dwr() { tail -n +"$((lines + 1))" "$work/sim.log" | cut -f2 | sed -n '/DWR,07,0520/,$p'; }
readback() { [ "$(after_dwr | grep -c 'DRR,21,0600,')" -ge 1 ]; }
waitfor 100 readback || fail "no read-back after the write"
heads=$(after_dwr | grep -o 'DRR,[0-9][0-9],[0-9]\{4\}' | grep -v 'DRR,28,0610' | head -7 | tr '\n' ' ')
[ "$heads" = "DRR,23,0001 DRR,27,0100 DRR,25,0300 DRR,17,0330 DRR,23,0400 DRR,20,0500 DRR,21,0600 " ] ||
    fail "read-back groups: $heads"
sleep 1.5

shot=$out/parameters-map.png
import -window root "$shot" || fail "no screenshot"
[ "$(crop "$shot" 21)" = "$(crop "$shot" 23)" ] || fail "the map's UPDN cell does not show ON after the read-back"
[ "$(crop "$shot" 21)" != "$(crop "$shot" 22)" ] || fail "the map's UPDN cell still looks like OFF"
echo "e2e: screenshot $shot; UPDN shows ON after the write and the read-back"
# The bar's hint, shown by resting the mouse on the bar: a picture to look at.
xdotool windowfocus --sync "$pwid" 2>/dev/null || true
xdotool mousemove $((mapx + 690)) $((mapy + 18))
sleep 0.3
xdotool mousemove $((mapx + 700)) $((mapy + 20))
sleep 2
import -window root -crop "900x120+$((mapx + 300))+$mapy" "$out/parameters-bar-hint.png" 2>/dev/null || true
xdotool mousemove 0 0

# Cancel closes the map; then quit.
e2e_close_parameter_map
e2e_quit
echo "e2e: PASS"
