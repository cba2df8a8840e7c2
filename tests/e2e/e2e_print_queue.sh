#!/usr/bin/env bash
# Printing through a print service of the run's own, and help files whose
# opener fails, in the real programs under Xvfb:
#
#   e2e_print_queue.sh ZQ540_PLOTTA ZQ540 ARTEFACT-DIR
#
# - a private cupsd without a printer: Print > Print says so in a message
#   (print-queue-noprinter.png);
# - with a default queue: Print > Print hands one job to it and says nothing;
# - the Data List of 200,000 samples: the preview's Print, then Cancel in
#   "Printing - Click Cancel to quit" (print-queue-cancel.png): no job
#   reaches the queue, nothing is said, no temporary print file is left;
# - a print document folder without room (a 12 KB tmpfs of the viewer's own,
#   or a 12 KB file size limit where no mount can be made): Ctrl+P of a
#   300-line chart and the data list's print of several pages and of one
#   page each show a message, hand no job to the queue and leave nothing in
#   the folder (print-queue-noroom-chart.png, print-queue-noroom-list.png,
#   print-queue-noroom-onepage.png); the chart under a 12 KB file size limit
#   with SIGXFSZ at its default: the viewer lives on and says so
#   (print-queue-fsize-chart.png); TMPDIR naming a plain file, the same
#   (print-queue-tmpdir-file.png);
# - both programs catch SIGXFSZ (so a write past a file size limit fails);
# - the viewer's Helper > Help and ZQ540's Helper > ZQ540 Manual, whose
#   opener (xdg-open) ends with status 4: the "Open with" dialog names the
#   file (help-openwith-viewer.png, help-openwith-main.png).
set -u
viewer=$1
main_program=$2
out=$3
name=print-queue
zq=$viewer
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_private_cups || { echo "e2e: no private print service here (it needs root, cups-daemon and cups-client)"; exit 77; }
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
show_extra() {
    echo "--- jobs"; lpstat -W all -o 2>&1 | tail -5
    echo "--- cupsd error log"; tail -20 "$work/cups/log/error_log" 2>/dev/null
    echo "--- temporary folder"; ls -la "$TMPDIR"
}

# An opener that fails, and a desktop database that names a program for
# every type (so that the opener is tried at all).
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$1" >>"%s/opener.log"\nexit 4\n' "$work" >"$work/bin/xdg-open"
printf '#!/bin/sh\necho zqfake.desktop\n' >"$work/bin/xdg-mime"
chmod +x "$work/bin/xdg-open" "$work/bin/xdg-mime"
mkdir -p "$home/Help"
printf 'ITSF' >"$home/Help/ZQ540KX_Plotta.chm"
printf '%%PDF-1.4\n' >"$home/ZQ540.pdf"

# 200,000 samples, 3 s apart: the data list prints on thousands of pages.
awk 'BEGIN { for (i = 0; i < 200000; i++) { t = i * 3; d = int(t / 86400);
    printf "2026-12-%02d\t%02d:%02d:%02d\t%d.5\t%d.25\t%d\r\n", 1 + d, int(t % 86400 / 3600), int(t % 3600 / 60), t % 60,
        100 + i % 7, 98 + i % 11, i % 100 } }' >"$work/big_01.DAT"

findname() { wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1); [ -n "$wid" ]; }
gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
jobs_in() { lpstat -W all -o "$1" 2>/dev/null | grep -c "^$1-" || true; }
has_jobs() { [ "$(jobs_in "$1")" -ge 1 ]; }

# Shows the "Open with" dialog that the failing opener leads to, after the
# opener was given $1; screenshot $2.
expect_open_with() {
    waitfor 100 findname '^Open with$' || fail "no Open with dialog after the opener failed on $1"
    sleep 0.5
    grep -qx "$1" "$work/opener.log" || fail "the opener was not given $1"
    import -window "$wid" "$out/$2" || true
    xdotool key --clearmodifiers Escape
    waitfor 50 gone '^Open with$' || fail "the Open with dialog did not close"
}

e2e_start_viewer "$work/big_01.DAT" PATH="$work/bin:$PATH"
sleep 2

# ---- no printer ------------------------------------------------------------------------
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+p
waitfor 100 findname '^ZQ540_Plotta$' || fail "Print > Print without a printer showed no message"
sleep 0.5
import -window "$wid" "$out/print-queue-noprinter.png" || true
xdotool key --clearmodifiers Return
waitfor 50 gone '^ZQ540_Plotta$' || fail "the message did not close"

# ---- a default printer: one job, no message ----------------------------------------------
lpadmin -p Desk -E -v file:///dev/null && lpadmin -d Desk || fail "lpadmin could not add the queue"
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+p
waitfor 150 has_jobs Desk || fail "Print > Print handed no job to the default printer"
sleep 1
findname '^ZQ540_Plotta$' && fail "Print > Print to a working printer showed a message"
[ "$(jobs_in Desk)" -eq 1 ] || fail "Print > Print handed $(jobs_in Desk) jobs, not 1"

# ---- the data list's print, cancelled ----------------------------------------------------
# Graph > Data List and its Print: the preview ($list, $preview).
open_preview() {
    xdotool windowfocus "$main" 2>/dev/null
    xdotool key --clearmodifiers alt+g
    sleep 0.5
    xdotool key Up Return
    waitfor 150 findname '^Data List$' || fail "Graph > Data List opened no window"
    list=$wid
    sleep 1
    xdotool windowfocus "$list" 2>/dev/null
    xdotool key --clearmodifiers alt+p
    waitfor 150 findname '^Print Preview$' || fail "the data list's Print opened no preview"
    preview=$wid
    sleep 1.5
}
close_preview() {
    xdotool windowfocus "$preview" 2>/dev/null
    xdotool key --clearmodifiers alt+c
    waitfor 50 gone '^Print Preview$' || fail "the preview did not close"
    xdotool windowfocus "$list" 2>/dev/null
    xdotool key --clearmodifiers alt+c
    waitfor 50 gone '^Data List$' || fail "the data list did not close"
}
open_preview
xdotool windowfocus "$preview" 2>/dev/null
xdotool key --clearmodifiers alt+p
waitfor 150 findname '^Print$' || fail "the preview's Print showed no progress window"
progress=$wid
sleep 1.5
import -window "$progress" "$out/print-queue-cancel.png" || true
xdotool windowfocus "$progress" 2>/dev/null
xdotool key --clearmodifiers Escape
waitfor 150 gone '^Print$' || fail "Cancel did not end the print"
sleep 3
[ "$(jobs_in Desk)" -eq 1 ] || fail "the cancelled print handed a job to the printer ($(jobs_in Desk) jobs)"
findname '^ZQ540_Plotta$' && fail "the cancelled print showed a message"
left=$(find "$TMPDIR" -mindepth 1 -name 'zq540-print-*' | wc -l)
[ "$left" -eq 0 ] || fail "the cancelled print left $left temporary print folders"
close_preview

# ---- the viewer's help, whose opener fails -------------------------------------------------
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers F1
expect_open_with "$home/Help/ZQ540KX_Plotta.chm" help-openwith-viewer.png
kill -0 "$zqpid" 2>/dev/null || fail "the viewer ended"
kill "$zqpid" 2>/dev/null
wait "$zqpid" 2>/dev/null
zqpid=

# ---- a print document folder without room -------------------------------------------------
# 300 samples (a chart, a data list of several pages) and 20 (one page).
for n in 300 20; do
    awk -v n=$n 'BEGIN { for (i = 0; i < n; i++) { t = i * 3;
        printf "2026-12-17\t%02d:%02d:%02d\t%d.5\t%d.25\t%d\r\n", 8 + int(t / 3600), int(t % 3600 / 60), t % 60,
            100 + i % 7, 98 + i % 11, i % 100 } }' >"$work/room${n}_01.DAT"
done
small=$work/small-tmp
mkdir -p "$small"
# Runs a program with TMPDIR on a 12 KB tmpfs in a mount namespace of its
# own (nothing outside sees it); without the right to mount, under a file
# size limit of 12 KB instead (SIGXFSZ ignored, so the write fails).
{
    echo '#!/bin/bash'
    printf 'export TMPDIR=%q\n' "$small"
    echo 'if unshare -m --propagation private true 2>/dev/null; then'
    echo '    exec unshare -m --propagation private bash -c '\''mount -t tmpfs -o size=12k,mode=1777 tmpfs "$TMPDIR" 2>/dev/null || { trap "" XFSZ; ulimit -f 12; }; exec "$@"'\'' small-tmp "$@"'
    echo 'fi'
    echo "trap '' XFSZ"
    echo 'ulimit -f 12'
    echo 'exec "$@"'
} >"$work/bin/small-tmp"
chmod +x "$work/bin/small-tmp"
# Print documents left in it (Qt keeps its runtime folder there too).
left_in_small() { { nsenter -t "$zqpid" -m ls -A "$small" 2>/dev/null || ls -A "$small"; } | grep '^zq540-print-'; }
# Expects the message of a print that could not be written ($2 names the
# print); screenshot $1.
expect_noroom() {
    waitfor 300 findname '^ZQ540_Plotta$' || fail "$2 showed no message"
    sleep 0.5
    import -window "$wid" "$out/$1" || true
    xdotool key --clearmodifiers Return
    waitfor 50 gone '^ZQ540_Plotta$' || fail "the message did not close"
    sleep 1
    [ "$(jobs_in Desk)" -eq 1 ] || fail "$2 handed a job to the printer ($(jobs_in Desk) jobs)"
    [ -z "$(left_in_small)" ] || fail "$2 left $(left_in_small) in the temporary folder"
}
# The data list's print of the loaded file, through its preview.
print_list() {
    open_preview
    xdotool windowfocus "$preview" 2>/dev/null
    xdotool key --clearmodifiers alt+p
    expect_noroom "$1" "$2"
    close_preview
}
e2e_start_viewer "$work/room300_01.DAT" "$work/bin/small-tmp"
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+p
expect_noroom print-queue-noroom-chart.png "Print > Print of the chart without room"
print_list print-queue-noroom-list.png "the data list's print of several pages without room"
xdotool windowfocus "$main" 2>/dev/null
e2e_answer_chooser F5 'Open$' "$work/room20_01.DAT" "$main"
sleep 1.3
print_list print-queue-noroom-onepage.png "the data list's print of one page without room"
kill -0 "$zqpid" 2>/dev/null || fail "the viewer ended"
kill "$zqpid" 2>/dev/null
wait "$zqpid" 2>/dev/null
zqpid=

# A file size limit of 12 KB with SIGXFSZ left at the system's default: the
# viewer catches the signal itself, so the write past the limit fails ("File
# too large") instead of ending it; the print says so and leaves nothing.
{
    echo '#!/bin/bash'
    echo 'ulimit -f 12'
    echo 'exec "$@"'
} >"$work/bin/fsize-12k"
chmod +x "$work/bin/fsize-12k"
e2e_start_viewer "$work/room300_01.DAT" TMPDIR="$small" "$work/bin/fsize-12k"
caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$zqpid/status")
(( (16#${caught:-0} >> 24) & 1 )) || fail "the viewer does not catch SIGXFSZ (SigCgt $caught)"
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+p
expect_noroom print-queue-fsize-chart.png "Print > Print under a file size limit"
kill -0 "$zqpid" 2>/dev/null || fail "the viewer ended under the file size limit"
kill "$zqpid" 2>/dev/null
wait "$zqpid" 2>/dev/null
zqpid=

# TMPDIR naming a plain file: no print document can be made at all.
: >"$work/plain-file"
e2e_start_viewer "$work/room20_01.DAT" TMPDIR="$work/plain-file"
xdotool windowfocus "$main" 2>/dev/null
xdotool key --clearmodifiers ctrl+p
expect_noroom print-queue-tmpdir-file.png "Print > Print with TMPDIR naming a plain file"
kill -0 "$zqpid" 2>/dev/null || fail "the viewer ended"
kill "$zqpid" 2>/dev/null
wait "$zqpid" 2>/dev/null
zqpid=

# ---- ZQ540's manual, whose opener fails ----------------------------------------------------
e2e_usable_meters 1
ZQ540_HOME=$home QT_QPA_PLATFORM=xcb PATH="$work/bin:$PATH" "$main_program" >>"$work/zq.out" 2>&1 &
zqpid=$!
waitfor 300 e2e_findwin || fail "ZQ540's main window did not appear"
sleep 1
# ZQ540 too turns the file size limit into a write error.
caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$zqpid/status")
(( (16#${caught:-0} >> 24) & 1 )) || fail "ZQ540 does not catch SIGXFSZ (SigCgt $caught)"
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key m
expect_open_with "$home/ZQ540.pdf" help-openwith-main.png
kill -0 "$zqpid" 2>/dev/null || fail "ZQ540 ended"
echo "e2e: printing through a private queue and failing openers OK"
exit 0
