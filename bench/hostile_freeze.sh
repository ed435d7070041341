#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program with automatic conversion on while a misbehaving owner (tests/tiv_hostileowner)
# holds the clipboard: the longest time its window leaves the window manager's _NET_WM_PING
# (sent every 50 ms) unanswered over SECONDS_HELD (default 8) seconds, then the time from SIGTERM
# to the end of the program. A well-behaved xclip owner is the reference.
#
#   bash bench/hostile_freeze.sh
source "$(dirname "$0")/x11_common.sh"
ping_tool="$build/bench/bench_platform_x11ping"
hostile="$build/tests/tiv_hostileowner"
for needed in "$ping_tool" "$hostile"; do
    [ -x "$needed" ] || { echo "missing $needed: build first" >&2; exit 1; }
done
held=${SECONDS_HELD:-8}

cases=(
    "xclip owner (reference)|xclip"
    "never answers|silent"
    "lists text, never sends it|targets-only"
    "endless INCR, 64 KiB pieces|endless-incr 65536"
    "endless INCR, 16-byte pieces|endless-incr 16"
    "property that keeps growing|growing 1048576 67108864 0"
    "INCR claiming 4 GB|incr-claim-4gb"
    "INTEGER data for UTF8_STRING|wrong INTEGER 16"
    "TARGETS of type STRING|targets-string"
)
echo "Automatic conversion on, ${held} s with each owner; _NET_WM_PING every 50 ms:"
printf '%-30s | %12s | %8s | %14s\n' "owner" "longest wait" "answered" "SIGTERM to end"
i=0
for entry in "${cases[@]}"; do
    label=${entry%%|*}
    mode=${entry#*|}
    i=$((i + 1))
    e2e_data_home "$work/data$i"
    e2e_write_config bool SwitchCopy true
    e2e_start
    e2e_wait_visible || fail "the program showed no window"
    bench_require "start for $label"
    window=$(e2e_window)
    sleep 1
    if [ "$mode" = xclip ]; then
        printf 'reference text' | xclip -selection clipboard -i &
        owner=$!
    else
        # shellcheck disable=SC2086 # the mode's words are the owner's arguments
        "$hostile" $mode >/dev/null &
        owner=$!
    fi
    read -r longest pings answers < <("$ping_tool" "$window" "$held" 50)
    start=$(e2e_now)
    kill -TERM "$pid"
    deadline=$((SECONDS + 30))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.01; done
    term_ms=$(e2e_ms_since "$start")
    wait "$pid" 2>/dev/null
    pid=""
    kill "$owner" 2>/dev/null
    wait "$owner" 2>/dev/null
    printf '%-30s | %9s ms | %3s/%-4s | %11s ms\n' "$label" "$longest" "$answers" "$pings" "$term_ms"
done
