#!/usr/bin/env bash
# End-to-end run of the graph viewer on a log that the real ZQ540 wrote
# against zq540-sim, under Xvfb.
#
#   e2e_viewer.sh ZQ540 ZQ540-SIM ZQ540_PLOTTA ARTEFACT-DIR
#
# ZQ540 logs meter 1 (fixed run) every second for a few seconds and quits.
# ZQ540_Plotta then starts on the same program folder, opens the log with
# File > Open (F5) and draws it: the PV line (red) must appear in the chart.
# The range dialog (Ctrl+X), its calendar and the About box are opened and
# their titles checked; every window is kept as a screenshot. File > Quit
# must end the viewer with status 0.
set -euo pipefail

zq=$1
sim=$2
viewer=$3
out=$4

name=viewer
keep_lines=10
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
data=$work/data
mkdir -p "$data"
vpid=
show_extra() {
    echo "--- viewer output"; cat "$work/viewer.out" 2>/dev/null || true
    [ -n "$vpid" ] && kill "$vpid" 2>/dev/null || true
}
e2e_usable_meters_123
printf '%s\r\n' Yes 1 sec "$data" ZQ 0 0 0 >"$home/CFG/SaveData.INI"

# ---- a log written by ZQ540 ------------------------------------------------------
e2e_start_sim --meters 1 --reg 1:101=5
e2e_start_zq
e2e_toggle_port
enough() { [ -s "$data/ZQ_01.DAT" ] && [ "$(wc -l <"$data/ZQ_01.DAT")" -ge 6 ]; }
waitfor 300 enough || fail "ZQ540 wrote fewer than 6 log lines within 30 s"
e2e_quit
log=$data/ZQ_01.DAT
echo "e2e: $(wc -l <"$log") lines in $log"

# ---- the viewer --------------------------------------------------------------------
ZQ540_HOME=$home QT_QPA_PLATFORM=xcb "$viewer" >"$work/viewer.out" 2>&1 &
vpid=$!
vwin() { vid=$(xdotool search --name '^ZQ540 Graph Viewer KX2\.0\.0$' 2>/dev/null | head -1); [ -n "$vid" ]; }
waitfor 300 vwin || fail "the viewer's main window did not appear"
sleep 1
xdotool windowsize "$vid" 1100 720
xdotool windowfocus --sync "$vid" 2>/dev/null || xdotool windowfocus "$vid"
sleep 0.5
[ "$(xdotool getwindowname "$vid")" = "ZQ540 Graph Viewer KX2.0.0" ] || fail "viewer title '$(xdotool getwindowname "$vid")'"
# The window may open under the pointer, which then stands over the plot and
# draws the crosshair: the pointer goes off the chart first.
xdotool mousemove 5 5
sleep 0.3
import -window "$vid" "$out/viewer-empty.png"

# Red pixels of the chart (the PV line).
redcount() {
    convert "$1" -fuzz 12% -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
        -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null || echo 0
}
red0=$(redcount "$out/viewer-empty.png")

# File > Open (F5): type the log's path into the file dialog.
e2e_answer_chooser F5 'Open$' "$log" "$vid"
sleep 1.5
# Move the pointer off the chart so that no crosshair is drawn.
xdotool mousemove 5 5
sleep 0.3
import -window "$vid" "$out/viewer-loaded.png"
red1=$(redcount "$out/viewer-loaded.png")
echo "e2e: red pixels before $red0, after loading $red1"
[ "$red1" -gt $((red0 + 30)) ] || fail "the PV line was not drawn after loading ($red0 -> $red1 red pixels)"

# Crosshair: the pointer over the chart.
eval "$(xdotool getwindowgeometry --shell "$vid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.5
import -window "$vid" "$out/viewer-crosshair.png"
xdotool mousemove 5 5

# A copy of the log that begins a day earlier, so that the range dialog's
# dates can be chosen: opened the same way.
two=$work/two.DAT
{ printf '%s\t00:00:00\t1\t2\t3\r\n' "$(date -d "$(head -1 "$log" | cut -f1) -1 day" +%F)"; cat "$log"; } >"$two"
xdotool windowfocus --sync "$vid" 2>/dev/null || true
e2e_answer_chooser F5 'Open$' "$two" "$vid"
sleep 1

# Graph > X-axis Scale (Ctrl+X), and the calendar from its start date.
xdotool windowfocus --sync "$vid" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+x
xs() { xid=$(xdotool search --onlyvisible --name '^X-axis Scale$' 2>/dev/null | head -1); [ -n "$xid" ]; }
waitfor 100 xs || fail "the range dialog did not appear"
sleep 0.5
[ "$(xdotool getwindowname "$xid")" = "X-axis Scale" ] || fail "range dialog title"
import -window "$xid" "$out/viewer-xscale.png"
# The start date label sits in the second row, middle column.
eval "$(xdotool getwindowgeometry --shell "$xid")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 36 / 100)) click 1
cal() { cid=$(xdotool search --onlyvisible --name '^Date Select$' 2>/dev/null | head -1); [ -n "$cid" ]; }
waitfor 50 cal || fail "the calendar did not open from the start date"
sleep 0.5
[ "$(xdotool getwindowname "$cid")" = "Date Select" ] || fail "calendar title"
import -window "$cid" "$out/viewer-calendar.png"
xdotool key --clearmodifiers Escape
sleep 0.5
xdotool windowfocus --sync "$xid" 2>/dev/null || true
xdotool key --clearmodifiers Escape
sleep 0.5

# Helper > About.
xdotool windowfocus --sync "$vid" 2>/dev/null || true
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key a
ab() { aid=$(xdotool search --onlyvisible --name '^About$' 2>/dev/null | head -1); [ -n "$aid" ]; }
waitfor 100 ab || fail "the About box did not appear"
sleep 0.5
[ "$(xdotool getwindowname "$aid")" = "About" ] || fail "About title '$(xdotool getwindowname "$aid")'"
import -window "$aid" "$out/viewer-about.png"
xdotool key --clearmodifiers Escape
sleep 0.5

# File > Quit ends the viewer.
xdotool windowfocus --sync "$vid" 2>/dev/null || true
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key q
vstopped() { ! kill -0 "$vpid" 2>/dev/null; }
waitfor 100 vstopped || fail "the viewer did not end after File > Quit"
rc=0
wait "$vpid" || rc=$?
vpid=
[ "$rc" -eq 0 ] || fail "the viewer ended with status $rc"
echo "e2e: PASS"
