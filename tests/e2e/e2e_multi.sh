#!/usr/bin/env bash
# End-to-end run of the multi-meter windows: the real ZQ540 against zq540-sim
# under Xvfb.
#
#   e2e_multi.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1, 2 and 3 (meter 2 at two decimals, meter 3 in program run). After
# the port is opened, Online > Multi Control opens the grid; FIX in row 3
# (reached with the keyboard and pressed with the space bar) must reach the
# simulator as a write of register 0101 = 5 to meter 3 and to no other meter,
# and the poll must go on over all three meters. Then Online > Multi
# Monitoring shows the tiles. Both windows are kept as screenshots
# (multi-grid.png, multi-tiles.png) and their titles checked as the window
# system shows them.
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
e2e_usable_meters_123
# Tile colours by list position: tile 1 blue on yellow, line 2 unreadable
# (tile 2 keeps the defaults), tile 3 green.
printf '16711680,65535\r\nnot a colour\r\n65280,0\r\n' >"$home/CFG/MultiColor.CFG"

e2e_start_sim --meters 1,2,3 --reg 2:614=2 --reg 3:101=2
e2e_start_zq
e2e_toggle_port

polled() { grep -q $'\t''03DRR,' "$work/sim.log"; }
waitfor 300 polled || fail "meter 3 was not polled within 30 s of opening the port"
sleep 1

# A top-level window whose title is exactly $1 (an extended regular
# expression is built from it), into $win.
findtitled() {
    local pat
    pat="^$(printf '%s' "$1" | sed 's/[][\.*^$(){}+?|/]/\\&/g')\$"
    win=$(xdotool search --onlyvisible --name "$pat" 2>/dev/null | head -1)
    [ -n "$win" ]
}
shoot() {
    sleep "$2"
    import -window "$win" "$out/$1" || fail "no screenshot $1"
    echo "e2e: screenshot $out/$1 ($(xdotool getwindowname "$win"))"
}

# Online > Multi Control.
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key c
waitfor 100 findtitled "Multi Control" || fail "no window titled exactly 'Multi Control' ($(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'))"
[ "$(xdotool getwindowname "$win")" = "Multi Control" ] || fail "title '$(xdotool getwindowname "$win")'"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
shoot multi-grid.png 1.5

# FIX of row 3: row 1 column 1, two rows down, six columns right, space.
before=$(wc -l <"$work/sim.log")
xdotool key --clearmodifiers ctrl+Home
xdotool key Down Down Right Right Right Right Right Right space
fixed() { tail -n +"$before" "$work/sim.log" | grep -q $'\t''03DWR,01,0101,0005'; }
waitfor 50 fixed || fail "FIX of row 3 did not reach meter 3 as a write of 0101 = 5"
sleep 3
after=$(tail -n +"$before" "$work/sim.log")
writes=$(grep -c 'DWR' <<<"$after" || true)
[ "$writes" -eq 1 ] || fail "$writes writes after FIX, expected one: $(grep DWR <<<"$after" | tr '\n' ' ')"
# The poll goes on over all three meters after the write.
rest=$(sed -n '/03DWR,01,0101,0005/,$p' <<<"$after" | tail -n +2)
for a in 01 02 03; do
    grep -q $'\t'"${a}DRR," <<<"$rest" || fail "meter $a was not polled after the write"
done
echo "e2e: $(grep -o '03DWR,01,0101,0005' <<<"$after" | head -1) then $(grep -c 'DRR' <<<"$rest") polls"
shoot multi-grid-fix.png 0.5
xdotool key Escape
waitfor 50 sh -c "! xdotool search --onlyvisible --name '^Multi Control\$' >/dev/null 2>&1" ||
    fail "Multi Control did not close"

# Online > Multi Monitoring (the second entry of the menu).
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key Down Return
waitfor 100 findtitled "Multi-Monitoring" || fail "no window titled exactly 'Multi-Monitoring'"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
shoot multi-tiles.png 2
xdotool key Escape
waitfor 50 sh -c "! xdotool search --onlyvisible --name '^Multi-Monitoring\$' >/dev/null 2>&1" ||
    fail "Multi-Monitoring did not close"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

e2e_quit
echo "e2e: PASS"
