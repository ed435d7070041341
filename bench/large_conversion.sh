#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Large copies with automatic conversion on, and what the window's thread and the memory show
# meanwhile and afterwards.
#
#   bash bench/large_conversion.sh              5 MB and 50 MB copies, styled (HTML only) and
#                                               plain, each converted once: the longest time the
#                                               window left _NET_WM_PING (every 50 ms) unanswered,
#                                               the time to convert, the memory at rest after.
#   bash bench/large_conversion.sh soak [MINUTES] [MB] [EVERY_S]
#                                               a styled copy of MB (default 5) every EVERY_S
#                                               seconds (default 1) for MINUTES (default 1; 10 for
#                                               the long run): copies converted, the longest
#                                               freeze and how many pings waited over 200 ms, the
#                                               program's CPU share, the memory at rest after.
#
# Memory at rest: the resident size 2 s after the program gave back freed memory (it does so
# once it has been at rest for 10 s). DISPLAY and TIV_BUILD_DIR as for bench/x11_common.sh.
source "$(dirname "$0")/x11_common.sh"
ping_tool="$build/bench/bench_platform_x11ping"
[ -x "$ping_tool" ] || { echo "missing $ping_tool: build first" >&2; exit 1; }
# The program's wait at rest before it gives freed memory back, plus a margin.
rest_s=12

rss_mb() { awk '/^VmRSS/ { printf "%.1f\n", $2 / 1024 }' "/proc/$pid/status"; }
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }

# Styled text of about `megabytes` MB as HTML, and a second one different from it.
styled() { # megabytes file [variant]
    awk -v mb="$1" -v out="$2" -v variant="${3:-a}" 'BEGIN {
        n = int(mb * 1000000 / 80)
        printf "<html><body>" > out
        for (i = 1; i <= n; i++)
            printf "<p>Line %d%s with <b>bold</b> &amp; <i>\303\251t\303\251</i>, <a href=\"#\">a link</a></p>", i, variant > out
        printf "</body></html>" > out
    }'
}

start_program() { # data-dir
    e2e_data_home "$1"
    e2e_write_config bool SwitchCopy true
    e2e_start
    e2e_wait_visible || fail "the program showed no window"
    bench_require "start"
    window=$(e2e_window)
    e2e_settle
}

stop_program() {
    e2e_stop
    pid=""
}

once() {
    echo "Automatic conversion, one copy each; _NET_WM_PING every 50 ms:"
    printf '%-16s | %12s | %10s | %12s | %14s\n' "copy" "longest wait" "converted" "RSS before" \
        "RSS at rest"
    local mb kind i=0
    for mb in 5 50; do
        for kind in styled plain; do
            i=$((i + 1))
            if [ "$kind" = styled ]; then
                styled "$mb" "$work/copy.html"
                args=(--html-file "$work/copy.html")
            else
                bench_text $((mb * 1000000)) "$work/copy.txt"
                args=(--text-file "$work/copy.txt")
            fi
            start_program "$work/data$i"
            before=$(rss_mb)
            "$ping_tool" "$window" 60 50 >"$work/ping.out" &
            pinger=$!
            sleep 0.5
            started=$(e2e_now)
            converted="no"
            if e2e_owner_start copy "${args[@]}"; then
                e2e_owner_wait_lost copy 40 && converted="$(e2e_ms_since "$started") ms"
            fi
            sleep 1
            kill -INT "$pinger"
            wait "$pinger"
            read -r longest _ <"$work/ping.out"
            e2e_owner_stop copy
            sleep "$rest_s"
            printf '%-16s | %9s ms | %10s | %9s MB | %11s MB\n' "$mb MB $kind" "$longest" \
                "$converted" "$before" "$(rss_mb)"
            stop_program
        done
    done
}

soak() {
    local minutes=${1:-1} mb=${2:-5} every=${3:-1}
    styled "$mb" "$work/a.html" a
    styled "$mb" "$work/b.html" b
    start_program "$work/soak"
    local idle
    idle=$(rss_mb)
    e2e_owner_start a --html-file "$work/a.html" || exit 1
    e2e_owner_wait_lost a 40 || fail "the first copy was not converted"
    e2e_owner_start b --html-file "$work/b.html" || exit 1
    e2e_owner_wait_lost b 40 || fail "the second copy was not converted"
    bench_require "the first copies"
    local seconds total copies=0 converted=0 owner longest=0 pings=0 answers=0 slow=0
    local before after started ended slice sent got
    total=$(awk -v m="$minutes" 'BEGIN { printf "%d\n", m * 60 }')
    before=$(cpu_ticks)
    started=$EPOCHREALTIME
    seconds=0
    # Each copy, then the window probed until the next one: the probe prints one figure per run.
    while [ "$seconds" -lt "$total" ]; do
        owner=$([ $((copies % 2)) = 0 ] && echo a || echo b)
        e2e_owner_take "$owner" || break
        copies=$((copies + 1))
        "$ping_tool" "$window" "$every" 50 >"$work/slice.out"
        read -r slice sent got <"$work/slice.out"
        pings=$((pings + sent))
        answers=$((answers + got))
        awk -v l="$slice" 'BEGIN { exit !(l > 200) }' && slow=$((slow + 1))
        longest=$(awk -v a="$longest" -v b="$slice" 'BEGIN { print (b > a ? b : a) }')
        e2e_owner_lost "$owner" && converted=$((converted + 1))
        seconds=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d\n", b - a }')
    done
    ended=$EPOCHREALTIME
    after=$(cpu_ticks)
    e2e_owner_stop a
    e2e_owner_stop b
    sleep "$rest_s"
    echo "Soak: a $mb MB styled copy every $every s for $minutes min, automatic conversion on"
    echo "  copies converted:              $converted of $copies"
    echo "  longest unanswered ping:       $longest ms ($answers of $pings answered)"
    echo "  copies whose probe waited over 200 ms: $slow"
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v a="$started" -v b="$ended" \
        'BEGIN { printf "  CPU:                           %.1f s in %.0f s (%.1f %% of a core)\n", t / hz, b - a, 100 * t / hz / (b - a) }'
    echo "  resident at rest:              $(rss_mb) MB (idle before: $idle MB)"
    stop_program
}

case "${1:-once}" in
soak) soak "${@:2}" ;;
*) once ;;
esac
e2e_finish
