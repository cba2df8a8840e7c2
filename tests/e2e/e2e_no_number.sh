#!/usr/bin/env bash
# End-to-end run of the panel's target SV box with texts that hold no
# number: the real ZQ540 against zq540-sim under Xvfb.
#
#   e2e_no_number.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meter 1 at one decimal, SV number 1. The TSV field is clicked and "abc"
# typed with Enter: a message box names the field (no-number-refused.png) and
# the box stays open with "abc" (no-number-box.png). The box is then emptied
# and Enter pressed (refused again), then "12.5" typed with Enter. The
# simulator's request log must hold exactly one write of register 0301, with
# 125 (007D). Then Multi Control's target-SV dialog for meter 1, SV1 given
# "abc": refused by name (no-number-multi-sv.png), the dialog stays open
# (no-number-multi-sv-open.png) and nothing is written.
set -euo pipefail

zq=$1
sim=$2
out=$3

name=no-number
keep_lines=20
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1

e2e_start_sim --meters 1 --reg 1:614=1 --reg 1:300=1
e2e_start_zq
e2e_open_port_wait_polls 4
sleep 1

# The TSV field of the single-meter panel: its place in the main window as
# the panel's layout puts it (at the right of "TSV", below "SV NO").
tsvx=755
tsvy=194

writes() { grep -c $'\t''01DWR,01,0301,' "$work/sim.log" 2>/dev/null || true; }
# Enter in the TSV box holding $1 (typed over whatever it holds): refused by
# a message box, which Enter closes; the box is left open. The main window
# takes the focus back, and with it the box that asked.
refused() {
    xdotool key --clearmodifiers ctrl+a BackSpace
    [ -z "$1" ] || xdotool type --delay 30 "$1"
    xdotool key --clearmodifiers Return
    e2e_answer_message_box "${2:-}" "Enter on '$1'" "$wid"
}

xdotool mousemove --window "$wid" "$tsvx" "$tsvy" click 1
sleep 0.5
refused abc no-number-refused.png
import -window "$wid" "$out/no-number-box.png" || fail "no screenshot of the open box"
echo "e2e: screenshot $out/no-number-box.png"
refused ""
sleep 1
[ "$(writes)" -eq 0 ] || fail "a refused text was written: $(grep $'\t''01DWR,01,0301,' "$work/sim.log" | head -3)"

# The box is still open: a number in it is written.
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 30 "12.5"
xdotool key --clearmodifiers Return
one() { [ "$(writes)" -ge 1 ]; }
waitfor 50 one || fail "12.5 did not reach the simulator as a write of 0301"
sleep 1.5
[ "$(writes)" -eq 1 ] || fail "$(writes) writes of 0301, expected one"
grep -q $'\t''01DWR,01,0301,007D' "$work/sim.log" || fail "0301 written as $(grep -o '01DWR,01,0301,[0-9A-F]*' "$work/sim.log")"
echo "e2e: $(grep -o '01DWR,01,0301,[0-9A-F]*' "$work/sim.log") and no other write of 0301"

# Multi Control's target-SV dialog of row 1 (Enter on its SV NO cell): SV1
# given "abc" is refused by name and the dialog stays open; nothing written.
mark=$(wc -l <"$work/sim.log")
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key c
waitfor 100 findtitled "Multi Control" || fail "Multi Control did not open"
grid=$win
xdotool windowfocus --sync "$grid" 2>/dev/null || xdotool windowfocus "$grid"
sleep 1
xdotool key --clearmodifiers ctrl+Home
for _ in $(seq 19); do xdotool key Right; done
xdotool key Return
waitfor 50 findtitled "Target SV (FIX RUN)" || fail "the target-SV dialog did not open"
svdlg=$win
xdotool windowfocus --sync "$svdlg" 2>/dev/null || xdotool windowfocus "$svdlg"
sleep 1
xdotool key Tab ctrl+a
xdotool type --delay 30 abc
xdotool key --clearmodifiers Return
e2e_answer_message_box no-number-multi-sv.png "OK with SV1 abc" "$svdlg"
findtitled "Target SV (FIX RUN)" || fail "the target-SV dialog closed after the refusal"
import -window "$svdlg" "$out/no-number-multi-sv-open.png" || fail "no screenshot of the open dialog"
echo "e2e: screenshot $out/no-number-multi-sv-open.png"
xdotool key Escape
waitfor 50 gone "Target SV (FIX RUN)" || fail "the target-SV dialog did not close"
tail -n +"$((mark + 1))" "$work/sim.log" | grep -q DWR && fail "the refused dialog wrote: $(tail -n +"$((mark + 1))" "$work/sim.log" | grep DWR | head -3)"
xdotool windowfocus --sync "$grid" 2>/dev/null || xdotool windowfocus "$grid"
xdotool key Escape
waitfor 50 gone "Multi Control" || fail "Multi Control did not close"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
e2e_quit
echo "e2e: PASS"
