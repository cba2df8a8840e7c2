#!/usr/bin/env bash
# End-to-end run of an installed, read-only ZQ540 with its program folder
# elsewhere (ZQ540_HOME), as an admin sets it up for users.
#
#   e2e_install.sh ZQ540 ZQ540-SIM ZQ540_PLOTTA ARTEFACT-DIR
#   (ZQ_E2E_BUILD: the build folder; ZQ_E2E_CMAKE: cmake)
#
# The build is installed into a scratch prefix with cmake --install, the
# prefix is moved (the programs find their library and files wherever it
# lies) and made read-only (chmod -R a-w). ZQ540 from the prefix then runs
# on a scratch program folder against the simulator: after Port Open the
# single-meter panel shows the pattern-state picture (idle: its grey dash
# in a grey frame, found in a screenshot), Helper > Graph Viewer starts the
# prefix's ZQ540_Plotta (the process's executable, screenshot), the settings
# the program writes at start-up land in the program folder's CFG/, and the
# prefix is unchanged: its listing and checksums are compared before and
# after (root ignores the write bits, so the chmod alone proves nothing).
set -euo pipefail

zq_built=$1
sim=$2
out=$4

name=install
keep_lines=10
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
vpid=
prefix=$work/prefix
cleanup_install() {
    [ -n "$vpid" ] && kill "$vpid" 2>/dev/null || true
    chmod -R u+w "$prefix" 2>/dev/null || true
    e2e_cleanup
}
trap cleanup_install EXIT
[ -n "${ZQ_E2E_BUILD:-}" ] || fail "ZQ_E2E_BUILD names no build folder"

# ---- the install ---------------------------------------------------------------------
"${ZQ_E2E_CMAKE:-cmake}" --install "$ZQ_E2E_BUILD" --prefix "$work/installed" >"$work/install.log" \
    || { cat "$work/install.log"; fail "cmake --install"; }
mv "$work/installed" "$prefix"
for f in ZQ540 ZQ540_Plotta UpDown0.BMP UpDown3.BMP libFillgauge.so include/Fillgauge/Fillmeter.h \
    lib/cmake/Fillgauge/FillgaugeConfig.cmake; do
    [ -e "$prefix/$f" ] || fail "the install has no $f"
done
(cd "$prefix" && find . | sort) >"$out/install-tree.txt"
chmod -R a-w "$prefix"
# What is in the prefix: every entry with its kind, mode and size, and the
# checksum of every file.
listing() {
    (cd "$prefix" && find . -printf '%p\t%y\t%m\t%s\t%l\n' | sort &&
        find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
listing >"$work/before.txt"
zq=$prefix/ZQ540
[ "$(readlink -f "$zq_built")" != "$(readlink -f "$zq")" ] || fail "the installed ZQ540 is the build's"

# ---- ZQ540 from the prefix on the program folder $home ---------------------------------
e2e_usable_meters 1
e2e_start_sim --meters 1
e2e_start_zq
[ "$(readlink "/proc/$zqpid/exe")" = "$zq" ] || fail "ZQ540 runs from $(readlink "/proc/$zqpid/exe")"
waitfor 50 test -s "$home/CFG/GrpMaxX.CFG" || fail "ZQ540 wrote no CFG/GrpMaxX.CFG into its program folder"
e2e_open_port_wait_polls 3
sleep 1.5

# The idle picture (UpDown0.BMP: a grey 150 dash at x 9..22, y 15..17 in a
# 32 x 32 picture framed in grey 128) somewhere in the main window.
shot=$out/install-mainwin-online.png
import -window root "$shot" || fail "no screenshot"
eval "$(xdotool getwindowgeometry --shell "$wid")"
found=$(convert "$shot" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\):.*#\([0-9A-Fa-f]\{6\}\).*/\1 \2 \3/p' |
    awk '{ c[$1 "," $2] = toupper($3) }
        END {
            for (k in c) {
                if (c[k] != "969696") continue
                split(k, p, ","); x = p[1]; y = p[2]
                if (c[(x - 1) "," y] == "969696" || c[x "," (y - 1)] == "969696") continue
                ox = x - 9; oy = y - 15; ok = 1
                for (i = 0; i < 14 && ok; i++)
                    for (j = 0; j < 3; j++) if (c[(x + i) "," (y + j)] != "969696") ok = 0
                for (i = 0; i < 32 && ok; i++)
                    if (c[(ox + i) "," oy] != "808080" || c[(ox + i) "," (oy + 31)] != "808080" ||
                        c[ox "," (oy + i)] != "808080" || c[(ox + 31) "," (oy + i)] != "808080") ok = 0
                if (ok && c[(ox + 5) "," (oy + 5)] == "FFFFFF") { print ox "," oy; exit }
            }
        }')
echo "e2e: screenshot $shot; pattern-state picture at ${found:-nowhere}"
[ -n "$found" ] || fail "the single-meter panel shows no pattern-state picture"

# ---- Helper > Graph Viewer starts the prefix's viewer --------------------------------
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key g
waitfor 300 e2e_findviewer || fail "Helper > Graph Viewer started no viewer"
vpid=$(xdotool getwindowpid "$wid")
vexe=$(readlink "/proc/$vpid/exe")
echo "e2e: the viewer runs as $vexe (pid $vpid)"
[ "$vexe" = "$prefix/ZQ540_Plotta" ] || fail "the viewer runs from $vexe, not $prefix/ZQ540_Plotta"
sleep 1
import -window "$wid" "$out/install-viewer.png" || fail "no screenshot of the viewer"
kill "$vpid"
vpid=

e2e_findwin || fail "the main window is gone"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
e2e_toggle_port
sleep 0.5
e2e_quit

# ---- what was written where ------------------------------------------------------------
ls "$home/CFG" >"$out/install-home-cfg.txt"
echo "e2e: program folder CFG: $(tr '\n' ' ' <"$out/install-home-cfg.txt")"
listing >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/prefix.diff" || {
    cat "$work/prefix.diff"
    fail "the programs changed the install prefix"
}
echo "e2e: the prefix is unchanged ($(wc -l <"$work/before.txt") lines of listing and checksums)"
echo "e2e: PASS"
