#!/usr/bin/env bash
# End-to-end run of the single-meter panel across meters and port sessions:
# the real ZQ540 against zq540-sim under Xvfb.
#
#   e2e_panel_sessions.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1 and 2; meter 1 answers the scan but never, in time, a monitor poll
# (held back 600 s); meter 2 runs in FIX and manual. After Port Open meter 1
# is selected: its panel is empty (panel-sessions-open.png) and AUTO/MAN and
# AT are refused by a message (panel-sessions-refused.png). Meter 2 is chosen
# and shown (panel-sessions-meter2.png); Port Close and Port Open select
# meter 1 again: the panel shows nothing of meter 2 (panel-sessions-reopen.png)
# and AUTO/MAN and AT are refused again. No write reaches meter 1. Meter 2
# chosen again and read: AUTO/MAN writes its AUTO (0102 := 0).
set -euo pipefail

zq=$1
sim=$2
out=$3

name=panel-sessions
keep_lines=40
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1 2

e2e_start_sim --meters 1,2 --reg 2:614=1 --reg 2:101=5 --reg 2:102=1 --late 1:DRR,28,0610:600000:1000
e2e_start_zq

shoot() {
    import -window "$wid" "$out/$1" || fail "no screenshot $1"
    echo "e2e: screenshot $out/$1"
}
polls2() { grep -c $'\t''02DRR,28,0610,' "$work/sim.log" 2>/dev/null || true; }
polls2_at_least() { [ "$(polls2)" -ge "$1" ]; }
writes1() { grep $'\t''01DW' "$work/sim.log" || true; }

# The AT button and the status table's rows (meter number cells) in the
# main window, where the layout puts them.
atx=926
aty=223
rowx=210
row1y=127
row2y=157

# AUTO/MAN (Alt+A) and AT on a meter whose lamps were not read: each is
# refused by a message box, which Enter closes.
refused_both() {
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key --clearmodifiers alt+a
    e2e_answer_message_box "${1:-}" "AUTO/MAN ($2)" "$wid"
    xdotool mousemove --window "$wid" "$atx" "$aty" click 1
    e2e_answer_message_box "" "AT ($2)" "$wid"
}
choose() {
    xdotool mousemove --window "$wid" "$rowx" "$1" click 1
    xdotool mousemove --window "$wid" 5 5
}

e2e_toggle_port
waitfor 300 polls2_at_least 2 || fail "meter 2 was not polled"
sleep 1
shoot panel-sessions-open.png
refused_both panel-sessions-refused.png "after Port Open"

# Meter 2, read: its panel shows it.
choose "$row2y"
polled=$(polls2)
waitfor 200 polls2_at_least $((polled + 2)) || fail "meter 2 was polled no more"
sleep 1.5
shoot panel-sessions-meter2.png

# Port Close, Port Open: meter 1 is selected again; nothing of meter 2 stays.
e2e_toggle_port
sleep 1
polled=$(polls2)
e2e_toggle_port
waitfor 300 polls2_at_least $((polled + 1)) || fail "meter 2 was not polled after the port was opened again"
shoot panel-sessions-reopen.png
refused_both "" "after the port was opened again"
sleep 1
[ -z "$(writes1)" ] || fail "meter 1 was written: $(writes1 | head -3)"
echo "e2e: no write reached meter 1"

# Meter 2 chosen again and read in this session: AUTO/MAN judges its MAN lamp.
choose "$row2y"
polled=$(polls2)
waitfor 200 polls2_at_least $((polled + 2)) || fail "meter 2 was polled no more"
sleep 1.5
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers alt+a
auto2() { grep -q $'	''02DWR,01,0102,0000' "$work/sim.log"; }
waitfor 50 auto2 || fail "AUTO/MAN on meter 2 in manual did not write its AUTO"
echo "e2e: AUTO/MAN on meter 2 wrote 0102 := 0"
[ -z "$(writes1)" ] || fail "meter 1 was written: $(writes1 | head -3)"
e2e_quit
echo "e2e: PASS"
