#!/usr/bin/env bash
# End-to-end run of the serial line's settings: the real ZQ540 against
# zq540-sim under Xvfb.
#
#   e2e_port_settings.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# A pseudo-terminal runs without parity whatever it is asked. With parity E
# in CFG/Comm.CFG, Port Open must refuse the line by name in its message box
# (port-refused.png) and send nothing. With 9600,N,8,1 and RTS Control ON
# (RTS dropped after each request once it has left the line) the scan and
# the polls run (port-rts-on.png).
set -euo pipefail

zq=$1
sim=$2
out=$3

name=port-settings
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters_123

printf '%s\r\n' COM1 9600 E 8 1 STD OFF >"$home/CFG/Comm.CFG"
e2e_start_sim --meters 1,2,3
device=$(head -1 "$work/sim.out")
e2e_start_zq
e2e_toggle_port

# The message box: a second window with the application's title.
findbox() {
    box=$(xdotool search --onlyvisible --name '^ZQ540 KX2\.1\.4$' 2>/dev/null | grep -v "^$wid\$" | head -1)
    [ -n "$box" ]
}
waitfor 100 findbox || fail "no message box after Port Open with parity E"
sleep 0.5
import -window "$box" "$out/port-refused.png" || fail "no screenshot of the message box"
echo "e2e: screenshot $out/port-refused.png"
# Its text (checked word for word by the widget tests) is for the eye here:
# "Cannot set COM1 (<device>) to 9600,E,8,1: the device did not take parity E".
sleep 1
[ ! -s "$work/sim.log" ] || fail "a request reached the meters on a refused line: $(head -3 "$work/sim.log")"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Return
boxgone() { ! findbox; }
waitfor 50 boxgone || fail "the message box did not close"
sleep 1
[ ! -s "$work/sim.log" ] || fail "a request reached the meters after the refusal"
echo "e2e: Port Open on $device refused, nothing sent"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
e2e_quit

# 9600,N,8,1 with RTS Control ON: the line works.
printf '%s\r\n' COM1 9600 N 8 1 STD ON >"$home/CFG/Comm.CFG"
e2e_start_zq
e2e_open_port_wait_polls 6
sleep 0.5
import -window "$wid" "$out/port-rts-on.png" || fail "no screenshot of the main window"
echo "e2e: screenshot $out/port-rts-on.png"
grep -q 'WHO' "$work/sim.log" || fail "no scan requests in the simulator's log"
e2e_quit
echo "e2e: PASS"
