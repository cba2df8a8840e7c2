#!/usr/bin/env bash
# The viewer's printing windows in the real program under Xvfb: a data log
# opens (F5), Graph > Data List lists it, its Print shows the print preview,
# whose header and typed zoom (PERCENTAGE, 175) are kept in PrintPreView.CFG;
# multiple pages (3 across, 2 down) are shown, and Print without a printer
# says why in a message. Print > Margin shows the margin dialog. Screenshots
# of the windows go to the artefact folder.
set -u
viewer=$1
out=$2
name=viewer-print
zq=$viewer
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup

# A log of 400 samples, 3 s apart, as the main program writes it; the first
# has values too long for their printed cells (shown smaller or cut with "…").
for ((i = 0; i < 400; i++)); do
    s=$((i * 3))
    if [ $i -eq 0 ]; then
        printf '2026-12-17\t08:00:00\t-123456789012345678901234.5\t1234567.891234\t100\r\n'
        continue
    fi
    printf '2026-12-17\t%02d:%02d:%02d\t%d.5\t%d.25\t%d\r\n' $((8 + s / 3600)) $((s / 60 % 60)) $((s % 60)) \
        $((100 + i % 7)) $((98 + i % 11)) $((i % 100))
done >"$work/furnace_01.DAT"

findname() { wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1); [ -n "$wid" ]; }
# The viewer, and File > Open of the log.
e2e_start_viewer "$work/furnace_01.DAT"

# Graph > Data List (the menu's last item).
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers alt+g
sleep 0.5
xdotool key Up Return
waitfor 100 findname '^Data List$' || fail "Graph > Data List opened no window"
list=$wid
sleep 1
[ "$(xdotool getwindowname "$list")" = "Data List" ] || fail "data list title"
import -window "$list" "$out/viewer-datalist.png" || fail "no screenshot of the data list"

# &Print: the print preview of the list.
xdotool windowfocus "$list" 2>/dev/null
xdotool key --clearmodifiers alt+p
waitfor 100 findname '^Print Preview$' || fail "the data list's Print opened no preview"
preview=$wid
sleep 1.5
[ "$(xdotool getwindowname "$preview")" = "Print Preview" ] || fail "preview title"
# A header with Korean text, applied with Enter: drawn on the page and kept
# for the job "Data List" in PrintPreView.CFG.
xdotool mousemove --window "$preview" 90 550 click 1
sleep 0.3
xdotool type --delay 20 "Furnace 3 온도"
xdotool key Return
waitfor 50 test -s "$home/PrintPreView.CFG" || fail "the header's Apply saved no PrintPreView.CFG"
grep -q "Data List" "$home/PrintPreView.CFG" || fail "PrintPreView.CFG has no row for Data List"
sleep 1
import -window "$preview" "$out/viewer-printpreview.png" || fail "no screenshot of the preview"

# The zoom mode and percentage lists take typed text: "percentage", then 175.
typein() {  # click at $1,$2 of the preview, replace the text by $3, Enter
    xdotool mousemove --window "$preview" "$1" "$2" click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$3"
    xdotool key Return
    sleep 0.7
}
typein 120 21 "percentage"
typein 115 175 "175"
grep -q "175" "$home/PrintPreView.CFG" || fail "the typed percentage 175 was not kept in PrintPreView.CFG"
sleep 0.5
import -window "$preview" "$out/viewer-printpreview-175.png" || fail "no screenshot of the preview at 175 %"
# Multiple page: 3 pages across (Col), 2 down (Row).
typein 120 21 "MULTIPLE PAGE"
typein 95 78 "3"
typein 95 106 "2"
xdotool mousemove --window "$preview" 208 92 click 1
sleep 1
import -window "$preview" "$out/viewer-printpreview-multi.png" || fail "no screenshot of the multiple pages"
# Print without a printer: a message says why.
xdotool mousemove --window "$preview" 71 737 click 1
waitfor 100 findname '^ZQ540_Plotta$' || fail "the preview's Print without a printer showed no message"
sleep 0.5
import -window "$wid" "$out/viewer-printpreview-noprinter.png" || true
xdotool key --clearmodifiers Return
waitfor 50 bash -c "! xdotool search --onlyvisible --name '^ZQ540_Plotta\$' >/dev/null 2>&1" || fail "the message did not close"
sleep 0.5
xdotool windowfocus "$preview" 2>/dev/null || true
xdotool key --clearmodifiers alt+c
waitfor 50 bash -c "! xdotool search --onlyvisible --name '^Print Preview\$' >/dev/null 2>&1" || fail "the preview did not close"
sleep 0.5
xdotool windowfocus "$list" 2>/dev/null
xdotool key --clearmodifiers alt+c
waitfor 50 bash -c "! xdotool search --onlyvisible --name '^Data List\$' >/dev/null 2>&1" || fail "the data list did not close"

# Print > Margin.
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+m
waitfor 100 findname '^Print Margin Setup$' || fail "Print > Margin opened no dialog"
sleep 1
import -window "$wid" "$out/viewer-pmargin.png" || fail "no screenshot of the margin dialog"
xdotool key --clearmodifiers Escape

import -window "$main" "$out/viewer-main-after-print.png" 2>/dev/null || true
kill -0 "$zqpid" 2>/dev/null || fail "the viewer ended"
echo "e2e: viewer printing windows OK"
exit 0
