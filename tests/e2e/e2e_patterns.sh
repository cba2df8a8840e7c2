#!/usr/bin/env bash
# End-to-end run of the pattern editor: the real ZQ540 against zq540-sim under
# Xvfb.
#
#   e2e_patterns.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meter 1 holds the simulator's demo program in pattern 1 (three segments),
# with END.SEG 5 above its segment count, END.TM 100:00 (6000) and TS.MD 7
# (TIME2). With the port open, Program > Edit Pattern (Alt+P, P) opens the editor;
# Upload (Alt+U) reads the 30 patterns; the pattern's wait zone, wait time,
# repeat count and start SV are typed in; a screenshot of the editor with its
# graph goes to ARTEFACT-DIR. Download (Alt+D) writes the patterns; Alt+D
# again, pressed while WZ is being typed into, sends the typed value; the Save
# As chooser is pictured and cancelled. New and
# Upload again must show exactly the same editor (the store came back
# unchanged). Save As (typed into the chooser), New, Open and Download then
# send exactly the frames of the download the meter's patterns came from, and
# the folder holds just the pair written (a refused pair opened before it;
# the good Open clears its message). Pattern Management pressed during the
# second upload is refused. Close (Alt+C) queues the line scan.
# At the end the simulator's pattern memory (--dump) must hold what the editor
# showed.
set -euo pipefail

zq=$1
sim=$2
out=$3

name=patterns
keep_lines=30
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1

e2e_start_sim --meters 1 --dump "$work/dump.txt" --ptn 1:1:806=5 --ptn 1:1:808=6000 --ptn 1:1:803=7
e2e_start_zq
e2e_open_port_wait_polls 3

# Program > Edit Pattern.
e2e_open_pattern_editor
title=$(xdotool getwindowname "$ewid")
echo "e2e: editor window titled '$title'"
[ "$title" = "Edit Pattern" ] || fail "editor title '$title'"
xdotool windowfocus --sync "$ewid" 2>/dev/null || xdotool windowfocus "$ewid"
sleep 0.5

# Lines of the simulator log matching a frame pattern.
count() { grep -c "$1" "$work/sim.log" 2>/dev/null || true; }
# A transfer has ended when its 30th header frame since `mark` is followed by
# a monitor poll.
transfer_done() {
    local pat=$1 mark=$2
    tail -n +"$((mark + 1))" "$work/sim.log" | awk -v pat="$pat" '
        index($0, pat) { n++; last = NR }
        /DRR,28,0610,/ { if (n == 30 && NR > last) done = 1 }
        END { exit done ? 0 : 1 }'
}
loglines() { wc -l <"$work/sim.log"; }
# The write frames (DWR, DWS) logged since line $1, without their times.
writes_since() { tail -n +"$(($1 + 1))" "$work/sim.log" | cut -f2 | grep -E '^01DW[RS],' || true; }

# Upload: the store fills from the meter and the editor shows pattern 1.
mark=$(loglines)
xdotool key --clearmodifiers alt+u
waitfor 600 transfer_done 'DRS,11,0800' "$mark" || fail "the upload did not end"
echo "e2e: upload ended"
sleep 1

# Type into the fields (focus starts in the pattern number box; Tab moves on):
# WZ 2.5, WTM 1 and 5 (65), REPEAT 3, then past TS.MD to ST.SV 30.5.
typein() {
    xdotool key --clearmodifiers Tab
    sleep 0.2
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$1"
    xdotool key --clearmodifiers Return
    sleep 0.2
}
typein 2.5
typein 1
typein 5
typein 3
xdotool key --clearmodifiers Tab
typein 30.5
# Focus on to the "3D" box, so no text caret shows in the pictures.
for _ in 1 2 3 4 5 6 7; do xdotool key --clearmodifiers Tab; sleep 0.1; done
sleep 1
shot=$out/patterns-editor.png
import -window "$ewid" "$shot" || fail "no screenshot"
echo "e2e: screenshot $shot"

# Download, then the header frame of pattern 1 carries the typed values.
mark=$(loglines)
xdotool key --clearmodifiers alt+d
waitfor 900 transfer_done 'DWS,10,0800' "$mark" || fail "the download did not end"
sent=$(tail -n +"$((mark + 1))" "$work/sim.log" | cut -f2 | grep -E '^01DWS,' || true)
hdr=$(echo "$sent" | grep -m1 'DWS,10,0800,' || true)
echo "e2e: pattern 1 header sent: $hdr"
case $hdr in
    01DWS,10,0800,0019,0041,0003,????,0131,*) ;;
    *) fail "pattern 1 header frame '$hdr' does not carry WZ 25, WTM 65, REPEAT 3, ST.SV 305" ;;
esac
[ "$(echo "$sent" | grep -c 'DWS,19,0821,')" = 3 ] || fail "expected three segment frames in the download"

# An access key pressed while a box is being edited: back from the "3D" box to
# WZ, type 4.5 without Enter, Alt+D. The box is committed first, so the header
# frame carries 45 (002D), what the box shows.
for _ in $(seq 12); do xdotool key --clearmodifiers shift+Tab; sleep 0.1; done
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 4.5
sleep 0.3
mark=$(loglines)
xdotool key --clearmodifiers alt+d
waitfor 900 transfer_done 'DWS,10,0800' "$mark" || fail "the access-key download did not end"
hdr=$(tail -n +"$((mark + 1))" "$work/sim.log" | cut -f2 | grep -m1 -E '^01DWS,10,0800,' || true)
echo "e2e: pattern 1 header sent by Alt+D: $hdr"
case $hdr in
    01DWS,10,0800,002D,0041,0003,0007,0131,0000,0005,0000,1770,0001*) ;;
    *) fail "the Alt+D header frame '$hdr' does not carry the typed WZ 4.5 and the uploaded TS.MD 7, END.SEG 5, END.TM 6000" ;;
esac
# What the meter holds from now on, as written.
writes_since "$mark" >"$work/download-accesskey.txt"
sleep 0.5
import -window "$ewid" "$out/patterns-editor-accesskey.png" || fail "no screenshot after Alt+D"

# The file chooser of Save As (Alt+A) names its file type once; cancelled.
xdotool key --clearmodifiers alt+a
chooser() { cwid=$(xdotool search --onlyvisible --name '^Save As' 2>/dev/null | head -1); [ -n "$cwid" ]; }
waitfor 50 chooser || fail "the Save As chooser did not appear"
sleep 1
import -window "$cwid" "$out/patterns-saveas-chooser.png" || true
xdotool key --clearmodifiers Escape
gonechooser() { ! xdotool search --onlyvisible --name '^Save As' >/dev/null 2>&1; }
waitfor 50 gonechooser || fail "the Save As chooser stayed open"
xdotool windowfocus --sync "$ewid" 2>/dev/null || true
sleep 0.5
# Focus on to the "3D" box again; the editor as edited, for the comparison below.
for _ in $(seq 12); do xdotool key --clearmodifiers Tab; sleep 0.1; done
sleep 1
edited=$work/edited.png
import -window "$ewid" "$edited" || fail "no screenshot of the edited editor"

# New, then Upload again: the editor shows the same pattern, fields, grid and
# graph as before the download (the window less its bottom rows of buttons,
# message and progress).
# Pattern Management (Alt+P) pressed while this upload runs is refused: the
# copy and delete dialog does not open, and the upload still ends with the
# meter's patterns (the comparisons below).
xdotool key --clearmodifiers alt+n
sleep 0.5
mark=$(loglines)
xdotool key --clearmodifiers alt+u
sleep 1
xdotool key --clearmodifiers alt+p
sleep 1
copydel() { xdotool search --onlyvisible --name '^Pattern Copy' >/dev/null 2>&1; }
if copydel; then fail "Pattern Management opened while the upload ran"; fi
import -window "$ewid" "$out/patterns-editor-upload-refused.png" || fail "no screenshot of the refusal"
waitfor 600 transfer_done 'DRS,11,0800' "$mark" || fail "the second upload did not end"
sleep 1
again=$out/patterns-editor-reloaded.png
import -window "$ewid" "$again" || fail "no second screenshot"
eval "$(xdotool getwindowgeometry --shell "$ewid")"
crop="${WIDTH}x$((HEIGHT - 110))+0+0"
convert "$edited" -crop "$crop" +repage "$work/a.png"
convert "$again" -crop "$crop" +repage "$work/b.png"
diffpx=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
echo "e2e: $again differs from the edited editor in $diffpx pixels"
[ "$diffpx" = 0 ] || fail "the pattern read back differs from the one sent ($diffpx pixels)"

# Save As, New, Open: the pair keeps what the upload read (END.SEG above the
# segment count included), and Download sends exactly the frames of the
# download the meter's patterns came from.
mkdir -p "$work/files"
e2e_answer_chooser alt+a 'Save As' "$work/files/kept" "$ewid"
pair=$(cd "$work/files" && ls | tr '\n' ' ')
echo "e2e: Save As wrote: $pair"
[ "$pair" = "kept.ZQP kept.ZQS " ] || fail "Save As wrote '$pair'"
grep -q $'^cell\t1\t8\t5\r$' "$work/files/kept.ZQP" || fail "the saved pair lacks pattern 1's END.SEG 5"
xdotool key --clearmodifiers alt+n
sleep 0.5
# A pair that is refused first ("File Open fail."); the good Open after it
# clears that message (pictured in patterns-editor-opened.png).
printf 'not a grid file\r\n' >"$work/bad.ZQP"
e2e_answer_chooser alt+o 'Open' "$work/bad.ZQP" "$ewid"
sleep 1
import -window "$ewid" "$out/patterns-editor-open-fail.png" || fail "no screenshot after the refused Open"
e2e_answer_chooser alt+o 'Open' "$work/files/kept.ZQP" "$ewid"
sleep 1
import -window "$ewid" "$out/patterns-editor-opened.png" || fail "no screenshot after Open"
mark=$(loglines)
xdotool key --clearmodifiers alt+d
waitfor 900 transfer_done 'DWS,10,0800' "$mark" || fail "the download after Open did not end"
writes_since "$mark" >"$work/download-opened.txt"
echo "e2e: the download after Open sent $(wc -l <"$work/download-opened.txt") write frames"
if ! cmp -s "$work/download-accesskey.txt" "$work/download-opened.txt"; then
    diff "$work/download-accesskey.txt" "$work/download-opened.txt" | head -20
    fail "the download after Save As, New, Open differs from the patterns uploaded"
fi
pair=$(cd "$work/files" && ls | tr '\n' ' ')
[ "$pair" = "kept.ZQP kept.ZQS " ] || fail "after Open the folder holds '$pair'"

# The grid's hint and its pop-up menu are Korean texts: pictures to look at.
# (After the comparison: a right click leaves the column selected.)
xdotool mousemove $((X + 153)) $((Y + 391))
sleep 2
import -window root "$out/patterns-grid-hint.png" || true
xdotool click 3
sleep 1
import -window root "$out/patterns-grid-menu.png" || true
xdotool key Escape
sleep 0.5
echo "e2e: pictures of the grid hint and menu in $out"

# Close: the line scan runs (a WHO frame) and the editor is gone.
mark=$(loglines)
xdotool key --clearmodifiers alt+c
who() { tail -n +"$((mark + 1))" "$work/sim.log" | grep -q $'\t''01WHO'; }
waitfor 50 who || fail "closing the editor did not queue the line scan"
gone() { ! xdotool search --onlyvisible --name '^Edit Pattern' >/dev/null 2>&1; }
waitfor 50 gone || fail "the editor stayed open"

xdotool windowfocus --sync "$wid" 2>/dev/null || true
e2e_quit

# The meter's pattern memory holds what the editor showed: the typed header
# values (WZ 4.5 from the access-key download) and the demo program's three segments (SV 100.0 / 100.0 / 30.0,
# TM 1:00 / 2:00 / 1:30).
e2e_stop_sim_dump
p1=$(grep '^P 1 1 ' "$work/dump.txt")
echo "e2e: meter memory: $p1"
set -- $p1
[ "$4" = 3 ] && [ "$5" = 45 ] && [ "$6" = 65 ] && [ "$7" = 3 ] && [ "$8" = 7 ] && [ "$9" = 305 ] &&
    [ "${11}" = 5 ] && [ "${13}" = 6000 ] ||
    fail "pattern 1 in the meter: '$p1'"
segs=$(grep '^S 1 1 ' "$work/dump.txt" | awk '{ print $8 "/" $9 }' | tr '\n' ' ')
[ "$segs" = "1000/60 1000/120 300/90 " ] || fail "segments in the meter: '$segs'"
[ "$(grep -c '^P 1 ' "$work/dump.txt")" = 30 ] || fail "the dump does not list 30 patterns"
echo "e2e: PASS"
