#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Idle cost with automatic conversion on, after the program has converted another program's
# styled copy, so that it owns the clipboard: first 10 MB, then 1 KB. Over SECONDS_IDLE seconds
# (default 60) it prints the CPU share of one core (user + system time from /proc/PID/stat),
# the wake-ups per second (voluntary and involuntary context switches of all the process's
# threads, from /proc/PID/task/*/status; a thread that ends during the measurement counts
# only its switches before the first sample) and the resident memory (VmRSS, and the peak VmHWM).
#
# In the same run, beside the program during the 10 MB measurement, the same figures for:
#  - an empty Qt program that only runs a 75 ms timer (bench_platform_x11probe poll);
#  - a Qt program that follows the clipboard through QClipboard, reading the text of every new
#    copy, as a clipboard history does (tests/tiv_qtpeer --read);
#  - the floor: a process that only sleeps.
# Beside the program during the 1 KB measurement:
#  - the floor of a program of this kind (bench_floor_atrest): a Qt Widgets program that showed a
#    frameless translucent window with a line of text once, hid it, and keeps a tray icon and its
#    X11 connection;
#  - the empty Qt program again.
# Then where the resident memory of the program (owning 1 KB) and of that floor is: the largest
# mappings, private and shared, anonymous and file-backed (bench/rss_breakdown.sh; BREAKDOWN_ROWS,
# default 15).
#
#   bash bench/idle_cost.sh                  (TIV_BUILD_DIR: the build, default build/)
source "$(dirname "$0")/x11_common.sh"
idle=${SECONDS_IDLE:-60}
ticks_per_second=$(getconf CLK_TCK)
qtpeer="$build/tests/tiv_qtpeer"
floor="$build/bench/bench_floor_atrest"
for needed in "$qtpeer" "$floor"; do
    [ -x "$needed" ] || {
        echo "missing $needed: build first" >&2
        exit 1
    }
done

cpu_ticks() { # pid: utime + stime
    # Fields after the command name, which is in parentheses and may hold spaces.
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
switches() { # pid: "TID COUNT" lines, the context switches of each of its threads so far
    local task
    for task in /proc/"$1"/task/*; do
        awk -v t="${task##*/}" '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 }
            END { if (NR) print t, s + 0 }' "$task/status" 2>/dev/null
    done
}
# Context switches between two snapshots: per thread, so that a thread ending in between (an
# idle pool thread) does not take its earlier switches away; a thread that started in between
# counts from zero.
switches_between() { # before-file after-file
    awk 'NR == FNR { before[$1] = $2; next } { s += $2 - ($1 in before ? before[$1] : 0) }
        END { print s + 0 }' "$1" "$2"
}
status_mb() { # pid field
    awk -v f="$2:" '$1 == f { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}

# Measures the given processes over the same idle time; one row each into rows[].
declare -a rows=()
measure() { # label=pid ...
    local entry pid
    declare -A cpu0=()
    for entry in "$@"; do
        pid=${entry##*=}
        cpu0[$pid]=$(cpu_ticks "$pid")
        switches "$pid" >"$work/switches-$pid-before"
    done
    sleep "$idle"
    for entry in "$@"; do
        pid=${entry##*=}
        local cpu wakeups
        cpu=$(awk -v t=$(($(cpu_ticks "$pid") - cpu0[$pid])) -v hz="$ticks_per_second" \
            -v s="$idle" 'BEGIN { printf "%.3f", 100 * t / hz / s }')
        switches "$pid" >"$work/switches-$pid-after"
        wakeups=$(awk -v n="$(switches_between "$work/switches-$pid-before" \
            "$work/switches-$pid-after")" -v s="$idle" 'BEGIN { printf "%.2f", n / s }')
        rows+=("$(printf '%-44s | %11s %% | %10s | %7s MB | %7s MB' "${entry%=*}" "$cpu" \
            "$wakeups" "$(status_mb "$pid" VmRSS)" "$(status_mb "$pid" VmHWM)")")
    done
}

# The references run from the start, so that they have settled by the first measurement.
QT_QPA_PLATFORM=xcb "$probe" poll >/dev/null 2>&1 &
timer_ref=$!
QT_QPA_PLATFORM=xcb "$qtpeer" --read </dev/null >/dev/null 2>&1 &
peer_ref=$!
sleep "$((idle + 3600))" &
floor_ref=$!
QT_QPA_PLATFORM=xcb "$floor" >"$work/floor.log" 2>&1 </dev/null &
panel_ref=$!

for size in 10485760 1024; do
    case $size in
    1024) label="1 KB" ;;
    *) label="10 MB" ;;
    esac
    bench_text "$size" "$work/text.txt"
    bench_html "$work/text.txt" "$work/text.html"
    e2e_data_home "$work/data$size"
    e2e_write_config bool SwitchCopy true
    e2e_start
    e2e_wait_visible || fail "the program showed no window"
    e2e_unfocus # the panel shown at the start fades out, as in daily use
    bench_require "set-up for $label"
    # A copy within about a second of the start would count as a second press.
    sleep 2
    e2e_owner_start "idle$size" --text-file "$work/text.txt" --html-file "$work/text.html"
    e2e_owner_wait_lost "idle$size" 10 || fail "the program did not convert the $label copy"
    bench_require "conversion of $label"
    # The window shows the text, then fades out; the watcher comes to rest after that.
    e2e_wait_hidden 30 || echo "$label: the window did not fade out" >&2
    sleep 2
    if [ "$size" = 1024 ]; then
        grep -q hidden "$work/floor.log" || echo "the floor program did not hide its window" >&2
        measure "this program, owning its 1 KB conversion=$pid" \
            "floor: a tray program that showed a panel=$panel_ref" \
            "empty Qt program with a 75 ms timer=$timer_ref"
        breakdown_program=$(bash "$bench_root/bench/rss_breakdown.sh" "$pid" "${BREAKDOWN_ROWS:-15}")
        breakdown_floor=$(bash "$bench_root/bench/rss_breakdown.sh" "$panel_ref" \
            "${BREAKDOWN_ROWS:-15}")
    else
        measure "this program, owning its 10 MB conversion=$pid" \
            "empty Qt program with a 75 ms timer=$timer_ref" \
            "Qt program following the clipboard=$peer_ref" "floor: a sleeping process=$floor_ref"
    fi
    e2e_stop
    e2e_owner_stop "idle$size"
done
kill "$timer_ref" "$peer_ref" "$floor_ref" "$panel_ref" 2>/dev/null
wait "$timer_ref" "$peer_ref" "$floor_ref" "$panel_ref" 2>/dev/null

echo "Idle, ${idle} s, automatic conversion on, the program owning the text it converted:"
echo "process                                      | CPU of a core | wake-ups/s | RSS        | peak RSS"
echo "---------------------------------------------|---------------|------------|------------|-----------"
printf '%s\n' "${rows[@]}"
echo "(goals for the program: CPU <= 0.02 %, wake-ups <= 1/s, RSS <= 30 MB with 1 KB and <= 55 MB"
echo " with 10 MB)"
echo
echo "Resident memory of this program owning 1 KB, by mapping (KB):"
echo "$breakdown_program"
echo
echo "Resident memory of the floor, a tray program that showed a panel, by mapping (KB):"
echo "$breakdown_floor"
