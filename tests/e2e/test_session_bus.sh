#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The session bus never holds the program, on a private bus made for each case:
#  - a bus that takes connections but never answers (its daemon stopped with SIGSTOP, as a hung
#    desktop service would leave it): the window and the single-instance socket still come, a
#    later start still reaches the running one, and SIGTERM saves the settings;
#  - SIGTERM that arrives while start-up is still asking that bus: the program saves and ends;
#  - a portal that announces 1,000 changes of the appearance a second: the program's share of a
#    core is printed, and must stay far from what handling every signal would cost.
#
# Needs TIV_BIN, TIV_FAKEPORTAL, an X server in DISPLAY, xdotool and dbus-daemon; exits 77
# (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup session-bus
if ! command -v dbus-daemon >/dev/null; then
    echo "FAIL: dbus-daemon is not installed"
    exit 1
fi

bus_pid=""
portal_pid=""
stop_bus() {
    [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null && wait "$portal_pid" 2>/dev/null
    if [ -n "$bus_pid" ]; then
        kill -CONT "$bus_pid" 2>/dev/null
        kill "$bus_pid" 2>/dev/null
    fi
    portal_pid=""
    bus_pid=""
}
trap 'stop_bus; e2e_cleanup' EXIT

start_bus() {
    local lines
    lines=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=${lines%%$'\n'*}
    bus_pid=${lines##*$'\n'}
}

socket_is_there() { [ -S "$XDG_RUNTIME_DIR/tiv-purlex-$(xdotool_display_key).socket" ]; }
xdotool_display_key() { local d=${DISPLAY%.*}; echo "${d//[^A-Za-z0-9-]/_}"; }

saved() { # case
    e2e_value_of "$config" KeysSelection | grep -q '<integer>2</integer>' ||
        fail "$1: the settings were not saved"
}

# The (user + system) CPU time of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# 1. A stopped bus at start-up.
e2e_data_home "$work/stopped"
start_bus || { fail "no private session bus"; e2e_finish; }
kill -STOP "$bus_pid"
started=$(e2e_now)
e2e_start
if e2e_wait_for 30 "a window beside a stopped bus" e2e_wait_visible 30 &&
    e2e_wait_for 10 "the single-instance socket beside a stopped bus" socket_is_there; then
    echo "ok: window and socket $(e2e_ms_since "$started") ms after the start, the bus stopped"
    # A later start hands its request over instead of running a second instance.
    if QT_QPA_PLATFORM=xcb timeout 20 "$TIV_BIN" --settings >"$work/second.log" 2>&1; then
        echo "ok: a later start reached the running instance"
    else
        fail "a later start beside a stopped bus: $(cat "$work/second.log")"
    fi
    e2e_wait_for 10 "the handler of SIGTERM" e2e_catches TERM
    e2e_stop TERM && saved "stopped bus"
fi
stop_bus

# 2. SIGTERM while start-up still waits for the stopped bus.
e2e_data_home "$work/early-signal"
start_bus || { fail "no private session bus"; e2e_finish; }
kill -STOP "$bus_pid"
e2e_start
if e2e_wait_for 5 "the handler of SIGTERM, early" e2e_catches TERM; then
    kill -TERM "$pid"
    if e2e_wait_ended 20 "SIGTERM during start-up"; then
        saved "SIGTERM during start-up"
    fi
fi
stop_bus

# 3. A flood of appearance changes from the portal.
if [ -n "${TIV_FAKEPORTAL:-}" ] && [ -x "$TIV_FAKEPORTAL" ]; then
    e2e_data_home "$work/flood"
    start_bus || { fail "no private session bus"; e2e_finish; }
    "$TIV_FAKEPORTAL" --color-scheme 1 --flood 1000 >"$work/portal.out" 2>&1 &
    portal_pid=$!
    e2e_wait_for 10 "the stand-in portal" grep -q ready "$work/portal.out"
    e2e_start
    if e2e_wait_visible 30; then
        sleep 1
        ticks=$(cpu_ticks "$pid")
        t0=$(e2e_now)
        sleep 5
        used=$(($(cpu_ticks "$pid") - ticks))
        ms=$(e2e_ms_since "$t0")
        percent=$((used * 1000 * 100 / $(getconf CLK_TCK) / ms))
        portal_cpu=$(awk '{ print $14 + $15 }' "/proc/$portal_pid/stat")
        echo "figure: 1,000 portal changes a second cost the program ${percent} % of a core" \
            "(the stand-in portal itself: $portal_cpu ticks so far)"
        # Handling every signal cost about two thirds of a core; a frame's worth stays far below.
        [ "$percent" -le 40 ] || fail "the portal's flood took ${percent} % of a core"
        e2e_stop TERM && saved "portal flood"
    else
        fail "no window beside the flooding portal"
    fi
    stop_bus
else
    echo "FAIL: TIV_FAKEPORTAL is not set to the stand-in portal (${TIV_FAKEPORTAL:-unset})"
    failures=$((failures + 1))
fi

e2e_finish
