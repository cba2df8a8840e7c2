#!/usr/bin/env bash
# End-to-end run of a reply that comes after its time-out while a request
# that looks the same (same meter, command letters and count) but asks for
# other values is on the line: the real ZQ540 against zq540-sim under Xvfb.
#
#   e2e_late_lookalike.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# ZQ_E2E_PART picks the part:
#
# map (default): meter 1 holds values of its own in parameter group 1
# (registers 1..29) and zeros in the alarm block (400..412). Online >
# Parameter Setup reads the seven groups; the first read of group 1
# ("DRR,23,0001") is answered 2.2 s late (--late), after its retry and while
# the read of group 5 ("DRR,23,0400", the same command and count) awaits its
# reply. Group 5's own first reply is held back as well, by 1.2 s, so that
# the late reply reaches a waiting look-alike whatever the machine's timing.
# The map must show every cell of the alarm block as the meter holds it (all
# alike, "0.0"; screenshot lookalike-map.png); the Alarm Group dialog,
# opened from the 404 cell (lookalike-alarm.png) and closed with OK without
# edits, must write 0000 to each of 404..412 and nothing else.
#
# patterns: meter 1 holds 30 patterns with headers of their own (none with
# segments, so that pattern 2's header read follows pattern 1's soon). The
# editor's Upload reads them; the
# first header read ("DRS,11,0800", pattern 1) is answered late, while the
# header read of pattern 2 (the same frame) awaits its reply, which is held
# back too. Download then writes the store back: the meter's pattern memory
# (--dump) must end as it started (screenshot lookalike-editor.png with
# pattern 2 shown).
set -euo pipefail

zq=$1
sim=$2
out=$3
part=${ZQ_E2E_PART:-map}

name=late-lookalike-$part
keep_lines=60
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1

shoot() {
    import -window "$1" "$out/$2" || fail "no screenshot $2"
    echo "e2e: screenshot $out/$2"
}
loglines() { wc -l <"$work/sim.log"; }
since() { tail -n +"$(($1 + 1))" "$work/sim.log" | cut -f2; }
# The simulator told that it held back the reply to a frame starting $1.
held() { grep -q "late reply ([0-9]* ms) to $1" "$work/sim.out"; }

if [ "$part" = map ]; then
    # Group 1's values 5..13 (registers 6, 7, 8, 13, 14, 15, 17, 18, 19) are
    # what 404..412 would show with group 1's reply taken for group 5's; 8
    # (PID number) and 18 (status) are the meter's own, 1.
    e2e_start_sim --meters 1 --reg 1:4=1004 --reg 1:6=1006 --reg 1:7=1007 --reg 1:13=256 --reg 1:14=1014 \
        --reg 1:15=1015 --reg 1:17=1017 --reg 1:19=2 --reg 1:26=1026 --reg 1:27=1027 --reg 1:28=1028 \
        --late 1:DRR,23,0001:2450 --late 1:DRR,23,0400:1200:2
    e2e_start_zq
    e2e_open_port_wait_polls 2
    mark=$(loglines)
    e2e_open_parameter_map
    group7() { since "$mark" | grep -q '^01DRR,21,0600,'; }
    waitfor 150 group7 || fail "the map did not read group 7"
    held '01DRR,23,0001,' || fail "group 1's first read was not held back"
    [ "$(since "$mark" | grep -c '^01DRR,23,0001,')" -ge 2 ] || fail "group 1 was not asked again after its time-out"
    # Every held-back reply has arrived.
    sleep 3
    echo "e2e: the read as the simulator saw it:"
    tail -n +"$((mark + 1))" "$work/sim.log" | grep -v 'DRR,28,0610' | cut -c1-40

    e2e_map_cells
    shot=$out/lookalike-map.png
    import -window root "$work/map.png" || fail "no screenshot of the map"
    import -window "$pwid" "$shot" || true
    echo "e2e: screenshot $shot"
    # 404..411 (rows 5..12 of column 10) as the meter holds them: 0.0 each,
    # so every cell looks like 404's; with group 1's values they all differ.
    # A difference is told, and the write below is still made and checked.
    ref=$(crop "$work/map.png" 10 5)
    wrongcells=
    for row in 6 7 8 9 10 11 12; do
        [ "$(crop "$work/map.png" 10 "$row")" = "$ref" ] || wrongcells="$wrongcells $((400 + row - 1))"
    done
    [ -z "$wrongcells" ] || echo "e2e: the map's cells of registers$wrongcells do not look like 404's (all 0.0 in the meter)"
    # The block of group 1 is not all alike (a check of the check).
    [ "$(crop "$work/map.png" 2 7)" != "$(crop "$work/map.png" 2 8)" ] || fail "registers 6 and 7 look alike on the map"

    # Alarm Group from the 404 cell; OK without edits.
    xdotool windowfocus --sync "$pwid" 2>/dev/null || true
    xdotool mousemove "$(cellx 10)" "$(celly 5)" click 1
    finddlg() { dwid=$(xdotool search --onlyvisible --name '^Alarm Group$' 2>/dev/null | head -1); [ -n "$dwid" ]; }
    waitfor 50 finddlg || fail "the Alarm Group dialog did not open from the 404 cell"
    sleep 0.7
    shoot "$dwid" lookalike-alarm.png
    mark=$(loglines)
    xdotool windowfocus --sync "$dwid" 2>/dev/null || true
    xdotool key --clearmodifiers alt+o
    readback() { since "$mark" | grep -q '^01DRR,21,0600,'; }
    waitfor 150 readback || fail "no read-back after the Alarm Group's OK"
    writes=$(since "$mark" | grep '^01DW' || true)
    echo "e2e: written: $writes"
    [ "$writes" = "01DWR,09,0404,0000,0405,0000,0406,0000,0407,0000,0408,0000,0409,0000,0410,0000,0411,0000,0412,0000" ] ||
        fail "the Alarm Group's OK without edits wrote '$writes', not the meter's own 0000 to 404..412 (map cells unlike 404's:${wrongcells:- none})"
    [ -z "$wrongcells" ] || fail "the map's cells of registers$wrongcells do not look like 404's (all 0.0 in the meter)"
    e2e_close_parameter_map
    e2e_quit
    echo "e2e: PASS"
    exit 0
fi

[ "$part" = patterns ] || fail "unknown part '$part'"

# Headers of their own: WZ (800) p, ST.SV (804) 100 + 10p; the demo program
# of pattern 1 cut to no segments.
ptns=()
for p in $(seq 1 30); do ptns+=(--ptn "1:$p:800=$p" --ptn "1:$p:804=$((100 + 10 * p))"); done
memory=(--meters 1 --reg 1:901=0 "${ptns[@]}")
# What the meter holds at the start: the same simulator, stopped at once.
mkdir -p "$work/ref"
"$sim" --home "$work/ref" "${memory[@]}" --dump "$work/before.txt" >"$work/ref/out" 2>&1 &
refpid=$!
waitfor 50 test -s "$work/ref/out" || fail "the reference simulator printed no device"
kill "$refpid"
wait "$refpid" || fail "the reference simulator did not end cleanly"
[ -s "$work/before.txt" ] || fail "the reference simulator wrote no pattern memory"

# The first header read (pattern 1) and the third (pattern 2's, after
# pattern 1's retry) are held back.
e2e_start_sim "${memory[@]}" --dump "$work/dump.txt" --late 1:DRS,11,0800:1600 --late 1:DRS,11,0800:1200:2:2
e2e_start_zq
e2e_open_port_wait_polls 2

e2e_open_pattern_editor
xdotool windowfocus --sync "$ewid" 2>/dev/null || xdotool windowfocus "$ewid"
sleep 0.5

# An upload or download has ended when pattern 30's frame $2 since line $1
# is followed by a monitor poll.
ended() {
    since "$1" | awk -v sel="$2" '
        index($0, sel) { seen = 1 }
        seen && /DRR,28,0610,/ { done = 1 }
        END { exit done ? 0 : 1 }'
}
mark=$(loglines)
xdotool key --clearmodifiers alt+u
waitfor 900 ended "$mark" '0700,001E,0702,0000,0703,0002' || fail "the upload did not end"
echo "e2e: the upload's first frames as the simulator saw them:"
tail -n +"$((mark + 1))" "$work/sim.log" | grep -v 'DRR,28,0610' | head -16 | cut -c1-50
[ "$(grep -c 'late reply ([0-9]* ms) to 01DRS,11,0800' "$work/sim.out")" -ge 2 ] ||
    fail "not both header reads were held back"
sleep 3
# Pattern 2 in the editor: type its number into the pattern box.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 2
xdotool key --clearmodifiers Return
sleep 1
shoot "$ewid" lookalike-editor.png

# A download has ended when its 30th header write since line $1 is followed
# by a monitor poll.
downloaded() {
    since "$1" | awk '
        /DWS,10,0800,/ { n++; last = NR }
        /DRR,28,0610,/ { if (n >= 30 && NR > last) done = 1 }
        END { exit done ? 0 : 1 }'
}
mark=$(loglines)
xdotool key --clearmodifiers alt+d
waitfor 1500 downloaded "$mark" || fail "the download did not end"
[ "$(since "$mark" | grep -c 'DWS,10,0800,')" = 30 ] || fail "the download wrote other than 30 headers"
sleep 1
xdotool key --clearmodifiers alt+c
editor_gone() { ! e2e_findeditor; }
waitfor 50 editor_gone || fail "the editor did not close"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
e2e_quit
e2e_stop_sim_dump
if ! cmp -s "$work/before.txt" "$work/dump.txt"; then
    diff "$work/before.txt" "$work/dump.txt" | head -12 | cut -c1-120 || true
    fail "the upload and download changed the meter's pattern memory"
fi
echo "e2e: the meter's pattern memory is as it was ($(grep -c '^P ' "$work/dump.txt") patterns, $(grep -c '^S ' "$work/dump.txt") segments)"
echo "e2e: PASS"
