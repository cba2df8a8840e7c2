#!/usr/bin/env bash
# End-to-end run of the real ZQ540_Plotta under Xvfb: its exports and its
# settings dialogs.
#
#   e2e_viewer_exports.sh ZQ540_PLOTTA ARTEFACT-DIR
#
# Opens a data log of 60,001 samples with the keyboard (F5 and the file
# chooser), saves it to text (F2), to a workbook (F3, typed as book.XLS, so
# written as book.xlsx) and the chart as a bitmap (F4), and checks the files:
# the text's header and first line, the bitmap's signature, and that the
# workbook opens in LibreOffice by its name, whose CSV of the sheets Data1 and
# Data2 must hold the header, the first sample and the last one (row 2 of
# Data2). Then each settings dialog is opened by its key, its title checked as
# the window system shows it, a screenshot taken, and the dialog cancelled;
# the main window's screenshot is taken too, and one of its toolbar at 1280
# pixels wide. Without LibreOffice the other steps still run and the test
# ends as skipped (77).
set -euo pipefail

viewer=$1
out=$2

name=viewer-exports
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
zq=$viewer

# 60,001 samples of one second each from 2024-03-05 00:00:00; the first PV is
# 26.1, the last sample's values are 1E+308 (hidden), 25.5 and 100.
awk 'BEGIN {
    for (i = 0; i <= 60000; i++) {
        t = i; d = 5 + int(t / 86400); t %= 86400
        pv = (i == 0) ? "26.1" : (i == 60000 ? "1E+308" : sprintf("%.1f", 20 + (i % 100) / 10))
        mv = (i == 60000) ? "100" : "40.0"
        printf "2024-03-%02d\t%02d:%02d:%02d\t25.5\t%s\t%s\r\n", d, int(t / 3600), int(t % 3600 / 60), t % 60, pv, mv
    }
}' >"$work/log.DAT"
mkdir -p "$work/out"

ZQ540_HOME=$home QT_QPA_PLATFORM=xcb "$viewer" >"$work/zq.out" 2>&1 &
zqpid=$!
findviewer() { wid=$(xdotool search --name '^ZQ540 Graph Viewer KX2\.0\.0$' 2>/dev/null | head -1); [ -n "$wid" ]; }
waitfor 300 findviewer || fail "the viewer's window did not appear"
sleep 1
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"

# A top-level window other than the main window, its id in $dlg.
finddialog() {
    dlg=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -v "^$wid\$" | head -1)
    [ -n "$dlg" ]
}
# Answers the file chooser that the key $1 opens with the path $2.
choose_file() {
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
    sleep 0.3
    xdotool key --clearmodifiers "$1"
    waitfor 100 finddialog '.' || fail "$1 opened no file chooser"
    # Keys go to the chooser only once it has the focus (no window manager).
    xdotool windowfocus --sync "$dlg" 2>/dev/null || true
    sleep 0.7
    xdotool type --delay 5 "$2"
    sleep 0.3
    xdotool key Return
    waitfor 100 dialog_gone || fail "the file chooser of $1 did not close"
}
dialog_gone() { ! xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qv "^$wid\$"; }

choose_file F5 "$work/log.DAT"
sleep 3

# ---- text ----------------------------------------------------------------------------
choose_file F2 "$work/out/report"
waitfor 200 test -s "$work/out/report.TXT" || fail "Save to Text wrote no report.TXT"
sleep 1
cmp -s <(head -c 52 "$work/out/report.TXT") <(printf 'Date/Time                   PV        SV        MV\r\n') ||
    fail "the text header is wrong: $(head -1 "$work/out/report.TXT" | od -c | head -3)"
[ "$(sed -n 2p "$work/out/report.TXT")" = $'2024-03-05 00:00:00       26.1      25.5        40\r' ] ||
    fail "the first text line is wrong: $(sed -n 2p "$work/out/report.TXT")"
[ "$(wc -l <"$work/out/report.TXT")" -eq 60002 ] || fail "the text file holds $(wc -l <"$work/out/report.TXT") lines"
echo "e2e: report.TXT has its header and 60,001 samples"

# ---- workbook ------------------------------------------------------------------------
choose_file F3 "$work/out/book.XLS"
waitfor 600 test -s "$work/out/book.xlsx" || fail "Save to Excel wrote no book.xlsx"
[ ! -e "$work/out/book.XLS" ] || fail "Save to Excel wrote book.XLS"
sleep 1
if command -v libreoffice >/dev/null; then
    # Every sheet as its own CSV (the filter's last option, -1), UTF-8.
    (cd "$work/out" && timeout 180 libreoffice -env:UserInstallation=file://"$work/lo" --headless \
        --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' \
        --outdir "$work/out/csv" book.xlsx >"$work/lo.out" 2>&1) || { cat "$work/lo.out"; fail "LibreOffice could not convert the workbook"; }
    d1=$work/out/csv/book-Data1.csv
    d2=$work/out/csv/book-Data2.csv
    [ -s "$d1" ] && [ -s "$d2" ] || { ls -l "$work/out/csv" || true; cat "$work/lo.out"; fail "LibreOffice gave no CSV per sheet"; }
    [ "$(head -1 "$d1" | tr -d '\r')" = 'Date/Time,PV,SV,MV' ] || fail "Data1 header: $(head -1 "$d1")"
    [ "$(sed -n 2p "$d1" | tr -d '\r')" = '2024-03-05 00:00:00,26.1,25.5,40' ] || fail "Data1 row 2: $(sed -n 2p "$d1")"
    [ "$(wc -l <"$d1")" -eq 60001 ] || fail "Data1 holds $(wc -l <"$d1") rows"
    [ "$(head -1 "$d2" | tr -d '\r')" = 'Date/Time,PV,SV,MV' ] || fail "Data2 header: $(head -1 "$d2")"
    row=$(sed -n 2p "$d2" | tr -d '\r')
    case $row in
        '2024-03-05 16:40:00,1E+108,25.5,100' | '2024-03-05 16:40:00,1.00000000000000E+108,25.5,100') ;;
        *) fail "Data2 row 2 is '$row'" ;;
    esac
    echo "e2e: LibreOffice reads book.xlsx: Data1 (60,000 samples) and Data2 ('$row')"
else
    echo "e2e: NOTE: libreoffice is missing; the workbook was not opened (scripts/test installs it)"
    no_office=1
fi

# ---- bitmap ----------------------------------------------------------------------------
choose_file F4 "$work/out/chart"
waitfor 100 test -s "$work/out/chart" || fail "Save Graph wrote no file named chart"
[ "$(head -c 2 "$work/out/chart")" = BM ] || fail "chart is no bitmap"
[ ! -e "$work/out/chart.BMP" ] || fail "Save Graph added an extension"
echo "e2e: chart written as a bitmap under the name as chosen"
cp "$work/out/chart" "$out/viewer-chart-export.bmp"

# ---- the main window and the settings dialogs ---------------------------------------------
import -window "$wid" "$out/viewer-main-loaded.png" || fail "no screenshot of the main window"
# The toolbar at 1280 pixels wide: two rows of buttons with their texts.
xdotool windowsize --sync "$wid" 1280 860 2>/dev/null || xdotool windowsize "$wid" 1280 860
sleep 1
[ "$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')" = 1280 ] ||
    fail "the window is not 1280 pixels wide: $(xdotool getwindowgeometry "$wid")"
import -window "$wid" "$work/wide.png" || fail "no screenshot of the wide window"
convert "$work/wide.png" -crop 1280x110+0+0 +repage "$out/viewer-toolbar-1280.png" || fail "cannot cut the toolbar out"
echo "e2e: toolbar at 1280 pixels, screenshot $out/viewer-toolbar-1280.png"
shoot_dialog() {
    local key=$1 title=$2 file=$3
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key --clearmodifiers "$key"
    waitfor 100 finddialog "^$title\$" || fail "$key opened no window titled '$title'"
    sleep 0.8
    [ "$(xdotool getwindowname "$dlg")" = "$title" ] || fail "the window of $key is titled '$(xdotool getwindowname "$dlg")'"
    import -window "$dlg" "$out/$file" || fail "no screenshot of '$title'"
    xdotool windowfocus --sync "$dlg" 2>/dev/null || true
    xdotool key --clearmodifiers Escape
    waitfor 50 dialog_gone || fail "'$title' did not close on Escape"
    echo "e2e: '$title' ($key), screenshot $out/$file"
}
shoot_dialog F8 'Display Enable Setup' viewer-dispenable.png
shoot_dialog F9 'Line Color Setup' viewer-linecolor.png
shoot_dialog F7 'X Label Angle' viewer-xangle.png
shoot_dialog ctrl+y 'Y-axis Scale' viewer-yscale.png
shoot_dialog ctrl+r 'Y-axis Resolve' viewer-yresolve.png
shoot_dialog ctrl+t 'Graph Title Setup' viewer-gheader.png
[ -z "$(ls -A "$home/CFG")" ] || fail "cancelled dialogs wrote settings: $(ls "$home/CFG")"

kill "$zqpid" 2>/dev/null || true
wait "$zqpid" 2>/dev/null || true
zqpid=
if [ -n "${no_office:-}" ]; then
    echo "e2e: everything else passed; skipped for want of LibreOffice"
    exit 77
fi
echo "e2e: PASS"
