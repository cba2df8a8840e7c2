#!/usr/bin/env bash
# End-to-end run of a dialog over parameters that were never read: the real
# ZQ540 against zq540-sim under Xvfb.
#
#   e2e_not_read.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1..3; meter 3 answers its polls but never, in time, the read of
# parameter group 1 ("DRR,23,0001", held back 600 s). The map reads meter 1's
# parameters first and is closed. Meter 3 is then chosen in the status
# table: its read is given up. Online > Parameter Setup: the map
# names meter 3 and shows none of meter 1's values (not-read-map.png). The
# Alarm Group opened from its 404 cell shows empty fields
# (not-read-alarm.png); its OK is refused by a message naming meter 3
# (not-read-refused.png) and the dialog stays open. The simulator's log must
# hold no write to meter 3 at the end.
set -euo pipefail

zq=$1
sim=$2
out=$3

name=not-read
keep_lines=40
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1 2 3

# Meter 1's alarm points differ from meter 3's, which must never be written.
e2e_start_sim --meters 1,2,3 --reg 1:614=1 --reg 1:408=250 --reg 3:614=1 --reg 3:404=33 --reg 3:408=777 \
    --reg 3:412=2 --late 3:DRR,23,0001:600000:1000
e2e_start_zq
e2e_open_port_wait_polls 6

shoot() {
    import -window "$1" "$out/$2" || fail "no screenshot $2"
    echo "e2e: screenshot $out/$2"
}
group1reads() { grep -c $'\t''03DRR,23,0001,' "$work/sim.log" 2>/dev/null || true; }
writes3() { grep $'\t''03DW' "$work/sim.log" || true; }

# Meter 1's parameters are read first: the map over meter 1, then Cancel.
e2e_open_parameter_map
e2e_wait_group_read
e2e_close_parameter_map

# Row 3 of the status table (the meter number cell): the table stands below
# the selected meter's number in the "Edit Meter" frame, rows 30 high.
xdotool mousemove --window "$wid" 210 187 click 1
asked3() { [ "$(group1reads)" -ge 1 ]; }
waitfor 100 asked3 || fail "choosing meter 3 in the status table started no read of its group 1"
givenup() { [ "$(group1reads)" -ge 3 ]; }
waitfor 200 givenup || fail "meter 3's group 1 was not asked three times"
sleep 4
shoot "$wid" not-read-main.png

e2e_open_parameter_map
sleep 1.5
e2e_map_cells
shoot "$pwid" not-read-map.png
# The map's label (meter 3) and its empty cells are in the screenshot; the
# widget tests check them.

# Alarm Group from the 404 cell; OK is refused by name.
xdotool windowfocus --sync "$pwid" 2>/dev/null || true
xdotool mousemove "$(cellx 10)" "$(celly 5)" click 1
finddlg() { dwid=$(xdotool search --onlyvisible --name '^Alarm Group$' 2>/dev/null | head -1); [ -n "$dwid" ]; }
waitfor 50 finddlg || fail "the Alarm Group dialog did not open from the 404 cell"
sleep 0.7
shoot "$dwid" not-read-alarm.png
xdotool windowfocus --sync "$dwid" 2>/dev/null || true
xdotool key --clearmodifiers alt+o
findbox() {
    box=$(xdotool search --onlyvisible --name '^ZQ540 KX2\.1\.4$' 2>/dev/null | grep -v "^$wid\$" | head -1)
    [ -n "$box" ]
}
waitfor 50 findbox || fail "no message box after the Alarm Group's OK"
sleep 0.5
shoot "$box" not-read-refused.png
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
boxgone() { ! findbox; }
waitfor 50 boxgone || fail "the message box did not close"
sleep 0.5
finddlg || fail "the Alarm Group closed after the refusal"
xdotool windowfocus --sync "$dwid" 2>/dev/null || xdotool windowfocus "$dwid"
xdotool key Escape
dlggone() { ! finddlg; }
waitfor 30 dlggone || fail "the Alarm Group did not close on Escape"
sleep 1.5
[ -z "$(writes3)" ] || fail "meter 3 was written: $(writes3 | head -3)"
echo "e2e: no write reached meter 3"
e2e_close_parameter_map
e2e_quit
echo "e2e: PASS"
