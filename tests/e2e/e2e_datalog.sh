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

name=datalog
keep_lines=10
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters_123
# Save on, every 1 sec, into $data, prefix ZQ, one file per meter (no daily files).
e2e_data_folder

e2e_start_sim --meters 1,2,3 --reg 1:101=5 --reg 2:614=2 --reg 3:101=2
e2e_start_zq
e2e_toggle_port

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

e2e_quit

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
