#!/usr/bin/env bash
# End-to-end run of failures that must be seen: the real ZQ540 against
# zq540-sim under Xvfb.
#
#   e2e_faults.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1, 2 and 3; meter 3 never answers (the simulator's "silent" fault),
# so the scan marks it "NG" on a black cell, drawn in white. Meter 1 runs
# (fixed run), and data saving writes a line a second per answering meter.
# Screenshots: the main window with the NG meter (faults-ng-meter.png), the
# same beside the communication view (faults-ng-commview.png) and the multi
# control grid (faults-ng-multi.png). Then meter 1's log file is made
# read-only: the "Data Save" frame must show the red failure sign
# (faults-log-failed.png) while polling goes on and the other files grow;
# once the file is writable again the sign goes (faults-log-restored.png)
# and meter 1's lines go on, with no partial line.
set -euo pipefail

zq=$1
sim=$2
out=$3

name=faults
keep_lines=20
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters_123
e2e_data_folder

e2e_start_sim --meters 1,2,3 --reg 1:101=5 --fault 3:silent
e2e_start_zq
e2e_toggle_port

havelog() { [ -s "$data/ZQ_01.DAT" ] && [ -s "$data/ZQ_02.DAT" ]; }
waitfor 300 havelog || fail "no data log lines within 30 s of opening the port"
sleep 1
[ ! -e "$data/ZQ_03.DAT" ] || fail "the silent meter 3 got a log file"

eval "$(xdotool getwindowgeometry --shell "$wid")"
# The left column ("Edit Meter" and "Data Save" frames) lies right of the
# 132-pixel toolbar, 300 pixels wide.
side="300x$((HEIGHT - 60))+$((X + 136))+$((Y + 20))"
# Pixels of colour $2 in the left column of screenshot $1.
count() {
    convert "$1" -crop "$side" +repage -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:round(mean*w*h)]' info:
}
shoot() {
    import -window root "$out/$1" || fail "no screenshot $1"
    echo "e2e: screenshot $out/$1"
}

# The NG cell: a black block in the meter table ("Edit Meter" frame, 500
# pixels high), found as the black pixels that survive an erosion (text
# strokes do not), with light text pixels inside it.
shoot faults-ng-meter.png
table="300x500+$((X + 136))+$((Y + 20))"
cell=$(convert "$out/faults-ng-meter.png" -crop "$table" +repage -fill 'rgb(1,2,3)' -opaque black \
    -fill black +opaque 'rgb(1,2,3)' -fill white -opaque 'rgb(1,2,3)' -morphology Erode Square:3 -format '%@' info:)
cw=${cell%%x*}
ch=${cell#*x}
ch=${ch%%+*}
echo "e2e: black block $cell in the meter table"
[ "$cw" -ge 20 ] && [ "$ch" -ge 10 ] || fail "no black NG cell in the meter table ($cell)"
light=$(convert "$out/faults-ng-meter.png" -crop "$table" +repage -crop "$cell" +repage -colorspace Gray \
    -threshold 50% -format '%[fx:round(mean*w*h)]' info:)
echo "e2e: $light light text pixels in the NG cell"
[ "$light" -ge 15 ] || fail "the NG cell's text does not stand out from its black ($light light pixels)"

# Helper > Communication Data View: the meter table stays beside it.
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key v
sleep 1
shoot faults-ng-commview.png
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key v
sleep 0.5

# Online > Multi Control: meter 3's COMM cell reads "NG".
findmulti() { mwid=$(xdotool search --onlyvisible --name '^Multi Control$' 2>/dev/null | head -1); [ -n "$mwid" ]; }
xdotool key --clearmodifiers alt+o
sleep 0.5
xdotool key c
waitfor 100 findmulti || fail "the multi control grid did not open"
sleep 1.5
import -window "$mwid" "$out/faults-ng-multi.png" || fail "no screenshot of the multi grid"
echo "e2e: screenshot $out/faults-ng-multi.png"
xdotool windowfocus --sync "$mwid" 2>/dev/null || true
xdotool key --clearmodifiers alt+c
multigone() { ! findmulti; }
waitfor 30 multigone || fail "the multi control grid did not close"
xdotool windowfocus --sync "$wid" 2>/dev/null || true

# Meter 1's log file read-only: its lines fail, the sign (RGB 200, 0, 0) shows.
sign='rgb(200,0,0)'
red0=$(count "$out/faults-ng-meter.png" "$sign")
# Shoots $1 and counts the sign's pixels in it into $red.
shoot_sign() {
    shoot "$1"
    red=$(count "$out/$1" "$sign")
    echo "e2e: $red pixels of the sign's colour in $1 (before the fault: $red0)"
}
chmod 0444 "$data/ZQ_01.DAT"
size1=$(stat -c %s "$data/ZQ_01.DAT")
lines2=$(wc -l <"$data/ZQ_02.DAT")
polls0=$(e2e_polls)
sleep 4
shoot_sign faults-log-failed.png
[ "$red" -ge $((red0 + 3000)) ] || fail "no red failure sign in the Data Save frame ($red red pixels)"
[ "$(stat -c %s "$data/ZQ_01.DAT")" -eq "$size1" ] || fail "the read-only log file was written"
[ "$(wc -l <"$data/ZQ_02.DAT")" -ge $((lines2 + 3)) ] || fail "meter 2's log stopped while meter 1's failed"
[ "$(e2e_polls)" -ge $((polls0 + 5)) ] || fail "polling stopped while the log failed"
if xdotool search --onlyvisible --name '^ZQ540 KX2\.1\.4$' | grep -qv "^$wid\$"; then
    fail "a second window (a message box?) came up"
fi

# Writable again: the sign goes, meter 1's lines go on.
chmod 0644 "$data/ZQ_01.DAT"
sleep 3
shoot_sign faults-log-restored.png
[ "$red" -le $((red0 + 100)) ] || fail "the failure sign stayed after the log file became writable"
[ "$(stat -c %s "$data/ZQ_01.DAT")" -gt "$size1" ] || fail "meter 1's lines did not go on"

e2e_quit

num='-?[0-9]+(\.[0-9]+)?'
shape="^[0-9]{4}-[0-9]{2}-[0-9]{2}"$'\t'"[0-9]{2}:[0-9]{2}:[0-9]{2}"$'\t'"$num"$'\t'"$num"$'\t'"$num"$'\r'"\$"
for a in 01 02; do
    f=$data/ZQ_$a.DAT
    bad=$(grep -cvE "$shape" "$f" || true)
    [ "$bad" -eq 0 ] || fail "$f has $bad malformed lines"
    [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$f does not end in CR LF"
done
echo "e2e: PASS"
