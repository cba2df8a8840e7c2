#!/usr/bin/env bash
# End-to-end check of the window titles as the window system shows them: the
# real ZQ540 under Xvfb, no meter line needed.
#
#   e2e_titles.sh ZQ540 ARTEFACT-DIR
#
# Opens every dialog of the main window's Configuration and Helper menus by
# the keyboard, reads the active window's title with xdotool (the title the
# window manager gets, not the widget's) and requires it exactly: "Usable
# Meter", "Data Save Setting", "Port Setting", "Password Change", "Check
# User", "About", a message box titled with the program's name and "Confirm"
# over "Quit?". A screenshot of each goes to ARTEFACT-DIR. In Data Save
# Setting a Save text that names no list entry ("maybe") is refused at OK
# with "Save: choose Yes or No." (titles-data-save-refused.png); the dialog
# stays open and CFG/SaveData.INI is not written.
set -euo pipefail

zq=$1
out=$2
sim=

name=titles
# shellcheck source=e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
e2e_under_xvfb "$@"
e2e_setup
e2e_usable_meters_123
e2e_start_zq
[ "$(xdotool getwindowname "$wid")" = "ZQ540 KX2.1.4" ] || fail "main window titled '$(xdotool getwindowname "$wid")'"

# Without a window manager nothing gives the focus back when a dialog closes.
refocus() {
    sleep 0.3
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
    e2e_wait_active_title "ZQ540 KX2.1.4"
}

# Opens a dialog with Alt+$1 then key $2, checks its title $3, shoots it as
# $4 and closes it with Escape.
dialog() {
    xdotool key --clearmodifiers "alt+$1"
    sleep 0.5
    xdotool key "$2"
    e2e_wait_active_title "$3"
    sleep 0.5
    import -window root "$out/titles-$4.png" || fail "no screenshot of $3"
    xdotool key Escape
    refocus
}

# Waits for a message box titled with the program's name over the window
# $1 (titled $2), shoots the screen as $3, closes the box with Return and
# gives the focus back to $1, which must still be open.
message_over() {
    local owner=$1 title=$2 shot=$3
    boxup() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" != "$owner" ] &&
        [ "$(xdotool getwindowfocus getwindowname 2>/dev/null || true)" = "ZQ540 KX2.1.4" ]; }
    waitfor 50 boxup || fail "no message box titled 'ZQ540 KX2.1.4' over $title"
    sleep 0.3
    import -window root "$out/$shot" || fail "no screenshot of the message box over $title"
    xdotool key Return
    sleep 0.3
    xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || fail "$title went with the message box"
    xdotool windowfocus --sync "$owner" 2>/dev/null || xdotool windowfocus "$owner"
    e2e_wait_active_title "$title"
}

dialog c m "Usable Meter" usable-meter
dialog c d "Data Save Setting" data-save

# Data Save Setting refuses a Save text that names no list entry.
xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key d
e2e_wait_active_title "Data Save Setting"
ds=$(xdotool getwindowfocus)
# The Save box has the focus when the dialog opens.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "maybe"
xdotool key --clearmodifiers alt+o
message_over "$ds" "Data Save Setting" titles-data-save-refused.png
[ ! -e "$home/CFG/SaveData.INI" ] || fail "a refused Save text wrote CFG/SaveData.INI: $(cat -A "$home/CFG/SaveData.INI")"
xdotool key Escape
refocus
echo "e2e: Data Save Setting refused Save 'maybe', nothing written"
dialog c s "Port Setting" port
dialog h a "About" about

# Password Change; a wrong old password gives a message box with the
# program's name as its title.
xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key c
e2e_wait_active_title "Password Change"
pm=$(xdotool getwindowfocus)
xdotool type --delay 20 "not-the-password"
xdotool key --clearmodifiers alt+o
message_over "$pm" "Password Change" titles-message.png
xdotool key Escape
refocus

# Lock on (no dialog), then the lock command again asks for the password.
xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key l
refocus
xdotool key --clearmodifiers alt+c
sleep 0.5
xdotool key l
e2e_wait_active_title "Check User"
sleep 0.3
import -window root "$out/titles-check-user.png" || fail "no screenshot of Check User"
xdotool type --delay 20 "KD4WX"
xdotool key Return
refocus

# Quit checks "Confirm" on its way out.
e2e_quit
echo "e2e: PASS"
