# Shared steps of the end-to-end scripts: sourced, never run.
#
# The caller sets zq, sim, out and name (used in the working folder and the
# failure screenshot), and may set keep_lines (how much of the simulator log a
# failure shows; from its start when log_head is set) and a function
# show_extra (more to show on failure).

# Runs the calling script again under an Xvfb of its own (screen $e2e_screen,
# default 1280x900) unless it already is; exits 77 (skipped) when a tool is
# missing. Xvfb picks a free display itself and writes its number once it
# takes connections (-displayfd), so runs started at the same moment never
# race for one display number.
e2e_under_xvfb() {
    local tool dfile xpid rc=0
    if [ -z "${ZQ_E2E_IN_XVFB:-}" ]; then
        for tool in Xvfb xdotool import convert; do
            command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/test installs it)"; exit 77; }
        done
        export ZQ_E2E_IN_XVFB=1
        dfile=$(mktemp /tmp/zq540-e2e-display-XXXXXX)
        Xvfb -displayfd 3 -nolisten tcp -screen 0 "${e2e_screen:-1280x900}x24" 3>"$dfile" 2>"$dfile.log" &
        xpid=$!
        trap 'kill $xpid 2>/dev/null; rm -f "$dfile" "$dfile.log"' EXIT
        trap 'exit 143' TERM INT
        for _ in $(seq 200); do
            [ -s "$dfile" ] && break
            kill -0 "$xpid" 2>/dev/null || break
            sleep 0.05
        done
        if [ ! -s "$dfile" ]; then
            echo "e2e: Xvfb did not start"
            cat "$dfile.log"
            exit 1
        fi
        DISPLAY=:$(head -n 1 "$dfile")
        export DISPLAY
        "$0" "$@" || rc=$?
        exit "$rc"
    fi
}

# A fresh program folder $home below $work; the processes are ended and the
# folder removed at exit (kept when ZQ_E2E_KEEP is set).
e2e_setup() {
    mkdir -p "$out"
    work=$(mktemp -d "/tmp/zq540-e2e-$name-XXXXXX")
    home=$work/prog
    mkdir -p "$home/CFG"
    simpid=
    zqpid=
    cupspid=
    # The print service is the run's own: an address that leads nowhere
    # (nothing reaches the machine's printers) unless the script starts a
    # private service with e2e_private_cups.
    export CUPS_SERVER=$work/no-print-service/cups.sock CUPS_SERVERROOT=$work/no-print-service
    unset PRINTER LPDEST
    trap e2e_cleanup EXIT
}

# Starts a print service of the run's own (cupsd on a socket in $work/cups,
# no network, no printers) and points CUPS_SERVER at it; returns 1 when
# cupsd cannot run here (not installed, not root).
e2e_private_cups() {
    local d=$work/cups cupsd
    cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
    [ -x "$cupsd" ] && command -v lpadmin >/dev/null && [ "$(id -u)" -eq 0 ] || return 1
    mkdir -p "$d"/spool "$d"/cache "$d"/state "$d"/log "$d"/tmp "$d"/home
    chmod 755 "$work" "$d"
    printf '%s\n' "Listen $d/cups.sock" "Browsing No" "BrowseLocalProtocols none" "WebInterface No" \
        "DefaultAuthType None" "LogLevel warn" "<Location />" "  Order allow,deny" "  Allow all" "</Location>" \
        "<Policy default>" "  <Limit All>" "    Order deny,allow" "  </Limit>" "</Policy>" >"$d/cupsd.conf"
    printf '%s\n' "ServerRoot $d" "RequestRoot $d/spool" "CacheDir $d/cache" "StateDir $d/state" "TempDir $d/tmp" \
        "AccessLog $d/log/access_log" "ErrorLog $d/log/error_log" "PageLog $d/log/page_log" \
        "Printcap $d/printcap" "FileDevice Yes" "User lp" "Group lp" "SystemGroup root" >"$d/cups-files.conf"
    "$cupsd" -f -c "$d/cupsd.conf" -s "$d/cups-files.conf" >"$d/out" 2>&1 &
    cupspid=$!
    export CUPS_SERVER=$d/cups.sock CUPS_SERVERROOT=$d HOME=$d/home
    waitfor 100 lpstat -r >/dev/null 2>&1 || {
        echo "e2e: the private cupsd did not answer"
        cat "$d/out" "$d/log/error_log" 2>/dev/null
        return 1
    }
}

e2e_cleanup() {
    [ -n "$zqpid" ] && kill "$zqpid" 2>/dev/null || true
    [ -n "$simpid" ] && kill "$simpid" 2>/dev/null || true
    [ -n "${cupspid:-}" ] && kill "$cupspid" 2>/dev/null || true
    wait 2>/dev/null || true
    [ -n "${ZQ_E2E_KEEP:-}" ] || rm -rf "$work"
}

fail() {
    echo "e2e: FAIL: $*"
    if declare -F show_extra >/dev/null; then show_extra; fi
    if [ -n "${log_head:-}" ]; then
        echo "--- simulator log (first ${keep_lines:-20} lines)"; head -"${keep_lines:-20}" "$work/sim.log" 2>/dev/null || true
    else
        echo "--- simulator log (last ${keep_lines:-20} lines)"; tail -"${keep_lines:-20}" "$work/sim.log" 2>/dev/null || true
    fi
    echo "--- ZQ540 output"; cat "$work/zq.out" 2>/dev/null || true
    import -window root "$out/$name-failure.png" 2>/dev/null || true
    exit 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
waitfor() {
    local n=$1 i
    shift
    for ((i = 0; i < n; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# CFG/SetEnv.INI with the meters given (addresses 1..99) usable, the others not.
e2e_usable_meters() {
    local a m usable
    for a in $(seq 1 99); do
        usable=
        for m in "$@"; do
            if [ "$a" = "$m" ]; then usable=1; fi
        done
        if [ -n "$usable" ]; then printf 'O\tmeter %d\r\n' "$a"; else printf 'X\t\r\n'; fi
    done >"$home/CFG/SetEnv.INI"
}
# CFG/SetEnv.INI with meters 1, 2 and 3 usable.
e2e_usable_meters_123() { e2e_usable_meters 1 2 3; }

# A data-log folder $data below $work, which a failure shows, and
# CFG/SaveData.INI saving into it every second, prefix ZQ, one file per
# meter (no daily files).
e2e_data_folder() {
    data=$work/data
    mkdir -p "$data"
    show_extra() {
        local f
        for f in "$data"/*; do [ -e "$f" ] && { echo "--- $f"; cat -A "$f"; }; done
    }
    printf '%s\r\n' Yes 1 sec "$data" ZQ 0 0 0 >"$home/CFG/SaveData.INI"
}

# Starts the simulator with the given arguments (after --home and --log).
e2e_start_sim() {
    "$sim" --home "$home" --log "$work/sim.log" "$@" >"$work/sim.out" 2>&1 &
    simpid=$!
    waitfor 100 test -s "$work/sim.out" || fail "the simulator printed no device"
    echo "e2e: simulator on $(head -1 "$work/sim.out")"
}

# Starts ZQ540 on $home and focuses its main window ($wid).
e2e_start_zq() {
    ZQ540_HOME=$home QT_QPA_PLATFORM=xcb "$zq" >"$work/zq.out" 2>&1 &
    zqpid=$!
    wid=
    waitfor 300 e2e_findwin || fail "the main window did not appear"
    sleep 1
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
}
# Starts the viewer ($viewer) on $home with the environment given as
# NAME=VALUE arguments, waits for its window ($main) and opens the data log
# $1 with F5 (its path typed into the file dialog).
e2e_start_viewer() {
    local log=$1
    shift
    env ZQ540_HOME="$home" QT_QPA_PLATFORM=xcb "$@" "$viewer" >>"$work/zq.out" 2>&1 &
    zqpid=$!
    waitfor 300 e2e_findviewer || fail "the viewer's window did not appear"
    main=$wid
    sleep 1
    xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
    e2e_answer_chooser F5 'Open$' "$log" "$main"
    sleep 1.3
}
e2e_findviewer() { wid=$(xdotool search --onlyvisible --name '^ZQ540 Graph Viewer KX2\.0\.0$' 2>/dev/null | head -1); [ -n "$wid" ]; }

# Only a viewable (mapped) window: focusing one that is not mapped yet fails
# with BadMatch.
e2e_findwin() { wid=$(xdotool search --onlyvisible --name '^ZQ540 KX2\.1\.4$' 2>/dev/null | head -1); [ -n "$wid" ]; }

# A message box of ZQ540 (titled as its main window $wid, which is left out);
# into $mbox.
e2e_findmsgbox() {
    mbox=$(xdotool search --onlyvisible --name '^ZQ540 KX2\.1\.4$' 2>/dev/null | grep -v "^$wid\$" | head -1)
    [ -n "$mbox" ]
}
e2e_nomsgbox() { ! e2e_findmsgbox; }
# Waits for a message box after $2 (what asked it, for the failure text),
# takes its screenshot $out/$1 unless $1 is empty, closes it with Enter and
# gives the focus back to the window $3 (no window manager does).
e2e_answer_message_box() {
    waitfor 50 e2e_findmsgbox || fail "no message box after $2"
    sleep 0.5
    if [ -n "$1" ]; then
        import -window "$mbox" "$out/$1" || fail "no screenshot $1"
        echo "e2e: screenshot $out/$1"
    fi
    xdotool windowfocus --sync "$mbox" 2>/dev/null || true
    xdotool key Return
    waitfor 50 e2e_nomsgbox || fail "the message box after $2 did not close"
    xdotool windowfocus --sync "$3" 2>/dev/null || xdotool windowfocus "$3"
    sleep 0.5
}

# A visible window whose title, as the window system shows it, is exactly
# $1; into $win.
findtitled() {
    local w
    win=
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
            win=$w
            return 0
        fi
    done
    return 1
}

# The title the window system shows for the active window; fails the run
# unless it is exactly $1 (what the program asked for, nothing appended).
e2e_expect_active_title() {
    local got
    got=$(xdotool getwindowfocus getwindowname 2>/dev/null || true)
    [ "$got" = "$1" ] || fail "active window titled '$got', expected '$1'"
}
# Waits up to $2 tenths of a second for the active window to be titled $1.
e2e_wait_active_title() {
    local want=$1
    active_is() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null || true)" = "$want" ]; }
    waitfor "${2:-50}" active_is || true
    e2e_expect_active_title "$want"
}

# Configuration > Port Open (or Close), by the keyboard.
e2e_toggle_port() {
    xdotool key --clearmodifiers alt+c
    sleep 0.5
    xdotool key p
}

# Monitor polls the simulator has logged so far.
e2e_polls() { grep -c 'DRR,28,0610,' "$work/sim.log" 2>/dev/null || true; }
e2e_polls_at_least() { [ "$(e2e_polls)" -ge "$1" ]; }
# Configuration > Port Open, then waits up to 30 s for $1 monitor polls.
e2e_open_port_wait_polls() {
    e2e_toggle_port
    waitfor 300 e2e_polls_at_least "$1" || fail "no monitor polls reached the simulator"
}

# Online > Parameter Setup, by the keyboard; waits for the map ($pwid).
e2e_open_parameter_map() {
    xdotool key --clearmodifiers alt+o
    sleep 0.5
    xdotool key p
    waitfor 100 e2e_findmap || fail "the parameter window did not appear"
}
e2e_findmap() { pwid=$(xdotool search --onlyvisible --name '^Parameter Setup' 2>/dev/null | head -1); [ -n "$pwid" ]; }
# Cancel (Alt+C) closes the map; the focus goes back to the main window.
e2e_close_parameter_map() {
    xdotool windowfocus --sync "$pwid" 2>/dev/null || xdotool windowfocus "$pwid"
    xdotool key --clearmodifiers alt+c
    e2e_mapgone() { ! e2e_findmap; }
    waitfor 30 e2e_mapgone || fail "the parameter window is still open after Cancel"
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

# Program > Edit Pattern, by the keyboard; waits for the editor ($ewid).
e2e_open_pattern_editor() {
    xdotool key --clearmodifiers alt+p
    sleep 0.5
    xdotool key p
    waitfor 100 e2e_findeditor || fail "the pattern editor did not appear"
}
e2e_findeditor() { ewid=$(xdotool search --onlyvisible --name '^Edit Pattern' 2>/dev/null | head -1); [ -n "$ewid" ]; }

# The open map's value cells on the screen (after e2e_open_parameter_map):
# cellx COL and celly ROW give a value cell's centre, crop FILE COL ROW that
# cell's pixels in a screenshot of the root window, as a signature. The grid
# stands at (8, 40) in the window: row header 30, name columns 72, value
# columns 88, two header rows (36), data rows 20 high.
e2e_map_cells() {
    eval "$(xdotool getwindowgeometry --shell "$pwid")"
    mapx=$X
    mapy=$Y
    cellx() { echo $((mapx + 8 + 30 + ($1 / 2 - 1) * 160 + 72 + 44)); }
    celly() { echo $((mapy + 40 + 36 + ($1 - 1) * 20 + 10)); }
    crop() {
        convert "$1" -crop "70x16+$(($(cellx "$2") - 35))+$(($(celly "$3") - 8))" +repage -format '%#' info:
    }
}

# Ends the simulator, which then writes its pattern memory into the --dump
# file $work/dump.txt; fails when it wrote none.
e2e_stop_sim_dump() {
    kill "$simpid"
    wait "$simpid" || true
    simpid=
    [ -s "$work/dump.txt" ] || fail "the simulator wrote no pattern memory"
}

gone() { ! findtitled "$1"; }
# Waits for the map's read of the seven groups (the read of group 7), then 1 s more.
e2e_wait_group_read() {
    waitfor 100 e2e_group7_read || fail "the map did not read the seven groups"
    sleep 1
}
e2e_group7_read() { [ "$(grep -c 'DRR,21,0600,' "$work/sim.log" 2>/dev/null || true)" -ge 1 ]; }

# Configuration > Quit, then Enter on "Quit?" (Yes is the default button);
# the program must end with status 0.
e2e_quit() {
    xdotool key --clearmodifiers alt+c
    sleep 0.5
    xdotool key q
    e2e_wait_active_title Confirm
    xdotool key Return
    waitfor 150 e2e_stopped || fail "ZQ540 did not end after Quit"
    local rc=0
    wait "$zqpid" || rc=$?
    zqpid=
    [ "$rc" -eq 0 ] || fail "ZQ540 ended with status $rc"
}
e2e_stopped() { ! kill -0 "$zqpid" 2>/dev/null; }

# Answers the file chooser that the key $1 opens (title starting with $2) by
# typing the path $3 and Enter; waits until it has closed and focuses the
# window $4 again.
e2e_answer_chooser() {
    local key=$1 title=$2 path=$3 back=$4 cwid=
    findchooser() { cwid=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null | head -1); [ -n "$cwid" ]; }
    gonechooser() { ! xdotool search --onlyvisible --name "^$title" >/dev/null 2>&1; }
    xdotool key --clearmodifiers "$key"
    waitfor 100 findchooser || fail "$key opened no chooser '$title'"
    xdotool windowfocus --sync "$cwid" 2>/dev/null || true
    sleep 0.7
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$path"
    xdotool key --clearmodifiers Return
    waitfor 100 gonechooser || fail "the chooser '$title' stayed open"
    xdotool windowfocus --sync "$back" 2>/dev/null || true
    sleep 0.7
}
