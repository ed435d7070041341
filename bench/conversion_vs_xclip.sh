#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converting 1 KB, 1 MB and 10 MB of styled text that another program owns, side by side with
# the shell's way of making it plain:
#     xclip -selection clipboard -o | xclip -selection clipboard -i
# and with the floor of any X11 program: a bare Xlib client (bench_platform_x11probe fetch) that
# reads the same text from the same owner and takes the clipboard; and the floor of a program
# that, like this one, keeps the original for undoing: the same client reading the HTML too
# (fetch text/html). All are timed until the new owner holds the data (XFixes reports the new
# owner):
#  - the program's conversion and the floor from the owner's first request;
#  - the program as a user waits for it: from the release of a Ctrl+Shift tap (held 100 ms);
#  - the pipeline from its start, its processes' start-up included.
# Then the remote action a desktop shortcut runs, `tiv-purlex --convert` beside the running
# program, from its start, pair by pair with the pipeline on 1 KB (REMOTE_RUNS, default 21).
# Prints the median of REPEAT runs each (default 7) and the ratios.
#
#   bash bench/conversion_vs_xclip.sh        (TIV_BUILD_DIR: the build, default build/)
source "$(dirname "$0")/x11_common.sh"
repeat=${REPEAT:-7}
remote_runs=${REMOTE_RUNS:-21}
pipeline='xclip -selection clipboard -o | xclip -selection clipboard -i >/dev/null 2>&1'

e2e_start
e2e_wait_visible || fail "the program showed no window"
e2e_unfocus # the panel shown at the start fades out, as in daily use
bench_require "set-up"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

rows=()
for size in 1024 1048576 10485760; do
    case $size in
    1024) label="1 KB" ;;
    1048576) label="1 MB" ;;
    *) label="10 MB" ;;
    esac
    bench_text "$size" "$work/text.txt"
    bench_html "$work/text.txt" "$work/text.html"
    name="owner$size"
    e2e_owner_start "$name" --text-file "$work/text.txt" --html-file "$work/text.html"
    bench_require "the owner of $label did not take the clipboard"
    for column in program tap floor floorhtml pipeline; do : >"$work/$column.txt"; done
    for run in $(seq "$repeat"); do
        # The program: a tap, then its conversion.
        e2e_settle
        [ "$run" -gt 1 ] && e2e_owner_take "$name"
        read -r start end < <("$probe" tap ctrl+shift 100 75)
        e2e_last_press=$(e2e_now)
        request=$(e2e_owner_time "$name" request)
        if [ -n "${end:-}" ] && [ "$start" != timeout ] && [ -n "$request" ]; then
            bench_ms "$request" "$end" >>"$work/program.txt"
            bench_ms "$start" "$end" >>"$work/tap.txt"
        else
            echo "$label run $run: the program did not replace the clipboard" >&2
        fi
        # The floor, from the same owner.
        e2e_owner_take "$name"
        read -r start end bytes < <("$probe" fetch)
        request=$(e2e_owner_time "$name" request)
        if [ -n "${end:-}" ] && [ "$start" != timeout ] && [ -n "$request" ]; then
            bench_ms "$request" "$end" >>"$work/floor.txt"
            [ "$bytes" = "$(wc -c <"$work/text.txt")" ] ||
                echo "$label run $run: the floor read $bytes bytes" >&2
        fi
        # The floor of a program that keeps the original: the text, then the HTML.
        e2e_owner_take "$name"
        read -r start end bytes < <("$probe" fetch text/html)
        request=$(e2e_owner_time "$name" request)
        if [ -n "${end:-}" ] && [ "$start" != timeout ] && [ -n "$request" ]; then
            bench_ms "$request" "$end" >>"$work/floorhtml.txt"
        fi
        # The pipeline, from the same owner.
        e2e_owner_take "$name"
        read -r start end < <("$probe" run "$pipeline")
        if [ -n "${end:-}" ] && [ "$start" != timeout ]; then
            bench_ms "$start" "$end" >>"$work/pipeline.txt"
        else
            echo "$label run $run: the pipeline did not replace the clipboard" >&2
        fi
        e2e_owner_take "$name"
        bench_require "the owner of $label did not take the clipboard again"
    done
    # The program's copy must be whole: compare it once with what the owner offered.
    e2e_settle
    "$probe" tap ctrl+shift 100 0 >/dev/null
    e2e_last_press=$(e2e_now)
    e2e_clip_save "$work/converted.txt"
    cmp -s "$work/text.txt" "$work/converted.txt" ||
        echo "$label: the program's clipboard differs from the original text" >&2
    e2e_owner_stop "$name"

    program=$(bench_median <"$work/program.txt")
    tapped=$(bench_median <"$work/tap.txt")
    floor=$(bench_median <"$work/floor.txt")
    floorhtml=$(bench_median <"$work/floorhtml.txt")
    piped=$(bench_median <"$work/pipeline.txt")
    rows+=("$(printf '%-6s | %12s | %10s | %12s | %11s | %14s | %16s | %13s | %13s' "$label" \
        "$program" "$floor" "$floorhtml" "$tapped" "$piped" "$(ratio "$program" "$piped")" \
        "$(ratio "$program" "$floor")" "$(ratio "$program" "$floorhtml")")")
done

# The remote action, pair by pair with the pipeline, on 1 KB.
bench_text 1024 "$work/text.txt"
bench_html "$work/text.txt" "$work/text.html"
e2e_owner_start remote --text-file "$work/text.txt" --html-file "$work/text.html"
bench_require "the owner of the remote action's text did not take the clipboard"
: >"$work/remote.txt"
: >"$work/remote-pipeline.txt"
: >"$work/remote-ratio.txt"
for run in $(seq "$remote_runs"); do
    e2e_settle
    e2e_owner_take remote
    read -r start end < <("$probe" run "$TIV_BIN --convert")
    e2e_last_press=$(e2e_now)
    [ -n "${end:-}" ] && [ "$start" != timeout ] || {
        echo "remote run $run: the clipboard was not replaced" >&2
        continue
    }
    mine=$(bench_ms "$start" "$end")
    e2e_owner_take remote
    read -r start end < <("$probe" run "$pipeline")
    [ -n "${end:-}" ] && [ "$start" != timeout ] || continue
    theirs=$(bench_ms "$start" "$end")
    echo "$mine" >>"$work/remote.txt"
    echo "$theirs" >>"$work/remote-pipeline.txt"
    ratio "$mine" "$theirs" >>"$work/remote-ratio.txt"
    echo >>"$work/remote-ratio.txt"
done
e2e_owner_stop remote
read -r _ _ remote50 remote95 _ _ < <(bench_stats <"$work/remote.txt")
read -r _ _ piped50 piped95 _ _ < <(bench_stats <"$work/remote-pipeline.txt")
read -r n _ _ _ _ _ < <(bench_stats <"$work/remote.txt")
pair_ratio=$(sed '/^$/d' "$work/remote-ratio.txt" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", v[int(0.5 * NR + 0.999999)] }')

echo "Conversion of another program's styled text, median of $repeat runs (ms):"
echo "size   | program conv | bare floor | floor + HTML | tap to done | xclip pipeline | program/pipeline | program/floor | prog/fl+HTML"
echo "-------|--------------|------------|--------------|-------------|----------------|------------------|---------------|--------------"
printf '%s\n' "${rows[@]}"
echo "(program conv and the floors: from the owner's first request; floor + HTML: the bare client"
echo " reading the HTML too, as the program does to keep the original for undoing; tap to done: from"
echo " the release of the keys; pipeline: from its start)"
echo
echo "Remote action, 1 KB, $n pairs (ms): tiv-purlex --convert to the clipboard replaced," \
    "p50 / p95 $remote50 / $remote95;" \
    "the pipeline in the same run $piped50 / $piped95; median of the pairs' ratios $pair_ratio"
echo "(goals: program/pipeline <= 0.30 at 1 MB, <= 0.40 at 10 MB; program/floor <= 1.5;" \
    "remote action <= 1.00x the pipeline)"
