#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Another program of the same user floods the single-instance socket with connections that
# never send anything (tools/socketflood.py), while the program runs with a limit on its open
# descriptors: the usual 1,024, and one so low that the connections it holds would exhaust it.
# In both the program neither spins (its share of a core is printed) nor runs out of descriptors
# for its own needs: SIGTERM still saves the settings, and the flood never leaves it holding more
# than a handful of connections.
#
# Needs TIV_BIN, python3, an X server in DISPLAY and xdotool; exits 77 (skipped) without a
# display.
source "$(dirname "$0")/lib.sh"
e2e_setup instance-flood
flood="$(dirname "$0")/tools/socketflood.py"

socket_path() { local d=${DISPLAY%.*}; echo "$XDG_RUNTIME_DIR/tiv-purlex-${d//[^A-Za-z0-9-]/_}.socket"; }
socket_is_there() { [ -S "$(socket_path)" ]; }
descriptors() { find "/proc/$pid/fd" -mindepth 1 2>/dev/null | wc -l; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Starts the program with at most $1 open descriptors.
start_limited() { # limit
    (
        ulimit -n "$1" || exit 99
        QT_QPA_PLATFORM=xcb exec "$TIV_BIN"
    ) >"$work/program.log" 2>&1 &
    pid=$!
    e2e_just_started=1
}

base=""
for limit in 1024 low; do
    e2e_data_home "$work/limit-$limit"
    if [ "$limit" = low ]; then
        # Room for what the program holds at rest and a few connections more.
        limit=$((base + 6))
    fi
    start_limited "$limit"
    if ! e2e_wait_visible 30 || ! e2e_wait_for 10 "the socket (limit $limit)" socket_is_there; then
        fail "limit $limit: no window or no socket"
        cat "$work/program.log"
        e2e_stop KILL
        continue
    fi
    e2e_wait_for 10 "the handler of SIGTERM (limit $limit)" e2e_catches TERM
    sleep 1
    [ -n "$base" ] || base=$(descriptors)
    python3 "$flood" "$(socket_path)" 6 >"$work/flood.out" 2>&1 &
    flood_pid=$!
    sleep 1
    ticks=$(cpu_ticks "$pid")
    t0=$(e2e_now)
    most=0
    for _ in $(seq 20); do
        n=$(descriptors)
        [ "$n" -gt "$most" ] && most=$n
        sleep 0.2
    done
    used=$(($(cpu_ticks "$pid") - ticks))
    ms=$(e2e_ms_since "$t0")
    percent=$((used * 1000 * 100 / $(getconf CLK_TCK) / ms))
    echo "figure: limit $limit, socket flood: the program at ${percent} % of a core," \
        "at most $most descriptors open ($base at rest)"
    # Spinning on the flood cost 40-80 % of a core; waiting costs next to nothing.
    [ "$percent" -le 25 ] || fail "limit $limit: the flood took ${percent} % of a core"
    [ "$most" -le $((base + 20)) ] || fail "limit $limit: $most descriptors open under the flood"
    if e2e_stop TERM; then
        e2e_value_of "$config" KeysSelection | grep -q '<integer>2</integer>' ||
            fail "limit $limit: the settings were not saved under the flood"
    fi
    wait "$flood_pid"
    echo "the flood made $(cat "$work/flood.out") connections"
done
e2e_finish
