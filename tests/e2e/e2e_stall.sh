#!/usr/bin/env bash
# End-to-end run of a line that stops taking bytes: the real ZQ540 against
# zq540-sim under Xvfb, with RTS Control OFF and then ON.
#
#   e2e_stall.sh ZQ540 ZQ540-SIM ARTEFACT-DIR [SECONDS]
#
# Meters 1 and 2, meter 1 in fixed run, data saving every second. Once both
# are polled and logged, the simulator is stopped (SIGSTOP) for SECONDS
# (default 90): the pseudo-terminal's queue fills with the requests that
# nobody reads (about 19 KB, a minute of polls) and then takes nothing. All
# the while the window must answer: a probe opens the Helper menu with Alt+H
# and closes it with Escape, again and again, and times how long the window
# takes to show and to close the menu. Once the queue is full, one request
# may hold the window a second; the others must not wait. The waits are
# printed (the longest, and each over 600 ms with its time into the stall).
# Screenshots of the main window during the stall (stall-<rts>-during.png:
# the meters "NG") and after it (stall-<rts>-after.png). Then the simulator
# goes on (SIGCONT): polling must recover by itself, without a port reopen:
# new polls reach the simulator and both data logs grow again.
# ZQ_E2E_STALL_RTS=ON (or OFF) runs that case alone.
set -euo pipefail

zq=$1
sim=$2
out=$3
stall=${4:-90}

name=stall
keep_lines=10
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
# A stopped simulator takes no SIGTERM until it goes on.
trap '[ -n "$simpid" ] && kill -CONT "$simpid" 2>/dev/null; e2e_cleanup' EXIT
e2e_usable_meters 1 2
e2e_data_folder

lines() { cat "$data/ZQ_0$1.DAT" 2>/dev/null | wc -l; }
shoot() {
    import -window "$wid" "$out/$1" || fail "no screenshot $1"
    echo "e2e: screenshot $out/$1"
}

# Visible windows of ZQ540: the main window alone, or with the open menu.
nwin() { xdotool search --onlyvisible --pid "$zqpid" 2>/dev/null | wc -l; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits (at most 5 s) until the Helper menu is open ($1 = open) or closed
# ($1 = closed); appends to $probes the wait since $2 and when, since the
# stall began, it started (in ms).
menu_wait() {
    local t0=$2 t
    while :; do
        if [ "$1" = open ]; then
            [ "$(nwin)" -gt "$base" ] && break
        else
            [ "$(nwin)" -le "$base" ] && break
        fi
        t=$(now_ms)
        [ $((t - t0)) -lt 5000 ] || break
    done
    t=$(now_ms)
    echo "$((t - t0)) $((t0 - t_stop))" >>"$probes"
}
# One round trip: Alt+H until the menu shows, Escape until it has gone.
probe() {
    local t0
    t0=$(now_ms)
    xdotool key --clearmodifiers alt+h
    menu_wait open "$t0"
    t0=$(now_ms)
    xdotool key --clearmodifiers Escape
    menu_wait closed "$t0"
}

for rts in ${ZQ_E2E_STALL_RTS:-OFF ON}; do
    echo "e2e: --- RTS Control $rts"
    printf '%s\r\n' COM1 9600 N 8 1 STD "$rts" >"$home/CFG/Comm.CFG"
    rm -f "$data"/*.DAT "$work/sim.log" "$work/sim.out"
    e2e_start_sim --meters 1,2 --reg 1:101=5
    e2e_start_zq
    e2e_open_port_wait_polls 6
    havelogs() { [ "$(lines 1)" -ge 2 ] && [ "$(lines 2)" -ge 2 ]; }
    waitfor 300 havelogs || fail "no data log lines for meters 1 and 2 (RTS $rts)"
    base=$(nwin)

    probes=$work/probes-$rts
    : >"$probes"
    polls0=$(e2e_polls)
    kill -STOP "$simpid"
    l1=$(lines 1)
    t_stop=$(now_ms)
    t_end=$((t_stop + stall * 1000))
    shot=
    while [ "$(now_ms)" -lt "$t_end" ]; do
        probe
        # The queue is full after about a minute: shoot once the meters
        # have long been "NG".
        if [ -z "$shot" ] && [ "$(now_ms)" -gt $((t_end - 15000)) ]; then
            l1=$(lines 1)
            shoot "stall-$rts-during.png"
            shot=1
        fi
    done
    n=$(wc -l <"$probes")
    max=$(sort -n "$probes" | tail -1 | cut -d' ' -f1)
    # A busy machine makes the probe itself slow at times (up to some
    # 600 ms seen); the held request shows as a second and more.
    slow=$(awk '$1 > 900' "$probes" | wc -l)
    echo "e2e: RTS $rts: $n waits during a ${stall} s stall; longest ${max} ms; over 900 ms: $slow" \
        "($(awk '$1 > 600 { printf "%d ms at %.1f s; ", $1, $2 / 1000 }' "$probes"))"
    [ "$n" -ge 40 ] || fail "the window answered only $n times in $stall s (RTS $rts)"
    [ "$max" -le 2200 ] || fail "the window was held ${max} ms during the stall (RTS $rts)"
    [ "$slow" -le 1 ] || fail "the window was held more than once during the stall (RTS $rts): $slow waits over 900 ms"
    [ "$(lines 1)" -eq "$l1" ] || fail "meter 1's log grew while its meter did not answer (RTS $rts)"

    kill -CONT "$simpid"
    stalled_polls=$(e2e_polls)
    resumed() { [ "$(e2e_polls)" -ge $((stalled_polls + 5)) ] && [ "$(lines 1)" -ge $((l1 + 3)) ] &&
        [ "$(lines 2)" -ge $((l2 + 3)) ]; }
    l2=$(lines 2)
    t0=$(now_ms)
    waitfor 600 resumed || fail "polling did not recover within 60 s of the line taking bytes (RTS $rts)"
    echo "e2e: RTS $rts: polls and both data logs going again $(($(now_ms) - t0)) ms after SIGCONT"
    sleep 2
    shoot "stall-$rts-after.png"
    [ "$polls0" -ge 6 ] || fail "too few polls before the stall"
    e2e_quit
    kill "$simpid" 2>/dev/null || true
    wait "$simpid" 2>/dev/null || true
    simpid=
done
echo "e2e: PASS"
