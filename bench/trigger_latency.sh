#!/usr/bin/env bash
# Trigger latency: from a synthetic Ctrl+Shift press (XTEST, as xdotool sends it) to the moment
# the program has replaced another program's styled 1 KB text on the clipboard (XFixes reports
# the new owner). The presses fall at random points of the program's 75 ms poll: each waits a
# random 0-75 ms first. Prints p50, p95 and max over PRESSES presses (default 30), and the two
# parts of it: the wait for the poll that sees the keys (until the program first asks the owner
# for the clipboard) and the conversion after it.
#
#   bash bench/trigger_latency.sh            (TIV_BUILD_DIR: the build, default build/)
source "$(dirname "$0")/x11_common.sh"
presses=${PRESSES:-30}

bench_text 1024 "$work/text.txt"
bench_html "$work/text.txt" "$work/text.html"

e2e_start
e2e_wait_visible || fail "the program showed no window"
e2e_unfocus # the panel shown at the start fades out, as in daily use
e2e_owner_start styled --text-file "$work/text.txt" --html-file "$work/text.html"
bench_require "set-up"

: >"$work/latency.txt"
for i in $(seq "$presses"); do
    # A press within about a second of the previous one would be a second press.
    e2e_settle
    [ "$i" -gt 1 ] && e2e_owner_take styled
    bench_require "the owner did not take the clipboard again"
    read -r start end < <("$probe" press ctrl+shift 75)
    e2e_last_press=$(e2e_now)
    if [ -z "${end:-}" ]; then
        echo "press $i: the clipboard was not replaced" >&2
        continue
    fi
    bench_ms "$start" "$end" >>"$work/latency.txt"
    request=$(e2e_owner_time styled request)
    bench_ms "$start" "$request" >>"$work/wait.txt"
    bench_ms "$request" "$end" >>"$work/conversion.txt"
done

read -r n min p50 p95 max mean < <(bench_stats <"$work/latency.txt")
read -r _ wmin wp50 wp95 wmax wmean < <(bench_stats <"$work/wait.txt")
read -r _ cmin cp50 cp95 cmax cmean < <(bench_stats <"$work/conversion.txt")
echo "Trigger latency, Ctrl+Shift to the clipboard replaced (1 KB styled text, $n presses), ms:"
echo "       |    total | poll wait | conversion"
printf '%-6s | %8s | %9s | %10s   %s\n' p50 "$p50" "$wp50" "$cp50" "(goal: total <= 42 ms)" \
    p95 "$p95" "$wp95" "$cp95" "(goal: total <= 80 ms)" max "$max" "$wmax" "$cmax" "" \
    min "$min" "$wmin" "$cmin" "" mean "$mean" "$wmean" "$cmean" "" | sed 's/ *$//'
