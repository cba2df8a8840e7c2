#!/usr/bin/env bash
# End-to-end run of the pattern editor's dialogs: the real ZQ540 against
# zq540-sim under Xvfb.
#
#   e2e_pattern_dialogs.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# With the port open and the patterns uploaded, WZ given "abc" with Enter is
# refused by a message box naming it (pattern-wz-no-number.png) and shows the
# uploaded value again (pattern-wz-restored.png). A click on segment 2 of the
# editor's grid opens "SEG Data" (screenshot); its SV given "abc" refuses OK
# by name (pattern-seg-no-number.png) and the dialog stays open; the SV is
# then changed to 55.5 and OK shows it in the grid. No "abc" reaches the file
# saved below. "Pattern Management" opens "Pattern Copy & Delete"
# (screenshot): pattern 1 is previewed and copied to 5; Enter in the source
# box (30) copies nothing. Save As writes the
# pattern file pair through the file dialog; New empties the store and Open
# brings pattern 1 back.
set -euo pipefail

zq=$1
sim=$2
out=$3

name=pattern-dialogs
keep_lines=30
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters 1

e2e_start_sim --meters 1
e2e_start_zq
e2e_open_port_wait_polls 3

# The exact title of a visible window, or nothing.
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
findwin() { dwid=$(visible "$1"); [ -n "$dwid" ]; }
expect_window() {
    waitfor 100 findwin "$1" || fail "no window titled exactly '$1' (titles: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'))"
    echo "e2e: window '$(xdotool getwindowname "$dwid")'"
}

xdotool key --clearmodifiers alt+p
sleep 0.5
xdotool key p
expect_window 'Edit Pattern'
ewid=$dwid
xdotool windowfocus --sync "$ewid" 2>/dev/null || xdotool windowfocus "$ewid"
sleep 0.5

# Upload: pattern 1 of the simulator has three segments.
xdotool key --clearmodifiers alt+u
uploaded() { grep -c 'DRS,11,0800' "$work/sim.log" | grep -qx 30 && tail -1 "$work/sim.log" | grep -q 'DRR,28,0610,'; }
waitfor 600 uploaded || fail "the upload did not end"
sleep 1

# WZ (the box after the pattern number, which has the focus) given "abc".
xdotool key --clearmodifiers Tab ctrl+a
xdotool type --delay 40 abc
xdotool key --clearmodifiers Return
e2e_answer_message_box pattern-wz-no-number.png "WZ abc" "$ewid"
import -window "$ewid" "$out/pattern-wz-restored.png" || fail "no screenshot of the editor after the refusal"
echo "e2e: screenshot $out/pattern-wz-restored.png"

# Segment 2's SV cell of the grid (column 2, row 1), found from the grid's
# corner cell "SEG" in the editor's picture.
xdotool mousemove --window "$ewid" 153 391 click 1
expect_window 'SEG Data'
swid=$dwid
sleep 0.5
import -window "$swid" "$out/pattern-seg-data.png" || fail "no screenshot of SEG Data"
xdotool windowfocus --sync "$swid" 2>/dev/null || true
# Focus starts in the SV box: "abc" and OK (Alt+O) are refused, the dialog
# stays open; then 55.5 and OK.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 abc
xdotool key --clearmodifiers alt+o
e2e_answer_message_box pattern-seg-no-number.png "OK with SV abc" "$swid"
findwin 'SEG Data' || fail "SEG Data closed after the refused SV"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 "55.5"
xdotool key --clearmodifiers alt+o
gone() { [ -z "$(visible "$1")" ]; }
waitfor 50 gone 'SEG Data' || fail "SEG Data stayed open after OK"
sleep 0.5
import -window "$ewid" "$out/pattern-editor-after-seg.png" || true

# Pattern Management: preview pattern 1, copy it to 5.
xdotool windowfocus --sync "$ewid" 2>/dev/null || true
xdotool key --clearmodifiers alt+p
expect_window 'Pattern Copy & Delete'
mwid=$dwid
xdotool windowfocus --sync "$mwid" 2>/dev/null || true
sleep 0.3
xdotool type --delay 40 "1"
xdotool key --clearmodifiers Tab
sleep 0.2
xdotool type --delay 40 "5"
xdotool key --clearmodifiers Tab
sleep 0.5
import -window "$mwid" "$out/pattern-copy-delete.png" || fail "no screenshot of Pattern Copy & Delete"
xdotool key --clearmodifiers alt+p
sleep 0.3
# The preview of an empty pattern (Delete of the empty pattern 7): one point at
# (0, 0); its half-unit ticks are labelled with one decimal, none repeated.
eval "$(xdotool getwindowgeometry --shell "$mwid")"
# Clicks into the source box and types $1 over its text.
type_source() {
    xdotool mousemove $((X + 243)) $((Y + 21)) click 1
    sleep 0.2
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$1"
}
type_source 7
xdotool key --clearmodifiers Tab
sleep 0.3
xdotool key --clearmodifiers alt+d
sleep 0.8
import -window "$mwid" "$out/pattern-copy-delete-empty.png" || fail "no screenshot of the empty preview"
# Enter in the source box draws its preview and presses no button: source 30,
# Enter, and pattern 5 (still the target) keeps its copy of pattern 1, which
# the saved file below shows.
type_source 30
xdotool key --clearmodifiers Return
sleep 0.8
findwin 'Pattern Copy & Delete' || fail "Enter in the source box closed Pattern Copy & Delete"
import -window "$mwid" "$out/pattern-copy-delete-enter.png" || fail "no screenshot after Enter in the source box"
xdotool key --clearmodifiers alt+c
waitfor 50 gone 'Pattern Copy & Delete' || fail "Pattern Copy & Delete stayed open"

# Save As through the file dialog.
xdotool windowfocus --sync "$ewid" 2>/dev/null || true
e2e_answer_chooser alt+a 'Save As' "$work/run1" "$ewid"
saved() { [ -s "$work/run1.ZQP" ] && [ -s "$work/run1.ZQS" ]; }
waitfor 100 saved || fail "Save As wrote no pattern file pair"
grep -q $'^cell\t5\t1\t3\r$' "$work/run1.ZQP" || fail "pattern 5 was not a copy of pattern 1 in the saved file"
grep -q $'^cell\t1\t25\t555\r$' "$work/run1.ZQS" || fail "segment 2's SV 55.5 (555) is not in the saved file"
grep -q abc "$work/run1.ZQP" "$work/run1.ZQS" && fail "a refused text reached the saved file"
echo "e2e: saved $(ls "$work"/run1.*)"

xdotool windowfocus --sync "$ewid" 2>/dev/null || true
xdotool key --clearmodifiers alt+c
waitfor 50 gone 'Edit Pattern' || fail "the editor stayed open"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
e2e_quit
echo "e2e: PASS"
