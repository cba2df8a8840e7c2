#!/usr/bin/env bash
# End-to-end run of the data log and the panel's RUN/HOLD key: the real ZQ540
# against zq540-sim under Xvfb.
#
#   e2e_datalog.sh ZQ540 ZQ540-SIM ARTEFACT-DIR
#
# Meters 1, 2 and 3: meter 1 (selected after the scan) in fixed run at SV
# 50.0, meter 2 in reset with two decimals (SV 5.00, PV 25.00, MV 0.0), meter
# 3 in program run. CFG/SaveData.INI turns data saving on every second into a
# temporary folder, one file per meter. The port is opened with Alt+C, P; after
# some seconds RUN/HOLD is pressed by its mnemonic Alt+R, which must reach the
# simulator as a write of register 0101 to meter 1; then the program is quit.
# Each meter's data log must hold well-formed CR LF lines, one a second.
set -euo pipefail

zq=$1
sim=$2
out=$3

if [ -z "${ZQ_E2E_IN_XVFB:-}" ]; then
    for tool in xvfb-run xdotool import; do
        command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/setup installs it)"; exit 77; }
    done
    export ZQ_E2E_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

mkdir -p "$out"
work=$(mktemp -d /tmp/zq540-e2e-log-XXXXXX)
home=$work/prog
data=$work/data
mkdir -p "$home/CFG" "$data"
simpid=
zqpid=

cleanup() {
    [ -n "$zqpid" ] && kill "$zqpid" 2>/dev/null || true
    [ -n "$simpid" ] && kill "$simpid" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${ZQ_E2E_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: FAIL: $*"
    for f in "$data"/*; do [ -e "$f" ] && { echo "--- $f"; head -5 "$f" | cat -A; }; done
    echo "--- simulator log (last 10 lines)"; tail -10 "$work/sim.log" 2>/dev/null || true
    echo "--- ZQ540 output"; cat "$work/zq.out" 2>/dev/null || true
    import -window root "$out/datalog-failure.png" 2>/dev/null || true
    exit 1
}

waitfor() {
    local n=$1
    shift
    for ((i = 0; i < n; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

for a in $(seq 1 99); do
    case $a in
        1 | 2 | 3) printf 'O\tmeter %d\r\n' "$a" ;;
        *) printf 'X\t\r\n' ;;
    esac
done >"$home/CFG/SetEnv.INI"
# Save on, every 1 sec, into $data, prefix ZQ, one file per meter (no daily files).
printf '%s\r\n' Yes 1 sec "$data" ZQ 0 0 0 >"$home/CFG/SaveData.INI"

"$sim" --home "$home" --meters 1,2,3 --log "$work/sim.log" \
    --reg 1:101=5 --reg 2:614=2 --reg 3:101=2 >"$work/sim.out" 2>&1 &
simpid=$!
waitfor 100 test -s "$work/sim.out" || fail "the simulator printed no device"

ZQ540_HOME=$home QT_QPA_PLATFORM=xcb "$zq" >"$work/zq.out" 2>&1 &
zqpid=$!
wid=
findwin() { wid=$(xdotool search --name '^ZQ540 KX2\.1\.4$' 2>/dev/null | head -1); [ -n "$wid" ]; }
waitfor 300 findwin || fail "the main window did not appear"
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key p

havelog() { [ -s "$data/ZQ_01.DAT" ]; }
waitfor 300 havelog || fail "no data log line within 30 s of opening the port"
sleep 6

# RUN/HOLD by its mnemonic: a write of register 0101 to meter 1 (which then
# leaves its fixed run: only the lines before it show SV 50).
pre=$(wc -l <"$data/ZQ_01.DAT")
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --clearmodifiers alt+r
dwr() { grep -q $'\t''01DWR,01,0101,' "$work/sim.log"; }
waitfor 50 dwr || fail "RUN/HOLD did not reach the simulator as a write of 0101"
echo "e2e: RUN/HOLD sent $(grep -o '01DWR,01,0101,[0-9]*' "$work/sim.log" | head -1)"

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

# Every line: date TAB time TAB SV TAB PV TAB MV CR LF; one a second.
num='-?[0-9]+(\.[0-9]+)?'
shape="^[0-9]{4}-[0-9]{2}-[0-9]{2}"$'\t'"[0-9]{2}:[0-9]{2}:[0-9]{2}"$'\t'"$num"$'\t'"$num"$'\t'"$num"$'\r'"\$"
for a in 01 02 03; do
    f=$data/ZQ_$a.DAT
    [ -s "$f" ] || fail "$f is missing or empty"
    [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$f does not end in CR LF"
    bad=$(grep -cvE "$shape" "$f" || true)
    [ "$bad" -eq 0 ] || fail "$f has $bad malformed lines"
    n=$(wc -l <"$f")
    first=$(head -1 "$f" | cut -f1,2 | tr '\t' ' ')
    last=$(tail -1 "$f" | cut -f1,2 | tr '\t' ' ')
    span=$(($(date -d "$last" +%s) - $(date -d "$first" +%s) + 1))
    [ "$span" -ge 5 ] || fail "$f spans only $span s"
    # One line per grid point of 1 s. A line carries the time of the 500 ms
    # tick that wrote it, and the grid starts at the first tick, so a line
    # may land in the next calendar second and two lines may share a second
    # (never more than two: ticks are 500 ms apart); there are never more
    # lines than grid points, and time never goes back.
    [ "$n" -le $((span + 1)) ] || fail "$f: $n lines in $span s (more than one a second)"
    [ "$n" -ge $((span * 3 / 4)) ] || fail "$f: only $n lines in $span s"
    crowded=$(cut -f1,2 "$f" | uniq -c | awk '$1 > 2' | wc -l)
    [ "$crowded" -eq 0 ] || fail "$f has more than two lines in one second"
    cut -f1,2 "$f" | sort -c 2>/dev/null || fail "$f goes back in time"
    echo "e2e: $f: $n lines over $span s"
done
# SV of meter 1 in fixed run: SV number 1 = 500 at one decimal.
sv1=$(head -n "$pre" "$data/ZQ_01.DAT" | cut -f3 | sort -u)
[ "$sv1" = "50" ] || fail "meter 1 SV values '$sv1', expected 50"
# Meter 2 in reset at two decimals: SV 500 -> 5, PV 2500 -> 25, MV 0.
v2=$(cut -f3- "$data/ZQ_02.DAT" | tr -d '\r' | sort -u | tr '\t' ' ')
[ "$v2" = "5 25 0" ] || fail "meter 2 values '$v2', expected '5 25 0'"
echo "e2e: PASS"
