#!/usr/bin/env bash
# End-to-end run of a PID change against zq540-sim under Xvfb.
#
#   e2e_parameters_pid.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Opens the port and the parameter map (Alt+O, P). A click on the 1.P cell
# opens "PID Group"; 1.P becomes 12.5 and OK is pressed. The simulator must
# see list 2 (DWR of 19 registers from 106, 310 now 125), then list 1 (DWR
# of 17 from 330) and at least 1000 ms later the seven group reads; the
# map's 1.P cell then shows what the 2.P cell shows (12.5). Then each of the
# other dialogs and both pickers is opened from the map, shot and cancelled.
# Screenshots go to ARTEFACT-DIR (pid-*.png, group-*.png, picker-*.png).
set -euo pipefail

zq=$1
sim=$2
out=$3

name=parameters_pid
keep_lines=40
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1

# One decimal, heat/cool output SCR/SSR and level PID on (every PID field
# enabled), 2.P = 12.5, alarm 1 type 13, IS1 on.
e2e_start_sim --meters 1 --reg 1:614=1 --reg 1:600=5 --reg 1:104=1 --reg 1:320=125 \
    --reg 1:400=13 --reg 1:404=15 --reg 1:201=1 --reg 1:202=1234
e2e_start_zq
e2e_open_port_wait_polls 2

e2e_open_parameter_map
e2e_wait_group_read

e2e_map_cells
before=$work/before.png
import -window root "$before"
[ "$(crop "$before" 8 11)" != "$(crop "$before" 8 21)" ] || fail "1.P and 2.P look the same before the change"

# Opens the window that a click on (COL, ROW) opens, titled by the pattern;
# sets $dwid.
openfrom() {
    local col=$1 row=$2 title=$3
    xdotool windowfocus --sync "$pwid" 2>/dev/null || true
    xdotool mousemove "$(cellx "$col")" "$(celly "$row")" click 1
    finddlg() { dwid=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1); [ -n "$dwid" ]; }
    waitfor 50 finddlg || fail "no window titled '$title' after a click on ($col, $row)"
    sleep 0.7
}

# ---- the PID change -------------------------------------------------------------------
openfrom 8 11 '^PID Group$'
title=$(xdotool getwindowname "$dwid")
[ "$title" = "PID Group" ] || fail "the PID dialog is titled '$title'"
import -window "$dwid" "$out/pid-dialog.png" || true
lines=$(wc -l <"$work/sim.log")
# The first box that takes the focus is 1.P (ARW is AUTO, its box disabled).
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '12.5'
sleep 0.3
xdotool key --clearmodifiers alt+o

since() { tail -n +"$((lines + 1))" "$work/sim.log"; }
readback() { [ "$(since | grep -c 'DRR,21,0600,')" -ge 1 ]; }
waitfor 150 readback || fail "no read-back after the PID write"
seq=$(since | grep -v 'DRR,28,0610' | head -9)
echo "$seq" | cut -c1-60
l2=$(echo "$seq" | sed -n 1p)
l1=$(echo "$seq" | sed -n 2p)
case $(echo "$l2" | cut -f2) in
    01DWR,19,0106,0000,0310,007D,0311,00F0*) ;;
    *) fail "list 2 is not the first write: $l2" ;;
esac
case $(echo "$l1" | cut -f2) in
    01DWR,17,0330,*) ;;
    *) fail "list 1 does not follow list 2: $l1" ;;
esac
heads=$(echo "$seq" | sed -n '3,9p' | cut -f2 | grep -o 'DRR,[0-9][0-9],[0-9]\{4\}' | tr '\n' ' ')
[ "$heads" = "DRR,23,0001 DRR,27,0100 DRR,25,0300 DRR,17,0330 DRR,23,0400 DRR,20,0500 DRR,21,0600 " ] ||
    fail "read-back groups: $heads"
t1=$(echo "$l1" | cut -f1)
t3=$(echo "$seq" | sed -n 3p | cut -f1)
gap=$(awk -v a="$t1" -v b="$t3" 'BEGIN { printf "%d", b - a }')
[ "$gap" -ge 1000 ] || fail "the reads followed list 1 after $gap ms, not after the 1000 ms pause"
echo "e2e: list 2, list 1, then the seven reads $gap ms later"
sleep 1.5
shot=$out/pid-map.png
import -window root "$shot" || fail "no screenshot"
[ "$(crop "$shot" 8 11)" = "$(crop "$shot" 8 21)" ] || fail "the map's 1.P does not show 12.5 after the read-back"
echo "e2e: the map shows 1.P = 12.5"

# ---- the other dialogs and the pickers: shot and cancelled ----------------------------
shoot() { # COL ROW TITLE-PATTERN FILE EXACT-TITLE
    openfrom "$1" "$2" "$3"
    local t
    t=$(xdotool getwindowname "$dwid")
    echo "e2e: '$t' from ($1, $2)"
    [ "$t" = "$5" ] || fail "the window from ($1, $2) is titled '$t', not '$5'"
    import -window "$dwid" "$out/$4" || true
    xdotool key --clearmodifiers Escape
    waitfor 30 dlggone "$3" || fail "'$3' did not close on Escape"
}
dlggone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
shoot 10 5 '^Alarm Group$' group-alarm.png 'Alarm Group'
shoot 10 1 '^Alarm Code Select' picker-alarm.png 'Alarm Code Select (A1TY)'
shoot 6 1 '^Inner Signal Group$' group-is.png 'Inner Signal Group'
shoot 14 1 '^Output Group$' group-output.png 'Output Group'
shoot 14 12 '^Input Group$' group-input.png 'Input Group'
shoot 14 11 '^INP$' picker-inp.png 'INP'

e2e_close_parameter_map
e2e_quit
echo "e2e: PASS"
