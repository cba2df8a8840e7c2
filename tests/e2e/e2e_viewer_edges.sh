#!/usr/bin/env bash
# The viewer where values, labels or the machine are unusual, in the real
# program under Xvfb:
#
#   e2e_viewer_edges.sh ZQ540_PLOTTA ARTEFACT-DIR
#
# - a log with a PV of -1E+308: the chart keeps its plot, the Y1 numbers are
#   in exponent form (screenshot viewer-edges-min1e308.png);
# - the X labels turned by 45 and -45 degrees (CFG/XAngle.CFG), each started
#   anew (viewer-edges-angle45.png, viewer-edges-angle-45.png);
# - Print > Print on a machine without a printer: a message box says why
#   (viewer-edges-print.png);
# - Y-axis Scale with Max 10 below Min 40 for PV / SV: a message box says
#   "PV / SV: Max is below Min." (viewer-edges-yscale-refused.png), the dialog
#   stays open and CFG/HSM.CFG is not written; then the emptied PV / SV Max
#   box: "PV / SV Max: enter a number." (viewer-edges-yscale-empty.png), the
#   dialog stays open and CFG/HSM.CFG is still not written;
# - the range dialog of a log with overlong labels keeps its width
#   (viewer-edges-xscale.png), and Enter in its calendar's year box leaves
#   the calendar open (viewer-edges-calendar.png).
set -euo pipefail

viewer=$1
out=$2

name=viewer-edges
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
zq=$viewer

# 120 samples a minute apart over two days; sample 60 has a PV of -1E+308.
for ((i = 0; i < 120; i++)); do
    pv=$(awk -v i=$i 'BEGIN { printf "%.1f", 100 + 20 * sin(i / 9) }')
    [ $i -eq 60 ] && pv=-1E+308
    printf '2026-12-%02d\t%02d:%02d:00\t100.0\t%s\t%d\r\n' $((16 + i / 60)) $((10 + i % 60 / 60)) $((i % 60)) "$pv" $((i % 50))
done >"$work/huge.DAT"
# A PV that swings from -1E+308 to 9E+307: a range wider than a double holds
# (1E+308 itself is a hidden sample).
awk 'BEGIN { FS = OFS = "\t" } NR == 30 { $4 = "9E+307" } { print }' "$work/huge.DAT" >"$work/full.DAT"
grep -q -- '	9E+307	' "$work/full.DAT" || fail "the log with 9E+307 was not made"
# The same without the huge value, for the turned labels.
grep -v -- '-1E+308' "$work/huge.DAT" >"$work/plain.DAT"
# Two samples whose labels are 300 characters long.
{
    printf '%s\t10:00:00\t1\t2\t3\r\n' "$(printf 'A%.0s' $(seq 300))"
    printf '%s\t11:00:00\t1\t2\t3\r\n' "$(printf 'Z%.0s' $(seq 300))"
} >"$work/long.DAT"

findname() { wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1); [ -n "$wid" ]; }

# Starts the viewer, opens the log $1 with F5 and leaves its window id in $main.
start_viewer() {
    ZQ540_HOME=$home QT_QPA_PLATFORM=xcb "$viewer" >>"$work/zq.out" 2>&1 &
    zqpid=$!
    waitfor 300 findname '^ZQ540 Graph Viewer KX2\.0\.0$' || fail "the viewer's window did not appear"
    main=$wid
    sleep 1
    xdotool windowsize "$main" 1000 640
    xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
    sleep 0.3
    # The chooser gets the focus before the path is typed: without a window
    # manager nothing gives it one, and keys sent before would go astray.
    e2e_answer_chooser F5 'Open$' "$1" "$main"
    sleep 1.5
    xdotool mousemove 2 2
    sleep 0.3
}
stop_viewer() {
    kill "$zqpid" 2>/dev/null || true
    wait "$zqpid" 2>/dev/null || true
    zqpid=
}
# Count of pixels in the colour $2 (fuzz 12%) of the picture $1.
colourcount() {
    convert "$1" -fuzz 12% -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null || echo 0
}

# Opens a dialog of the viewer's main window with the key $1, waits for its
# title $2 (a pattern) and leaves its window id in $dlg.
open_dialog() {
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --clearmodifiers "$1"
    waitfor 100 findname "$2" || fail "the dialog $2 did not appear"
    dlg=$wid
    sleep 0.7
}

# Waits for the viewer's message box ($1 names what showed it), shoots it as
# $2, closes it with Return and waits until it has gone.
message_box() {
    waitfor 100 findname '^ZQ540_Plotta$' || fail "$1 showed no message"
    msg=$wid
    sleep 0.5
    import -window "$msg" "$out/$2"
    xdotool key --clearmodifiers Return
    waitfor 50 bash -c "! xdotool search --onlyvisible --name '^ZQ540_Plotta\$' >/dev/null 2>&1" || fail "the message did not close"
}

# ---- -1E+308 -------------------------------------------------------------------------
start_viewer "$work/huge.DAT"
import -window "$main" "$out/viewer-edges-min1e308.png"
red=$(colourcount "$out/viewer-edges-min1e308.png" '#FF0000')
echo "e2e: PV pixels with -1E+308 in the log: $red"
[ "$red" -gt 100 ] || fail "the PV line is not drawn with -1E+308 in the log ($red red pixels)"

# ---- Print without a printer ----------------------------------------------------------
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+p
message_box "Print > Print without a printer" viewer-edges-print.png
stop_viewer

# ---- Y-axis Scale: a maximum below its minimum, an emptied box are refused --------------
# OK in the Y-axis Scale dialog $ys must be refused ($1 names what was typed):
# the screen with the message is shot as $2.png, the box alone as $2-box.png;
# the dialog stays open and CFG/HSM.CFG is not written.
yscale_refused() {
    xdotool key --clearmodifiers alt+o
    waitfor 100 findname '^ZQ540_Plotta$' || fail "$1 showed no message"
    sleep 0.5
    import -window root "$out/$2.png"
    message_box "$1" "$2-box.png"
    xdotool search --onlyvisible --name '^Y-axis Scale$' >/dev/null 2>&1 || fail "the Y-axis Scale dialog closed on $1"
    [ ! -e "$home/CFG/HSM.CFG" ] || fail "$1 wrote CFG/HSM.CFG"
}

start_viewer "$work/plain.DAT"
open_dialog ctrl+y '^Y-axis Scale$'
ys=$dlg
xdotool windowfocus --sync "$ys" 2>/dev/null || true
# The PV / SV maximum has the focus, the minimum comes next.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "10"
xdotool key Tab
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "40"
yscale_refused "Max 10 below Min 40" viewer-edges-yscale-refused
# The refusal gave the maximum the focus: emptied, it is refused too.
xdotool windowfocus --sync "$ys" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+a BackSpace
yscale_refused "the emptied PV / SV Max box" viewer-edges-yscale-empty
xdotool windowfocus --sync "$ys" 2>/dev/null || true
xdotool key --clearmodifiers Escape
sleep 0.3
echo "e2e: Y-axis Scale refused Max 10 below Min 40 and an emptied Max"
stop_viewer

# ---- -1E+308 and 9E+307: the scale is linear, the line spans the plot ------------------
start_viewer "$work/full.DAT"
import -window "$main" "$out/viewer-edges-fullrange.png"
red=$(colourcount "$out/viewer-edges-fullrange.png" '#FF0000')
echo "e2e: PV pixels with -1E+308 and 9E+307 in the log: $red"
[ "$red" -gt 100 ] || fail "the PV line is not drawn with -1E+308 and 9E+307 in the log ($red red pixels)"
stop_viewer

# ---- turned X labels ---------------------------------------------------------------------
for angle in 45 -45; do
    printf '%s\r\n' "$angle" >"$home/CFG/XAngle.CFG"
    start_viewer "$work/plain.DAT"
    import -window "$main" "$out/viewer-edges-angle$angle.png"
    stop_viewer
done
rm -f "$home/CFG/XAngle.CFG"

# ---- overlong labels: the range dialog and its calendar -----------------------------------
start_viewer "$work/long.DAT"
import -window "$main" "$out/viewer-edges-longlabels.png"
open_dialog ctrl+x '^X-axis Scale$'
xs=$dlg
eval "$(xdotool getwindowgeometry --shell "$xs")"
echo "e2e: range dialog ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -le 720 ] || fail "the range dialog is $WIDTH pixels wide"
import -window "$xs" "$out/viewer-edges-xscale.png"
# The start date label: second row, middle column.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 36 / 100)) click 1
waitfor 50 findname '^Date Select$' || fail "the calendar did not open"
cal=$wid
sleep 0.7
# The year box has the focus: a new year and Enter redraw only.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "2027"
xdotool key Return
sleep 0.7
xdotool search --onlyvisible --name '^Date Select$' >/dev/null 2>&1 || fail "Enter in the year box closed the calendar"
import -window "$cal" "$out/viewer-edges-calendar.png"
xdotool key --clearmodifiers Escape
sleep 0.3
xdotool windowfocus --sync "$xs" 2>/dev/null || true
xdotool key --clearmodifiers Escape
sleep 0.3
stop_viewer
echo "e2e: viewer edges OK"
exit 0
