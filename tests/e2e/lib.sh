# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers of the end-to-end scripts: source it, then call e2e_setup.
#   e2e_setup NAME          checks DISPLAY and TIV_BIN (exit 77 = skipped without a display),
#                           makes $work with a fresh $XDG_DATA_HOME, installs the cleanup trap
#   e2e_start [args]        starts the program ($pid) on the xcb platform
#   e2e_window              prints the id of the program's mapped window (fails when none)
#   e2e_wait_visible [s]    waits until the window is mapped
#   e2e_wait_hidden [s]     waits until the window is unmapped (faded out)
#   e2e_wait_active [s]     waits until the window is the active one (as after the start)
#   e2e_unfocus             clicks the bare desktop: the program's window is no longer active
#   e2e_stop [SIGNAL]       SIGTERM (or SIGNAL) and wait; fails unless the program ends with 0
#                           (the lock and socket of the one instance are in $XDG_RUNTIME_DIR,
#                           private to each test)
#   e2e_wait_ended S WHAT   waits up to S seconds for the program to end by itself, with 0
#   fail MESSAGE            counts a failure; e2e_finish reports and exits
# More helpers, further down:
#   e2e_data_home DIR       a fresh data folder (XDG_DATA_HOME, $config) for the next start
#   e2e_write_config KIND KEY VALUE ...   writes $config (KIND: integer, string, bool)
#   e2e_value_of FILE KEY   the line after a key's line in a configuration file
#   e2e_activate            activates the window; sets win, wx, wy for e2e_click_at
#   e2e_click_at X Y        clicks at window coordinates
#   e2e_press KEYS [HOLD]   holds a key combination (ctrl+shift) for HOLD seconds
#   e2e_settle              waits until a press counts as a single one again
#   e2e_now / e2e_ms_since  the time as in $EPOCHREALTIME; milliseconds since such a time
#   e2e_owner_*             another program's rich clipboard content ($TIV_RICHOWNER)
#   e2e_clip_save FILE [TARGET]   what the clipboard offers, into a file
# Waiting for what an action leads to, instead of sleeping a fixed time after it:
#   e2e_poll SECONDS COMMAND [ARG...]            polls the command every 50 ms until it succeeds;
#                                                false when it has not by the deadline
#   e2e_wait_for SECONDS WHAT COMMAND [ARG...]   the same, and at the deadline a failure that
#                                                names WHAT was waited for
#   conditions for them: e2e_clip_holds FILE, e2e_clip_text_is TEXT, e2e_window_size_is W H,
#   e2e_window_at X Y, e2e_is_active, e2e_catches SIGNAL, e2e_log_has PATTERN
# Qt tests that need a real X server (they skip themselves on the unit run's offscreen platform):
#   e2e_need_display                  exits 77 (skipped) unless an X server answers in DISPLAY
#   e2e_qt_test NAME SECONDS [HIDE]   runs tests/NAME of TIV_BUILD_DIR on xcb and prints its log
#                                     (less the lines matching HIDE); false unless every case ran
#                                     and passed
# shellcheck shell=bash

e2e_setup() {
    set -uo pipefail
    if [ -z "${DISPLAY:-}" ] || ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo "SKIP: no X server in DISPLAY"
        exit 77
    fi
    if [ -z "${TIV_BIN:-}" ] || [ ! -x "$TIV_BIN" ]; then
        echo "FAIL: TIV_BIN is not set to the program (${TIV_BIN:-unset})"
        exit 1
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/tiv-e2e-$1.XXXXXX")
    export XDG_DATA_HOME="$work/data"
    mkdir -p "$XDG_DATA_HOME"
    config="$XDG_DATA_HOME/MorvaneSoftware/Purlex/Configurations.plist"
    # One instance runs per user and display; its lock and socket live here, apart from any
    # other run on the same display.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    pid=""
    failures=0
    e2e_last_press=$(e2e_now)
    declare -gA e2e_owner_pids=() e2e_owner_fds=()
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM HUP
}

# shellcheck disable=SC2317 # called by the trap
e2e_cleanup() {
    if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    local name
    for name in "${!e2e_owner_pids[@]}"; do
        e2e_owner_stop "$name"
    done
    # Release any modifier a failed step left down.
    xdotool keyup ctrl shift alt super 2>/dev/null
    rm -rf "$work"
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

e2e_finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

e2e_start() {
    QT_QPA_PLATFORM=xcb "$TIV_BIN" "$@" >"$work/program.log" 2>&1 &
    pid=$!
    e2e_last_press=$(e2e_now)
    e2e_just_started=1
}

e2e_window() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Tiv Purlex$' 2>/dev/null); do
        if [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$pid" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

e2e_wait_visible() {
    local deadline=$((SECONDS + ${1:-20}))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if e2e_window >/dev/null; then
            # The watcher's count of quiet ticks starts at zero with the window: a press (or a
            # copy seen by automatic conversion) soon after the start counts as a second one.
            if [ "${e2e_just_started:-0}" = 1 ]; then
                e2e_last_press=$(e2e_now)
                e2e_just_started=0
            fi
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

e2e_wait_hidden() {
    local deadline=$((SECONDS + ${1:-20}))
    while [ "$SECONDS" -lt "$deadline" ]; do
        e2e_window >/dev/null || return 0
        sleep 0.1
    done
    return 1
}

e2e_wait_active() { e2e_poll "${1:-5}" e2e_is_active; }

# Started by the user, the program's panel comes to the front and stays; a click on the bare
# desktop (its bottom-left corner) takes the focus away, and the panel then fades out.
e2e_unfocus() {
    e2e_wait_active 3
    local w h
    read -r w h < <(xdotool getdisplaygeometry)
    xdotool mousemove 1 $((h - 2)) click 1
}

e2e_stop() { # [signal, default TERM]
    [ -n "$pid" ] || return 0
    local signal=${1:-TERM}
    kill "-$signal" "$pid" 2>/dev/null
    local status deadline=$((SECONDS + 15))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        fail "the program did not end after SIG$signal"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
        return 1
    fi
    wait "$pid"
    status=$?
    pid=""
    if [ "$status" -ne 0 ]; then
        fail "the program ended with status $status after SIG$signal"
        return 1
    fi
}

# Waits for the program to end by itself (Ctrl+Q, a quit request); counts a failure unless it
# ends within the seconds with status 0.
e2e_wait_ended() { # seconds after-what
    if ! e2e_poll "$1" e2e_ended; then
        fail "the program did not end within $1 s after $2"
        return 1
    fi
    local status
    wait "$pid"
    status=$?
    pid=""
    if [ "$status" -ne 0 ]; then
        fail "the program ended with status $status after $2"
        return 1
    fi
}
e2e_ended() { ! kill -0 "$pid" 2>/dev/null; }

# Window geometry as "X Y W H".
e2e_geometry() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# Points the next start at a fresh data folder: sets XDG_DATA_HOME and $config.
e2e_data_home() { # dir
    export XDG_DATA_HOME=$1
    mkdir -p "$XDG_DATA_HOME"
    config="$XDG_DATA_HOME/MorvaneSoftware/Purlex/Configurations.plist"
}

# Writes $config as the program writes it, with the given entries in order. KIND is integer,
# string (written as given: base64 records, "|") or bool (VALUE true or false).
e2e_write_config() { # kind key value [kind key value ...]
    mkdir -p "$(dirname "$config")"
    {
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
            '<!--Morvane Software configuration file-->' \
            '<!--tiv-purlex version 1.7 (60)-->' '<plist version="1.0">' '<dict>'
        while [ $# -ge 3 ]; do
            printf '  <key>%s</key>\n' "$2"
            case $1 in
            bool) printf '  <%s/>\n' "$3" ;;
            *) printf '  <%s>%s</%s>\n' "$1" "$3" "$1" ;;
            esac
            shift 3
        done
        printf '%s\n' '</dict>' '</plist>'
    } >"$config"
}

# The value line that follows a key's line in a configuration file.
e2e_value_of() { # file key
    awk -v key="  <key>$2</key>" 'found { print; exit } $0 == key { found = 1 }' "$1"
}

# Activates the program's window (an active window does not fade out) and notes its id and
# position for e2e_click_at.
e2e_activate() {
    win=$(e2e_window) || return 1
    xdotool windowactivate --sync "$win" 2>/dev/null
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^[XY]=')"
    wx=$X
    wy=$Y
}

e2e_click_at() { # x y in window coordinates
    xdotool mousemove "$((wx + $1))" "$((wy + $2))"
    sleep 0.1 # the pointer rests on the control before the click, as a hand's does
    xdotool click 1
}

# The time now as bash's $EPOCHREALTIME gives it (seconds with microseconds), and the whole
# milliseconds since such a time.
e2e_now() { printf '%s\n' "${EPOCHREALTIME/,/.}"; }
e2e_ms_since() { # time [until, default now]
    awk -v a="$1" -v b="${2:-$(e2e_now)}" 'BEGIN { printf "%d\n", (b - a) * 1000 }'
}

# Holds a key combination long enough for the program's 75 ms poll to see it, then lets go.
e2e_press() { # keys (xdotool names, e.g. ctrl+shift) [seconds held, default 0.25]
    xdotool keydown "$1"
    sleep "${2:-0.25}"
    xdotool keyup "$1"
    e2e_last_press=$(e2e_now)
}

# A press (or a copy seen by automatic conversion) within about 1.1 s of the previous one, or of
# the start, is a second press. Waits until the next one counts as a single press.
e2e_settle() {
    local left
    left=$(awk -v t="$e2e_last_press" -v now="$(e2e_now)" \
        'BEGIN { l = t + 1.6 - now; printf "%.3f\n", (l > 0 ? l : 0) }')
    sleep "$left"
}

# ---- Another program's clipboard content ----
# tiv_richowner ($TIV_RICHOWNER) owns the clipboard the way a word processor does. Each owner has
# a name; it prints "owned T", "request T" and "lost T" lines (T as from e2e_now) into
# $work/owner-NAME.out and takes the clipboard again on "take" (e2e_owner_take).

# Starts an owner and waits until it holds the clipboard.
e2e_owner_start() { # name richowner-args...
    local name=$1 fd
    shift
    if [ -z "${TIV_RICHOWNER:-}" ] || [ ! -x "$TIV_RICHOWNER" ]; then
        fail "TIV_RICHOWNER is not set to the clipboard owner tool (${TIV_RICHOWNER:-unset})"
        return 1
    fi
    rm -f "$work/owner-$name.in"
    mkfifo "$work/owner-$name.in"
    exec {fd}<>"$work/owner-$name.in"
    e2e_owner_fds[$name]=$fd
    : >"$work/owner-$name.out"
    QT_QPA_PLATFORM=xcb "$TIV_RICHOWNER" "$@" <&"$fd" >"$work/owner-$name.out" \
        2>"$work/owner-$name.err" &
    e2e_owner_pids[$name]=$!
    e2e_owner_wait_owned "$name" 1
}

e2e_owner_count() { # name event
    grep -c "^$2 " "$work/owner-$1.out" 2>/dev/null
}

# The time of an owner's last line of this event ("owned", "request", "lost").
e2e_owner_time() { # name event
    awk -v e="$2" '$1 == e { t = $2 } END { print t }' "$work/owner-$1.out"
}

e2e_owner_wait_owned() { # name count
    local deadline=$((SECONDS + 10))
    until [ "$(e2e_owner_count "$1" owned)" -ge "$2" ]; do
        if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "${e2e_owner_pids[$1]}" 2>/dev/null; then
            fail "clipboard owner $1 did not take the clipboard"
            sed 's/^/    /' "$work/owner-$1.out" "$work/owner-$1.err"
            return 1
        fi
        sleep 0.02
    done
    return 0
}

# Has the owner take the clipboard again with the same content (a fresh copy).
e2e_owner_take() { # name
    local count
    count=$(e2e_owner_count "$1" owned)
    echo take >&"${e2e_owner_fds[$1]}"
    e2e_owner_wait_owned "$1" $((count + 1))
}

# True when the owner has lost the clipboard since it last took it.
e2e_owner_lost() { # name
    awk '$1 == "owned" { lost = 0 } $1 == "lost" { lost = 1 } END { exit !lost }' \
        "$work/owner-$1.out"
}

e2e_owner_wait_lost() { # name [seconds, default 3]
    local deadline
    deadline=$(awk -v t="$(e2e_now)" -v s="${2:-3}" 'BEGIN { printf "%.6f\n", t + s }')
    until e2e_owner_lost "$1"; do
        awk -v d="$deadline" -v now="$(e2e_now)" 'BEGIN { exit !(now > d) }' && return 1
        sleep 0.02
    done
}

e2e_owner_stop() { # name
    local owner=${e2e_owner_pids[$1]:-}
    if [ -n "$owner" ]; then
        kill -CONT "$owner" 2>/dev/null
        kill -KILL "$owner" 2>/dev/null
        wait "$owner" 2>/dev/null
    fi
    local fd=${e2e_owner_fds[$1]:-}
    [ -n "$fd" ] && exec {fd}>&-
    unset "e2e_owner_pids[$1]" "e2e_owner_fds[$1]"
    rm -f "$work/owner-$1.in"
}

# What the clipboard offers, as bytes in a file (the text, or one target's data); fails when
# nothing answers within a few seconds.
e2e_clip_save() { # file [target]
    if [ -n "${2:-}" ]; then
        timeout 5 xclip -selection clipboard -o -t "$2" >"$1" 2>/dev/null
    else
        timeout 5 xclip -selection clipboard -o >"$1" 2>/dev/null
    fi
}

# ---- Waiting for what an action leads to ----
# The machine may be loaded: a fixed sleep after an action is too short there and wasted
# elsewhere. These poll the observable result instead, with a generous deadline.

# The time now in whole microseconds (from $EPOCHREALTIME), and a number of seconds (which may
# have a fraction) in microseconds.
e2e_us() { local t=${EPOCHREALTIME/[.,]/}; echo $((10#$t)); }
e2e_seconds_us() { awk -v s="$1" 'BEGIN { printf "%d\n", s * 1000000 }'; }

# Runs the command every 50 ms until it succeeds (true) or the seconds have passed (false).
e2e_poll() { # seconds command [args...]
    local deadline
    deadline=$(($(e2e_us) + $(e2e_seconds_us "$1")))
    shift
    until "$@"; do
        [ "$(e2e_us)" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# As e2e_poll; at the deadline it also counts a failure that says what did not happen.
e2e_wait_for() { # seconds what command [args...]
    local seconds=$1 what=$2
    shift 2
    e2e_poll "$seconds" "$@" && return 0
    fail "waited ${seconds} s for $what"
    return 1
}

# The clipboard's text is exactly the file's bytes.
e2e_clip_holds() { # file
    timeout 2 xclip -selection clipboard -o 2>/dev/null | cmp -s - "$1"
}

# The clipboard's text is this text (a final line feed aside).
e2e_clip_text_is() { # text
    [ "$(timeout 2 xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}

# The program's window is mapped with this size (the end of a height animation).
e2e_window_size_is() { # width height
    local id x y w h
    id=$(e2e_window) || return 1
    read -r x y w h < <(e2e_geometry "$id")
    [ "$w" = "$1" ] && [ "$h" = "$2" ]
}

# The program's window is mapped with its top-left corner here.
e2e_window_at() { # x y
    local id x y w h
    id=$(e2e_window) || return 1
    read -r x y w h < <(e2e_geometry "$id")
    [ "$x" = "$1" ] && [ "$y" = "$2" ]
}

# The program's window is the active one.
e2e_is_active() {
    local id
    id=$(e2e_window) && [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ]
}

# The program has its own handler of the signal in place (the caught-signal mask in /proc).
e2e_catches() { # signal name (TERM, INT, HUP)
    local number mask
    number=$(kill -l "$1" 2>/dev/null) || return 1
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$mask" ] && (((16#$mask >> (number - 1)) & 1))
}

# The program's output holds a line matching the (grep basic) pattern.
e2e_log_has() { # pattern
    grep -q -- "$1" "$work/program.log" 2>/dev/null
}

e2e_need_display() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "SKIP: no DISPLAY"
        exit 77
    fi
    if ! timeout 5 xdpyinfo >/dev/null 2>&1 && ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo "SKIP: the X server on $DISPLAY does not answer"
        exit 77
    fi
}

e2e_qt_test() {
    local name=$1 seconds=$2 hide=${3:-}
    local test_bin="${TIV_BUILD_DIR:-}/tests/$name"
    if [ ! -x "$test_bin" ]; then
        echo "FAIL: $test_bin is not built"
        return 1
    fi
    local dir status
    dir=$(mktemp -d)
    QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$dir" LC_ALL=C.UTF-8 timeout "$seconds" "$test_bin" \
        >"$dir/test.log" 2>&1
    status=$?
    if [ -n "$hide" ]; then
        grep -v -- "$hide" "$dir/test.log"
    else
        cat "$dir/test.log"
    fi
    # A run that skipped its cases (wrong platform) proves nothing.
    local all_ran=0
    grep -Eq '^Totals: [1-9][0-9]* passed, 0 failed, 0 skipped' "$dir/test.log" && all_ran=1
    rm -rf "$dir"
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $name exited with $status"
        return 1
    fi
    if [ "$all_ran" -ne 1 ]; then
        echo "FAIL: the cases of $name did not all run"
        return 1
    fi
}
