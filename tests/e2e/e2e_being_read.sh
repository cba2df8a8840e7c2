#!/usr/bin/env bash
# End-to-end run of a group dialog refused while its meter's parameters are
# being read: the real ZQ540 against zq540-sim under Xvfb.
#
#   e2e_being_read.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1..10 usable, 1 and 2 served: every line scan spends a while on the
# eight silent ones. The pattern editor is opened and closed, which runs the
# line scan on to the last meter; meanwhile meter 2 is chosen in the status
# table, so its parameter read waits for the scan's end. Parameter Setup,
# the Alarm Group from its 404 cell, OK: refused with the message that the
# read is under way (being-read-refused.png). Once the read of meter 2 has
# run, no write has reached it.
set -euo pipefail

zq=$1
sim=$2
out=$3

name=being-read
keep_lines=40
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1 2 3 4 5 6 7 8 9 10

e2e_start_sim --meters 1,2 --reg 2:614=1 --reg 2:404=33
e2e_start_zq
e2e_open_port_wait_polls 4

whos() { grep -c 'WHO' "$work/sim.log" 2>/dev/null || true; }
writes2() { grep $'\t''02DW' "$work/sim.log" || true; }
group1of2() { grep -c $'\t''02DRR,23,0001,' "$work/sim.log" 2>/dev/null || true; }

# Closing the pattern editor runs the line scan on to meter 10.
e2e_open_pattern_editor
sleep 0.5
whos0=$(whos)
xdotool windowfocus --sync "$ewid" 2>/dev/null || xdotool windowfocus "$ewid"
xdotool key --clearmodifiers alt+c
scanning() { [ "$(whos)" -gt "$whos0" ]; }
waitfor 50 scanning || fail "closing the pattern editor started no line scan ($whos0 -> $(whos) WHO frames)"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Meter 2 (row 2 of the status table): its read waits for the scan's end.
xdotool mousemove --window "$wid" 210 157 click 1
e2e_open_parameter_map
e2e_map_cells
xdotool windowfocus --sync "$pwid" 2>/dev/null || true
xdotool mousemove "$(cellx 10)" "$(celly 5)" click 1
finddlg() { dwid=$(xdotool search --onlyvisible --name '^Alarm Group$' 2>/dev/null | head -1); [ -n "$dwid" ]; }
waitfor 50 finddlg || fail "the Alarm Group dialog did not open from the 404 cell"
sleep 0.5
xdotool windowfocus --sync "$dwid" 2>/dev/null || true
xdotool key --clearmodifiers alt+o
[ "$(group1of2)" -eq 0 ] || fail "meter 2's read ran before the refusal was shown"
e2e_answer_message_box being-read-refused.png "the Alarm Group's OK" "$dwid"
finddlg || fail "the Alarm Group closed after the refusal"
xdotool key Escape
dlggone() { ! finddlg; }
waitfor 30 dlggone || fail "the Alarm Group did not close on Escape"
e2e_close_parameter_map

# The scan ends, meter 2's parameters are read; nothing was written to it.
read2() { [ "$(group1of2)" -ge 1 ]; }
waitfor 300 read2 || fail "meter 2's parameters were not read after the scan"
sleep 1
[ -z "$(writes2)" ] || fail "meter 2 was written: $(writes2 | head -3)"
echo "e2e: the refusal came while the read waited; no write reached meter 2"
e2e_quit
echo "e2e: PASS"
