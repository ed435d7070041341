#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Trigger latency: a press of the combination is a tap, taken when the keys come up. Times from
# the release of a synthetic Ctrl+Shift tap (XTEST, as xdotool sends it; held 100 ms) to the
# moment the clipboard holds the converted text of another program's styled 1 KB copy (XFixes
# reports the new owner). Each tap waits a random 0-75 ms first. Prints p50, p95 and max over
# PRESSES taps (default 30), for the program and, in the same run, for the physical floor: a
# bare Xlib client (bench_platform_x11probe react) that reads the same text and takes the
# clipboard as soon as the X server tells it the keys are up again. For the program, the time is
# also split at its first request to the owner: the reaction to the keys, and the conversion
# after it.
#
#   bash bench/trigger_latency.sh            (TIV_BUILD_DIR: the build, default build/)
source "$(dirname "$0")/x11_common.sh"
presses=${PRESSES:-30}

bench_text 1024 "$work/text.txt"
bench_html "$work/text.txt" "$work/text.html"

# Taps Ctrl+Shift PRESSES times, the owner taking its styled copy back before each; writes
# the times (ms) into $work/NAME-total.txt and, from the owner's first request, -wait/-conversion.
measure() { # name
    : >"$work/$1-total.txt"
    : >"$work/$1-wait.txt"
    : >"$work/$1-conversion.txt"
    local i start end request
    for i in $(seq "$presses"); do
        # A tap within about a second of the previous one would be a second press.
        e2e_settle
        e2e_owner_take styled
        bench_require "the owner did not take the clipboard again"
        read -r start end < <("$probe" tap ctrl+shift 100 75)
        e2e_last_press=$(e2e_now)
        if [ -z "${end:-}" ] || [ "$start" = timeout ]; then
            echo "$1, tap $i: the clipboard was not replaced" >&2
            continue
        fi
        bench_ms "$start" "$end" >>"$work/$1-total.txt"
        request=$(e2e_owner_time styled request)
        if [ -n "$request" ]; then
            bench_ms "$start" "$request" >>"$work/$1-wait.txt"
            bench_ms "$request" "$end" >>"$work/$1-conversion.txt"
        fi
    done
}

e2e_start
e2e_wait_visible || fail "the program showed no window"
e2e_unfocus # the panel shown at the start fades out, as in daily use
e2e_owner_start styled --text-file "$work/text.txt" --html-file "$work/text.html"
bench_require "set-up"
measure program
e2e_stop || echo "the program did not end cleanly" >&2

"$probe" react ctrl+shift &
reactor=$!
sleep 0.5
measure floor
kill "$reactor"
wait "$reactor" 2>/dev/null

row() { # label name
    local n min p50 p95 max mean
    read -r n min p50 p95 max mean < <(bench_stats <"$work/$2-total.txt")
    local wp50 wp95 cp50 cp95
    read -r _ _ wp50 wp95 _ _ < <(bench_stats <"$work/$2-wait.txt")
    read -r _ _ cp50 cp95 _ _ < <(bench_stats <"$work/$2-conversion.txt")
    printf '%-34s | %3s | %5s / %5s / %5s | %5s / %5s | %5s / %5s\n' \
        "$1" "$n" "$p50" "$p95" "$max" "$wp50" "$wp95" "$cp50" "$cp95"
}
echo "Trigger latency, release of a Ctrl+Shift tap to the clipboard replaced (1 KB styled text), ms:"
echo "                                   | n   | total p50 / p95 / max | keys p50 / p95 | rest p50 / p95"
echo "-----------------------------------|-----|-----------------------|----------------|---------------"
row "this program" program
row "floor: bare Xlib client" floor
echo "(goal for the program: p50 <= 8 ms, p95 <= 15 ms; \"keys\": release to the first request to"
echo " the owner, \"rest\": from there to the new owner)"
