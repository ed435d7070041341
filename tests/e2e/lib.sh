# Shared helpers of the end-to-end scripts: source it, then call e2e_setup.
#   e2e_setup NAME          checks DISPLAY and TIV_BIN (exit 77 = skipped without a display),
#                           makes $work with a fresh $XDG_DATA_HOME, installs the cleanup trap
#   e2e_start [args]        starts the program ($pid) on the xcb platform
#   e2e_window              prints the id of the program's mapped window (fails when none)
#   e2e_wait_visible [s]    waits until the window is mapped
#   e2e_wait_hidden [s]     waits until the window is unmapped (faded out)
#   e2e_stop                SIGTERM and wait; fails when the program does not end with 0
#   fail MESSAGE            counts a failure; e2e_finish reports and exits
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
    pid=""
    failures=0
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM HUP
}

# shellcheck disable=SC2317 # called by the trap
e2e_cleanup() {
    if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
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
        e2e_window >/dev/null && return 0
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

e2e_stop() {
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null
    local status deadline=$((SECONDS + 15))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        fail "the program did not end after SIGTERM"
        return 1
    fi
    wait "$pid"
    status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# Window geometry as "X Y W H".
e2e_geometry() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}
