#!/usr/bin/env bash
# End-to-end run of requests a meter refuses: the real ZQ540 against zq540-sim
# under Xvfb.
#
#   e2e_giveup.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1, 2 and 3; meter 1 (selected) runs in fixed run, data saving writes
# a line a second per answering meter. Meter 1 refuses ("NG,04") every write
# of FIX (0101 = 5) and the segment write of pattern 1 segment 3 (the only one
# holding SV 823 = 300).
# - FIX on the main window: sent three times, no more; meters 2 and 3 are
#   polled again within seconds; the status bar says it was not taken
#   (giveup-fix.png); no line of meter 2's log is written from values older
#   than five seconds.
# - FIX in the Multi Control grid's row 1: three tries, the row shows it
#   (giveup-multi.png).
# - The Auto Tuning Group's write (register 305) in the parameter map: three
#   tries, the map says so (giveup-map.png).
# - A PID change whose list 1 (from register 330) meter 1 refuses, and the
#   Input Group's write (from 611), the longest message the map tells: the
#   map's message line shows each whole (giveup-map-pid.png,
#   giveup-map-input.png, and the message lines alone, giveup-msg-*.png).
# - Upload, then Download in the pattern editor: the download stops at pattern
#   1 segment 3 after three tries, no later pattern is sent, the editor says
#   so and never "complete" (giveup-download.png); an Upload then runs to its
#   end (the editor is usable).
# - An upload whose meter stops answering (the simulator held with SIGSTOP)
#   is given up with its bar where it stopped; New then starts the bar again
#   at 0% (giveup-upload-stopped*.png).
set -euo pipefail

zq=$1
sim=$2
out=$3

name=giveup
keep_lines=40
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
# A stopped simulator takes no SIGTERM until it goes on.
trap '[ -n "$simpid" ] && kill -CONT "$simpid" 2>/dev/null; e2e_cleanup' EXIT
e2e_usable_meters_123
e2e_data_folder

e2e_start_sim --meters 1,2,3 --reg 1:101=5 --refuse 1:101=5 --refuse 1:823=300 --refuse 1:305 \
    --refuse 1:330 --refuse 1:611
# The simulator's log times count from its start, which lies just before
# this: wall time ~ t0 + log ms (a log time reads at most this gap late).
t0=$(date +%s%3N)
e2e_start_zq
e2e_open_port_wait_polls 6
havelog() { [ -s "$data/ZQ_02.DAT" ]; }
waitfor 300 havelog || fail "no data log lines of meter 2 within 30 s"
sleep 2

shoot() {
    import -window "$2" "$out/$1" || fail "no screenshot $1"
    echo "e2e: screenshot $out/$1"
}
loglines() { wc -l <"$work/sim.log"; }
since() { tail -n +"$(($1 + 1))" "$work/sim.log"; }

# FIX on the main window (Alt+F).
xdotool windowfocus --sync "$wid" 2>/dev/null || true
mark=$(loglines)
press_ms=$(($(date +%s%3N) - t0))
xdotool key --clearmodifiers alt+f
sleep 4
fixes=$(since "$mark" | grep -c $'\t''01DWR,01,0101,0005' || true)
echo "e2e: FIX sent $fixes times"
[ "$fixes" -eq 3 ] || fail "FIX was sent $fixes times, expected 3 tries"
# Meters 2 and 3 polled within 3 s of the last try.
last=$(since "$mark" | grep $'\t''01DWR,01,0101,0005' | tail -1 | cut -f1)
for a in 02 03; do
    next=$(since "$mark" | awk -F'\t' -v a="${a}DRR,28," -v t="$last" '$1 > t && index($2, a) == 1 { print $1; exit }')
    [ -n "$next" ] || fail "meter $a was not polled after the refused FIX"
    echo "e2e: meter $a polled $((next - last)) ms after the last try"
    [ $((next - last)) -le 3000 ] || fail "meter $a polled only $((next - last)) ms after the last try"
done
shoot giveup-fix.png "$wid"

# Meter 2's log lines since the press: each one has a poll of meter 2 in the
# four seconds before the second it names, so its values are less than five
# seconds old (a round of three polls and three tries of FIX, under load).
sleep 3
polls2=$(grep $'\t''02DRR,28,0610,' "$work/sim.log" | cut -f1)
checked=0
while IFS=$'\t' read -r day time _; do
    t=$(($(date -d "$day $time" +%s) * 1000 - t0))
    [ "$t" -ge $((press_ms - 1000)) ] || continue
    fresh=$(awk -v lo=$((t - 4000)) -v hi="$t" '$1 >= lo && $1 <= hi { n++ } END { print n + 0 }' <<<"$polls2")
    if [ "$fresh" -lt 1 ]; then
        before=$(awk -v t="$t" '$1 <= t { p = $1 } END { print p + 0 }' <<<"$polls2")
        fail "meter 2's line of $day $time (log ms ~$t) was written from values older than 5 s (last poll $before)"
    fi
    checked=$((checked + 1))
done <"$data/ZQ_02.DAT"
echo "e2e: $checked lines of meter 2 since the press, each less than 5 s after a poll"
[ "$checked" -ge 4 ] || fail "only $checked lines of meter 2 since the press"

# Multi Control: FIX of row 1 (six columns right of the first cell, space).
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key c
waitfor 100 findtitled "Multi Control" || fail "the multi control grid did not open"
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 1
mark=$(loglines)
xdotool key --clearmodifiers ctrl+Home
xdotool key Right Right Right Right Right Right space
sleep 4
fixes=$(since "$mark" | grep -c $'\t''01DWR,01,0101,0005' || true)
echo "e2e: Multi Control FIX sent $fixes times"
[ "$fixes" -eq 3 ] || fail "the grid's FIX was sent $fixes times, expected 3 tries"
shoot giveup-multi.png "$win"
xdotool key --clearmodifiers alt+c
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Online > Parameter Setup; the Auto Tuning Group (value column 8, row 6) OK.
e2e_open_parameter_map
e2e_wait_group_read
eval "$(xdotool getwindowgeometry --shell "$pwid")"
xdotool mousemove $((X + 8 + 30 + 3 * 160 + 72 + 44)) $((Y + 40 + 36 + 5 * 20 + 10)) click 1
findat() { dwid=$(xdotool search --onlyvisible --name '^Auto Tuning Group' 2>/dev/null | head -1); [ -n "$dwid" ]; }
waitfor 50 findat || fail "the Auto Tuning Group dialog did not open"
xdotool windowfocus --sync "$dwid" 2>/dev/null || true
sleep 0.5
mark=$(loglines)
xdotool key --clearmodifiers alt+o
sleep 7
tries=$(since "$mark" | grep -c $'\t''01DWR,01,0305,' || true)
echo "e2e: the Auto Tuning Group's write sent $tries times"
[ "$tries" -eq 3 ] || fail "the refused parameter write was sent $tries times, expected 3 tries"
since "$mark" | grep -q 'DRR,23,0001,' && fail "the map read back after a write the meter did not take"
shoot giveup-map.png "$pwid"

# The map's message line (at 108, 8 in the window, 700 x 26) of a screenshot,
# cut out to $out/$2; it must show the whole message. Every give-up message
# ends in " tries).": the rightmost glyph on the line is the full stop (a few
# rows at the baseline), the one before it the closing parenthesis (a full
# line tall), and blank label stands to its right. A message cut by the
# label's edge ends in another glyph or runs into the edge.
msgline_whole() {
    convert "$out/$1" -crop 700x26+108+8 +repage "$out/$2" || fail "cannot cut the message line of $1"
    # Text pixels: the blink's pure blue or green and their blends with the
    # pale background (which is nearly grey, as is the border).
    local glyphs
    glyphs=$(convert "$out/$2" -depth 8 txt:- | awk -F'[(),: ]+' 'NR > 1 {
            x = $1; y = $2; r = $3; g = $4; b = $5
            hi = r; if (g > hi) hi = g; if (b > hi) hi = b
            lo = r; if (g < lo) lo = g; if (b < lo) lo = b
            if (hi - lo > 80) { ink[x] = 1; if (!(x in top) || y < top[x]) top[x] = y; if (y > bot[x]) bot[x] = y }
        }
        END {
            # Runs of inked columns: one glyph (or a few touching) each, as
            # "first last top bottom", left to right.
            for (x = 0; x < 700; x++) {
                if (x in ink) {
                    if (!open) { open = 1; a = x; t = top[x]; u = bot[x] }
                    if (top[x] < t) t = top[x]; if (bot[x] > u) u = bot[x]
                } else if (open) { print a, x - 1, t, u; open = 0 }
            }
            if (open) print a, 699, t, u
        }')
    local n last prev
    n=$(wc -l <<<"$glyphs")
    last=$(tail -1 <<<"$glyphs")
    prev=$(tail -2 <<<"$glyphs" | head -1)
    echo "e2e: $2: $n glyph runs; last two (first last top bottom): $prev / $last"
    [ "$n" -ge 30 ] || fail "$2: no message on the line ($n glyph runs)"
    read -r a b t u <<<"$last"
    [ "$b" -le 680 ] || fail "$2: the text runs to the label's edge (last ink at column $b of 700)"
    [ $((u - t)) -le 3 ] || fail "$2: the last glyph is not the full stop (rows $t..$u): the message is cut"
    read -r a2 b2 t2 u2 <<<"$prev"
    [ $((u2 - t2)) -ge 9 ] && [ "$u2" -ge "$u" ] ||
        fail "$2: the glyph before the full stop is not the closing parenthesis (rows $t2..$u2)"
}

# A PID change: the PID Group opened from the 1.P cell (value column 8, row
# 11) and OK; list 2 is taken, list 1 refused three times.
mapcell() { # COL ROW: click the value cell
    eval "$(xdotool getwindowgeometry --shell "$pwid")"
    xdotool mousemove $((X + 8 + 30 + ($1 / 2 - 1) * 160 + 72 + 44)) $((Y + 40 + 36 + ($2 - 1) * 20 + 10)) click 1
}
mapwrite_refused() { # COL ROW TITLE REG SHOT
    local title=$3 reg=$4
    xdotool windowfocus --sync "$pwid" 2>/dev/null || true
    mapcell "$1" "$2"
    finddlg() { dwid=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1); [ -n "$dwid" ]; }
    waitfor 50 finddlg || fail "the $title dialog did not open"
    xdotool windowfocus --sync "$dwid" 2>/dev/null || true
    sleep 0.5
    mark=$(loglines)
    xdotool key --clearmodifiers alt+o
    refused3() { [ "$(since "$mark" | grep -c $'\t'"01DWR,[0-9][0-9],$reg," || true)" -ge 3 ]; }
    waitfor 150 refused3 || fail "the $title write (from $reg) was not tried three times"
    sleep 3
    tries=$(since "$mark" | grep -c $'\t'"01DWR,[0-9][0-9],$reg," || true)
    echo "e2e: the $title write from register $reg sent $tries times"
    [ "$tries" -eq 3 ] || fail "the $title write from $reg was sent $tries times, expected 3 tries"
    shoot "giveup-map-$5.png" "$pwid"
    msgline_whole "giveup-map-$5.png" "giveup-msg-$5.png"
}
msgline_whole giveup-map.png giveup-msg-at.png
mapwrite_refused 8 11 'PID Group' 0330 pid
since "$mark" | grep -q $'\t''01DWR,19,0106,' || fail "the PID change's list 2 was not sent"
mapwrite_refused 14 12 'Input Group' 0611 input
xdotool windowfocus --sync "$pwid" 2>/dev/null || true
xdotool key --clearmodifiers alt+c
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Program > Edit Pattern; Upload; Download.
e2e_open_pattern_editor
xdotool windowfocus --sync "$ewid" 2>/dev/null || xdotool windowfocus "$ewid"
sleep 0.5
upload_done() {
    since "$1" | awk '/DRS,11,0800/ { n++; last = NR } /DRR,28,0610,/ { if (n == 30 && NR > last) done = 1 }
        END { exit done ? 0 : 1 }'
}
mark=$(loglines)
xdotool key --clearmodifiers alt+u
waitfor 600 upload_done "$mark" || fail "the upload did not end"
sleep 1
mark=$(loglines)
xdotool key --clearmodifiers alt+d
seg3() { since "$mark" | grep -c $'\t''01DWS,19,0821,[0-9A-F]*,[0-9A-F]*,012C,' || true; }
three() { [ "$(seg3)" -ge 3 ]; }
waitfor 300 three || fail "the segment 3 write was not tried three times"
sleep 3
[ "$(seg3)" -eq 3 ] || fail "the segment 3 write was sent $(seg3) times, expected 3"
since "$mark" | grep -q $'\t''01DWR,0[23],0700,0002' && fail "the download went on to pattern 2"
since "$mark" | sed -n '/012C,/,$p' | grep -q 'DRR,28,0610,' || fail "the poll did not resume after the download stopped"
shoot giveup-download.png "$ewid"
echo "e2e: download stopped after $(seg3) tries of pattern 1 segment 3"

# The editor is usable: an Upload runs to its end.
mark=$(loglines)
xdotool key --clearmodifiers alt+u
waitfor 600 upload_done "$mark" || fail "the upload after the stopped download did not end"
sleep 1
shoot giveup-upload-again.png "$ewid"

# An upload the meter stops answering (the simulator held with SIGSTOP after
# pattern 4): it is given up, its bar keeps the percentage it reached
# (giveup-upload-stopped.png); New is taken and the bar starts again at 0%
# (giveup-upload-stopped-new.png).
mark=$(loglines)
xdotool key --clearmodifiers alt+u
four() { [ "$(since "$mark" | grep -c 'DRS,11,0800' || true)" -ge 4 ]; }
waitfor 300 four || fail "the upload did not reach pattern 4"
kill -STOP "$simpid"
sleep 9
kill -CONT "$simpid"
sleep 2
reads=$(since "$mark" | grep -c 'DRS,11,0800' || true)
[ "$reads" -lt 30 ] || fail "the upload went on to its end ($reads pattern headers read)"
since "$mark" | tail -5 | grep -q 'DRR,28,0610,' || fail "the poll did not resume after the upload stopped"
shoot giveup-upload-stopped.png "$ewid"
# The filled part of the bar (green) in the window's bottom-right corner,
# where the bar stands: pixels counted.
barfill() {
    convert "$out/$1" -gravity SouthEast -crop 300x40+0+0 +repage -depth 8 txt:- |
        awk -F'[(),: ]+' 'NR > 1 && $4 > $3 + 60 && $4 > $5 + 60 { n++ } END { print n + 0 }'
}
stopped_fill=$(barfill giveup-upload-stopped.png)
echo "e2e: the stopped upload's bar: $stopped_fill filled pixels"
[ "$stopped_fill" -ge 100 ] || fail "the stopped upload's bar shows no progress ($stopped_fill filled pixels)"
xdotool key --clearmodifiers alt+n
sleep 1
shoot giveup-upload-stopped-new.png "$ewid"
new_fill=$(barfill giveup-upload-stopped-new.png)
echo "e2e: after New: $new_fill filled pixels"
[ "$new_fill" -eq 0 ] || fail "after New the bar still shows the stopped upload's progress ($new_fill filled pixels)"
xdotool key --clearmodifiers alt+c
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true

e2e_quit
echo "e2e: PASS"
