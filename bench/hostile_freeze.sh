#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program while a misbehaving owner (tests/tiv_hostileowner) holds the clipboard, once with
# automatic conversion on and once with a press of Ctrl+Shift (automatic conversion off): the
# longest time its window leaves the window manager's _NET_WM_PING (sent every 50 ms) unanswered
# over SECONDS_HELD (default 8) seconds, for a press the time from the press to the notice that
# the owner did not answer (or to the panel, when the press ends otherwise), then the time from
# SIGTERM to the end of the program. A well-behaved xclip owner is the reference.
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
export QT_LOGGING_RULES="tiv.clipboard.info=true"
echo "${held} s with each owner; _NET_WM_PING every 50 ms; a press 0.5 s after the owner took the clipboard:"
printf '%-30s | %-9s | %12s | %9s | %16s | %14s\n' "owner" "trigger" "longest wait" "answered" \
    "press to notice" "SIGTERM to end"
i=0
for entry in "${cases[@]}"; do
    label=${entry%%|*}
    mode=${entry#*|}
    for trigger in automatic press; do
        i=$((i + 1))
        e2e_data_home "$work/data$i"
        if [ "$trigger" = automatic ]; then
            e2e_write_config bool SwitchCopy true
        else
            e2e_write_config bool SwitchCopy false
        fi
        e2e_start
        e2e_wait_visible || fail "the program showed no window"
        bench_require "start for $label"
        window=$(e2e_window)
        e2e_unfocus
        e2e_wait_hidden 6
        if [ "$mode" = xclip ]; then
            printf 'reference text' | xclip -selection clipboard -i -quiet &
            owner=$!
        else
            # shellcheck disable=SC2086 # the mode's words are the owner's arguments
            "$hostile" $mode >/dev/null &
            owner=$!
        fi
        "$ping_tool" "$window" "$held" 50 >"$work/ping.out" &
        pinger=$!
        notice="-"
        if [ "$trigger" = press ]; then
            sleep 0.5
            e2e_settle
            pressed=$(e2e_now)
            e2e_press ctrl+shift 0.15
            # The press ends with the notice, or with the panel (a conversion, or nothing to
            # convert); polled every 10 ms.
            deadline=$((SECONDS + held))
            until e2e_log_has "owner did not answer" || e2e_window >/dev/null ||
                [ "$SECONDS" -ge "$deadline" ]; do
                sleep 0.01
            done
            if e2e_log_has "owner did not answer"; then
                notice="$(e2e_ms_since "$pressed") ms"
            elif e2e_window >/dev/null; then
                notice="($(e2e_ms_since "$pressed") ms)"
            else
                notice="none"
            fi
        fi
        wait "$pinger"
        read -r longest pings answers <"$work/ping.out"
        start=$(e2e_now)
        kill -TERM "$pid"
        deadline=$((SECONDS + 30))
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.01; done
        term_ms=$(e2e_ms_since "$start")
        wait "$pid" 2>/dev/null
        pid=""
        kill "$owner" 2>/dev/null
        wait "$owner" 2>/dev/null
        printf '%-30s | %-9s | %9s ms | %4s/%-4s | %16s | %11s ms\n' "$label" "$trigger" \
            "$longest" "$answers" "$pings" "$notice" "$term_ms"
    done
done
echo "(press to notice in brackets: the press ended with the panel, not with that notice)"
