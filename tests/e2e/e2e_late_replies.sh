#!/usr/bin/env bash
# End-to-end run with a slow meter: the real ZQ540 against zq540-sim under
# Xvfb, where meter 1 answers some requests late (or twice).
#
#   e2e_late_replies.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1, 2 and 3 hold SV1 11.1, 22.2 and 33.3 and run fixed at SV number
# 1, so each logs its own SV1; meter 1 gets the fault ZQ_E2E_FAULT (default 1:delay:50:
# half of its replies 700 ms late, after the reply time-out). Data saving
# runs every second, one file per meter. After some 30 s of polling, Online >
# Multi Monitoring shows the tiles (screenshot late-tiles.png), and Online >
# Parameter Setup reads the seven groups of meter 1, each of which must go on
# the wire to meter 1 (screenshot late-map.png, main window late-main.png).
# Every line of each meter's data log must carry that meter's SV and no
# other's.
set -euo pipefail

zq=$1
sim=$2
out=$3
fault=${ZQ_E2E_FAULT:-1:delay:50}
tag=${ZQ_E2E_TAG:-late}

name=late-replies
keep_lines=40
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters_123
e2e_data_folder

# Fixed run (data saving runs while the selected meter runs), at SV number 1.
e2e_start_sim --meters 1,2,3 --reg 1:301=111 --reg 2:301=222 --reg 3:301=333 \
    --reg 1:101=5 --reg 2:101=5 --reg 3:101=5 --fault "$fault"
e2e_start_zq
e2e_toggle_port

havelogs() { [ -s "$data/ZQ_01.DAT" ] && [ -s "$data/ZQ_02.DAT" ] && [ -s "$data/ZQ_03.DAT" ]; }
waitfor 400 havelogs || fail "not every meter had a data log line within 40 s of opening the port"
sleep 30

shoot() {
    import -window "$1" "$out/$2" || fail "no screenshot $2"
    echo "e2e: screenshot $out/$2"
}

shoot "$wid" "$tag-main.png"

# Online > Multi Monitoring (the second entry of the menu).
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key Down Return
waitfor 100 findtitled "Multi-Monitoring" || fail "no window titled exactly 'Multi-Monitoring'"
sleep 4
shoot "$win" "$tag-tiles.png"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
xdotool key Escape
waitfor 50 gone "Multi-Monitoring" || fail "Multi-Monitoring did not close"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Online > Parameter Setup: every group read goes on the wire to meter 1.
mark=$(wc -l <"$work/sim.log")
e2e_open_parameter_map
group7() { tail -n +"$mark" "$work/sim.log" | grep -q $'\t''01DRR,21,0600,'; }
waitfor 300 group7 || fail "the map did not read group 7 of meter 1"
sleep 1.5
for g in 'DRR,23,0001,' 'DRR,27,0100,' 'DRR,25,0300,' 'DRR,17,0330,' 'DRR,23,0400,' 'DRR,20,0500,' 'DRR,21,0600,'; do
    tail -n +"$mark" "$work/sim.log" | grep -q $'\t'"01$g" || fail "group read $g was never sent to meter 1"
    if tail -n +"$mark" "$work/sim.log" | grep $'\t'"0[23]$g" | grep -q .; then fail "group read $g went to another meter"; fi
done
shoot "$pwid" "$tag-map.png"
e2e_close_parameter_map

e2e_quit

# Each meter's file: only its own SV (third field), and lines every second.
for a in 1 2 3; do
    f=$data/ZQ_0$a.DAT
    want="$a$a.$a"
    n=$(wc -l <"$f")
    svs=$(cut -f3 "$f" | sort | uniq -c | tr -s ' ' | tr '\n' ';')
    [ "$n" -ge 20 ] || fail "$f has only $n lines"
    other=$(cut -f3 "$f" | grep -cvx "$want" || true)
    [ "$other" -eq 0 ] || fail "$f: $other of $n lines carry an SV other than $want ($svs)"
    echo "e2e: $f: $n lines, SV $svs"
done
echo "e2e: PASS"
