#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ending the program with SIGTERM, SIGINT or SIGHUP closes its window the normal way, whether
# the window is on the screen or has faded out: the program exits with status 0 and saves its
# configuration file, keeping what the file held before. So it does, at once, while automatic
# conversion reads from an owner that never lets the read finish (tiv_hostileowner).
source "$(dirname "$0")/lib.sh"
e2e_setup signals

button7='U2lnbmF0dXJl|S2luZCByZWdhcmRzLApBbm4='

# Starts the program on a fresh data folder, waits for its window (and, with "hidden", until it
# has faded out), then ends it with the signal.
run_and_signal() { # signal case [hidden]
    e2e_data_home "$work/$2-$1"
    [ "$2" = kept ] && e2e_write_config integer ShowTime 12 string Button7 "$button7" \
        string FutureOption 'keep me'
    e2e_start
    if ! e2e_wait_visible 20; then
        fail "SIG$1, $2: no window"
        return 1
    fi
    e2e_wait_for 10 "SIG$1, $2: the program's handler of SIG$1" e2e_catches "$1" || return 1
    [ "${3:-}" = hidden ] && e2e_unfocus
    if [ "${3:-}" = hidden ] && ! e2e_wait_hidden 30; then
        fail "SIG$1, $2: the window did not fade out"
        return 1
    fi
    e2e_stop "$1"
}

expect_line() { # what key line-pattern
    e2e_value_of "$config" "$2" | grep -Eqx "$3" || fail "$1: $2 is '$(e2e_value_of "$config" "$2")'"
}

for signal in TERM INT HUP; do
    # First run: no folders yet; the file is created with the settings.
    if run_and_signal "$signal" first; then
        expect_line "SIG$signal, first run" KeysSelection '  <integer>2</integer>'
    fi
    # The window is normally off the screen: the signal must end the program then as well.
    if run_and_signal "$signal" hidden hidden; then
        expect_line "SIG$signal, faded out" KeysSelection '  <integer>2</integer>'
    fi
    # A file that already holds a text in slot 7 and a key the program does not know.
    if run_and_signal "$signal" kept; then
        expect_line "SIG$signal, existing file" KeysSelection '  <integer>2</integer>'
        expect_line "SIG$signal, existing file" Button7 "  <string>${button7//|/\\|}</string>"
        expect_line "SIG$signal, existing file" FutureOption '  <string>keep me</string>'
        expect_line "SIG$signal, existing file" ShowTime '  <(integer|double)>12</(integer|double)>'
    fi
done

# Owners that never let a read finish, each holding the clipboard while automatic conversion
# reads it: the signal abandons the read, and the program ends within a second with status 0.
hostile="${TIV_BUILD_DIR:-}/tests/tiv_hostileowner"
if [ -x "$hostile" ]; then
    for mode in "silent" "endless-incr 65536" "endless-incr 16"; do
        e2e_data_home "$work/hostile-${mode// /-}"
        e2e_write_config bool SwitchCopy true
        e2e_start
        if ! e2e_wait_visible 20; then
            fail "hostile owner ($mode): no window"
            continue
        fi
        e2e_wait_for 10 "hostile owner ($mode): the program's handler of SIGTERM" e2e_catches TERM
        # shellcheck disable=SC2086 # the mode's words are the owner's arguments
        "$hostile" $mode >"$work/hostile.out" &
        owner=$!
        # The automatic check has started its read, which the owner keeps going for 10 s.
        e2e_wait_for 10 "hostile owner ($mode): the program's read" \
            grep -qx request "$work/hostile.out"
        start=$(e2e_now)
        if e2e_stop TERM; then
            ms=$(e2e_ms_since "$start")
            if [ "$ms" -le 1000 ]; then
                echo "ok: SIGTERM during a read from an owner ($mode) ended the program in ${ms} ms"
            else
                fail "hostile owner ($mode): SIGTERM took ${ms} ms"
            fi
        fi
        kill "$owner" 2>/dev/null
        wait "$owner" 2>/dev/null
    done
else
    fail "$hostile is not built"
fi
e2e_finish
