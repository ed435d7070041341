#!/usr/bin/env bash
# Ending the program with SIGTERM, SIGINT or SIGHUP closes its window the normal way, whether
# the window is on the screen or has faded out: the program exits with status 0 and saves its
# configuration file, keeping what the file held before.
#
# Needs TIV_BIN (the program) and an X server in DISPLAY with a window manager; exits 77
# (skipped) without a display.
set -uo pipefail

if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: no DISPLAY"
    exit 77
fi
if ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: the X server on $DISPLAY does not answer"
    exit 77
fi
if [ -z "${TIV_BIN:-}" ] || [ ! -x "$TIV_BIN" ]; then
    echo "FAIL: TIV_BIN is not set to the program (${TIV_BIN:-unset})"
    exit 1
fi

window_timeout=20 # seconds until the window must be there
exit_timeout=15   # seconds until the program must have ended after the signal
hide_timeout=30   # seconds until the window must have faded out on its own

work=$(mktemp -d "${TMPDIR:-/tmp}/tiv-e2e-signals.XXXXXX")
pid=""
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# True when the process has a window titled "Tiv Purlex" (only a mapped one with --onlyvisible).
has_window() { # [--onlyvisible]
    local id
    for id in $(xdotool search "$@" --name '^Tiv Purlex$' 2>/dev/null); do
        [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$pid" ] && return 0
    done
    return 1
}

# Waits until the process shows its window; false when it does not in time or ends first.
wait_for_window() {
    local deadline=$((SECONDS + window_timeout))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$pid" 2>/dev/null || return 1
        has_window --onlyvisible && return 0
        sleep 0.2
    done
    return 1
}

# Waits until the window has faded out and left the screen; false when it stays.
wait_for_hidden_window() {
    local deadline=$((SECONDS + hide_timeout))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$pid" 2>/dev/null || return 1
        has_window --onlyvisible || return 0
        sleep 0.2
    done
    return 1
}

# Waits for the process to end and sets exit_status to its status, or to "timeout" (the
# process is then left running for the clean-up to kill). Not run in a subshell: only this shell
# can collect its child's status.
wait_for_exit() {
    local deadline=$((SECONDS + exit_timeout))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            exit_status=timeout
            return
        fi
        sleep 0.1
    done
    exit_status=0
    wait "$pid" || exit_status=$?
    pid=""
}

# The value line that follows a key's line in the configuration file.
value_of() { # file key
    awk -v key="  <key>$2</key>" 'found { print; exit } $0 == key { found = 1 }' "$1"
}

# Runs the program on its own data folder, ends it with a signal (while its window is shown, or
# once it has faded out with "hidden") and checks the exit.
run_and_signal() { # signal data_home log [hidden]
    local signal=$1 data_home=$2 log=$3 when=${4:-shown}
    QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data_home" "$TIV_BIN" >"$log" 2>&1 &
    pid=$!
    if ! wait_for_window; then
        fail "SIG$signal: the program showed no window within ${window_timeout}s"
        sed 's/^/    /' "$log"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
        return 1
    fi
    # Give the event loop a moment to be running with its signal handlers in place.
    sleep 0.5
    if [ "$when" = hidden ] && ! wait_for_hidden_window; then
        fail "SIG$signal: the window did not fade out within ${hide_timeout}s"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
        return 1
    fi
    kill "-$signal" "$pid"
    wait_for_exit
    if [ "$exit_status" = timeout ]; then
        fail "SIG$signal ($when window): the program did not end within ${exit_timeout}s"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
        return 1
    fi
    if [ "$exit_status" != 0 ]; then
        fail "SIG$signal ($when window): exit status $exit_status, expected 0"
        sed 's/^/    /' "$log"
        return 1
    fi
    return 0
}

button7='U2lnbmF0dXJl|S2luZCByZWdhcmRzLApBbm4='

for signal in TERM INT HUP; do
    # First run: no folders yet; the file is created with the settings.
    home="$work/first-$signal"
    mkdir -p "$home"
    config="$home/MorvaneSoftware/Purlex/Configurations.plist"
    if run_and_signal "$signal" "$home" "$work/first-$signal.log"; then
        if [ ! -f "$config" ]; then
            fail "SIG$signal, first run: no configuration file"
        elif ! grep -qx '  <key>KeysSelection</key>' "$config"; then
            fail "SIG$signal, first run: KeysSelection missing from the file"
            sed 's/^/    /' "$config"
        else
            echo "ok: SIG$signal, first run: exit 0, file written"
        fi
    fi

    # The window is normally off the screen: the signal must end the program then as well.
    home="$work/hidden-$signal"
    mkdir -p "$home"
    config="$home/MorvaneSoftware/Purlex/Configurations.plist"
    if run_and_signal "$signal" "$home" "$work/hidden-$signal.log" hidden; then
        if grep -qx '  <key>KeysSelection</key>' "$config" 2>/dev/null; then
            echo "ok: SIG$signal, window faded out: exit 0, file written"
        else
            fail "SIG$signal, window faded out: no configuration file with KeysSelection"
        fi
    fi

    # A file that already holds a text in slot 7 and a key the program does not know.
    home="$work/kept-$signal"
    config="$home/MorvaneSoftware/Purlex/Configurations.plist"
    mkdir -p "$(dirname "$config")"
    cat >"$config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!--Morvane Software configuration file-->
<!--tiv-purlex version 1.7 (60)-->
<plist version="1.0">
<dict>
  <key>ShowTime</key>
  <integer>12</integer>
  <key>Button7</key>
  <string>$button7</string>
  <key>FutureOption</key>
  <string>keep me</string>
</dict>
</plist>
EOF
    if run_and_signal "$signal" "$home" "$work/kept-$signal.log"; then
        problems=0
        if ! grep -qx '  <key>KeysSelection</key>' "$config"; then
            fail "SIG$signal, existing file: KeysSelection missing"
            problems=1
        fi
        if [ "$(value_of "$config" Button7)" != "  <string>$button7</string>" ]; then
            fail "SIG$signal, existing file: Button7 lost or changed"
            problems=1
        fi
        if [ "$(value_of "$config" FutureOption)" != "  <string>keep me</string>" ]; then
            fail "SIG$signal, existing file: unknown key lost or changed"
            problems=1
        fi
        if ! value_of "$config" ShowTime | grep -Eqx '  <(integer|double)>12</(integer|double)>'; then
            fail "SIG$signal, existing file: ShowTime is not 12"
            problems=1
        fi
        if [ "$problems" = 0 ]; then
            echo "ok: SIG$signal, existing file: exit 0, entries kept"
        else
            sed 's/^/    /' "$config"
        fi
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
exit 0
