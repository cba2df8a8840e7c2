#!/usr/bin/env bash
# End-to-end run of the real ZQ540 against zq540-sim under Xvfb.
#
#   e2e_mainwin.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Starts the simulator with meters 1, 2 and 3 and ZQ540 on a temporary program
# folder, opens the port with the keyboard (Alt+C, P), and checks the frames
# that reach the simulator: the line scan's WHO frames in list order, then
# monitor polls of the three meters in turn. A screenshot of the window online
# goes to ARTEFACT-DIR; its meter table must show the three green "OK" cells.
# Then the port is closed (the polls stop) and the program is quit with
# Alt+C, Q and Enter on "Quit?".
set -euo pipefail

zq=$1
sim=$2
out=$3

name=mainwin
keep_lines=20
log_head=1
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters_123

e2e_start_sim --meters 1,2,3
e2e_start_zq

# Configuration > Port Open, by the keyboard.
e2e_toggle_port

polls() { grep -c 'DRR,28,0610,' "$work/sim.log" 2>/dev/null || true; }
enoughpolls() { [ "$(polls)" -ge 6 ]; }
waitfor 300 enoughpolls || fail "no monitor polls reached the simulator"

mapfile -t frames < <(cut -f2 "$work/sim.log")
[ "${frames[0]}" = "01WHO" ] || fail "first frame ${frames[0]}, expected 01WHO"
[ "${frames[1]}" = "02WHO" ] || fail "second frame ${frames[1]}, expected 02WHO"
[ "${frames[2]}" = "03WHO" ] || fail "third frame ${frames[2]}, expected 03WHO"
expect=(01 02 03 01 02 03)
for k in 0 1 2 3 4 5; do
    f=${frames[$((k + 3))]}
    case $f in
        "${expect[$k]}DRR,28,0610,"*) ;;
        *) fail "frame $((k + 4)) is '$f', expected a monitor poll of meter ${expect[$k]}" ;;
    esac
done
echo "e2e: scan 01WHO 02WHO 03WHO, then polls of 01 02 03 in turn"

# The window online: its meter table shows three green (0,255,0) status cells.
sleep 1
shot=$out/mainwin-online.png
import -window root "$shot" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$wid")"
# The "Edit Meter" frame lies right of the 132-pixel toolbar, 300 pixels wide.
green=$(convert "$shot" -crop "300x500+$((X + 136))+$((Y + 20))" +repage \
    -fill black +opaque 'rgb(0,255,0)' -fill white -opaque 'rgb(0,255,0)' \
    -format '%[fx:round(mean*w*h)]' info:)
echo "e2e: screenshot $shot, $green green pixels in the meter table"
[ "$green" -ge 2000 ] || fail "the meter table does not show the three OK cells ($green green pixels)"

# Configuration > Port Close: the polls stop.
e2e_toggle_port
sleep 1
n1=$(wc -l <"$work/sim.log")
sleep 2
n2=$(wc -l <"$work/sim.log")
[ "$n2" -le "$((n1 + 1))" ] || fail "frames still arrive after the port was closed ($n1 -> $n2)"

e2e_quit
echo "e2e: PASS"
