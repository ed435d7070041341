#!/usr/bin/env bash
# Idle cost with automatic conversion on: CPU time (user + system, from /proc/PID/stat) over
# SECONDS_IDLE seconds (default 60) as a share of one core, and resident memory (VmRSS, and the
# peak VmHWM), while another program owns 10 MB of styled text, and again while it owns 1 KB.
# The owner takes the clipboard before the program starts, so the program reads it once at its
# first poll (which, at launch, shows the button page: nothing is converted) and then only
# watches for changes. For comparison, the same is measured for a Qt program that does nothing
# but run a 75 ms timer, and for one that also reads the modifier keys through Qt at each tick.
#
#   bash bench/idle_cost.sh                  (TIV_BUILD_DIR: the build, default build/)
source "$(dirname "$0")/x11_common.sh"
idle=${SECONDS_IDLE:-60}
ticks_per_second=$(getconf CLK_TCK)

cpu_ticks() { # pid: utime + stime
    # Fields after the command name, which is in parentheses and may hold spaces.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
status_mb() { # pid field
    awk -v f="$2:" '$1 == f { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}
# CPU share of one core over the idle time, in percent.
idle_cpu() { # pid
    local before after
    before=$(cpu_ticks "$1")
    sleep "$idle"
    after=$(cpu_ticks "$1")
    awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$idle" \
        'BEGIN { printf "%.3f", 100 * t / hz / s }'
}

rows=()
for size in 10485760 1024; do
    case $size in
    1024) label="1 KB" ;;
    *) label="10 MB" ;;
    esac
    bench_text "$size" "$work/text.txt"
    bench_html "$work/text.txt" "$work/text.html"
    e2e_owner_start "idle$size" --text-file "$work/text.txt" --html-file "$work/text.html"
    e2e_data_home "$work/data$size"
    e2e_write_config bool SwitchCopy true
    e2e_start
    e2e_wait_visible || fail "the program showed no window"
    e2e_unfocus # the panel shown at the start fades out, as in daily use
    bench_require "set-up for $label"
    # The first poll reads the clipboard; let the window settle (fade, button page).
    sleep 5
    if [ "$(grep -c '^request ' "$work/owner-idle$size.out")" -lt 1 ]; then
        echo "$label: the program never read the clipboard" >&2
    fi
    cpu=$(idle_cpu "$pid")
    rss=$(status_mb "$pid" VmRSS)
    peak=$(status_mb "$pid" VmHWM)
    rows+=("$(printf '%-6s | %11s %% | %7s MB | %9s MB' "$label" "$cpu" "$rss" "$peak")")
    e2e_stop
    e2e_owner_stop "idle$size"
done

references=()
for what in "" modifiers; do
    QT_QPA_PLATFORM=xcb "$probe" poll $what >/dev/null 2>&1 &
    reference=$!
    sleep 2
    cpu=$(idle_cpu "$reference")
    rss=$(status_mb "$reference" VmRSS)
    kill "$reference"
    wait "$reference" 2>/dev/null
    references+=("$(printf '%-44s | %7s %% | %7s MB' \
        "a 75 ms Qt timer${what:+ reading the modifier keys}" "$cpu" "$rss")")
done

echo "Idle with automatic conversion on, ${idle} s, another program owning the clipboard:"
echo "owned  | CPU of a core | RSS        | peak RSS"
echo "-------|---------------|------------|-------------"
printf '%s\n' "${rows[@]}"
echo "(goals: CPU <= 0.2 %, RSS <= 45 MB with a small clipboard)"
echo
echo "For comparison, on this machine, a Qt program (bench_platform_x11probe poll) with only"
printf '%s\n' "${references[@]}"
