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

if [ -z "${ZQ_E2E_IN_XVFB:-}" ]; then
    for tool in xvfb-run xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/setup installs it)"; exit 77; }
    done
    export ZQ_E2E_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

mkdir -p "$out"
work=$(mktemp -d /tmp/zq540-e2e-XXXXXX)
home=$work/prog
mkdir -p "$home/CFG"
simpid=
zqpid=

cleanup() {
    [ -n "$zqpid" ] && kill "$zqpid" 2>/dev/null || true
    [ -n "$simpid" ] && kill "$simpid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: FAIL: $*"
    echo "--- simulator log (first 20 lines)"; head -20 "$work/sim.log" 2>/dev/null || true
    echo "--- ZQ540 output"; cat "$work/zq.out" 2>/dev/null || true
    import -window root "$out/mainwin-failure.png" 2>/dev/null || true
    exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
waitfor() {
    local n=$1
    shift
    for ((i = 0; i < n; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# Meters 1, 2 and 3 usable.
for a in $(seq 1 99); do
    case $a in
        1 | 2 | 3) printf 'O\tmeter %d\r\n' "$a" ;;
        *) printf 'X\t\r\n' ;;
    esac
done >"$home/CFG/SetEnv.INI"

"$sim" --home "$home" --meters 1,2,3 --log "$work/sim.log" >"$work/sim.out" 2>&1 &
simpid=$!
waitfor 100 test -s "$work/sim.out" || fail "the simulator printed no device"
echo "e2e: simulator on $(head -1 "$work/sim.out")"

ZQ540_HOME=$home QT_QPA_PLATFORM=xcb "$zq" >"$work/zq.out" 2>&1 &
zqpid=$!
wid=
findwin() { wid=$(xdotool search --name '^ZQ540 KX2\.1\.4$' 2>/dev/null | head -1); [ -n "$wid" ]; }
waitfor 300 findwin || fail "the main window did not appear"
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# Configuration > Port Open, by the keyboard.
xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key p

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
xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key p
sleep 1
n1=$(wc -l <"$work/sim.log")
sleep 2
n2=$(wc -l <"$work/sim.log")
[ "$n2" -le "$((n1 + 1))" ] || fail "frames still arrive after the port was closed ($n1 -> $n2)"

# Configuration > Quit, then Enter on "Quit?" (Yes is the default button).
xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key q
sleep 1
xdotool key Return
stopped() { ! kill -0 "$zqpid" 2>/dev/null; }
waitfor 150 stopped || fail "ZQ540 did not end after Quit"
rc=0
wait "$zqpid" || rc=$?
zqpid=
[ "$rc" -eq 0 ] || fail "ZQ540 ended with status $rc"
echo "e2e: PASS"
