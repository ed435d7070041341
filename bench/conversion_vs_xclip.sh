#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converting 1 KB, 1 MB and 10 MB of styled text that another program owns, side by side with
# the shell's way of making it plain:
#     xclip -selection clipboard -o | xclip -selection clipboard -i
# Both are timed until the new owner holds the data (XFixes reports the new owner):
#  - the program from its first request to the owner (after the Ctrl+Shift press; the wait for
#    its next 75 ms poll is not part of the conversion, and is shown separately);
#  - the pipeline from its start.
# Prints the median of REPEAT runs each (default 7) and the ratio program / pipeline.
#
#   bash bench/conversion_vs_xclip.sh        (TIV_BUILD_DIR: the build, default build/)
source "$(dirname "$0")/x11_common.sh"
repeat=${REPEAT:-7}
pipeline='xclip -selection clipboard -o | xclip -selection clipboard -i >/dev/null 2>&1'

e2e_start
e2e_wait_visible || fail "the program showed no window"
e2e_unfocus # the panel shown at the start fades out, as in daily use
bench_require "set-up"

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
    : >"$work/program.txt"
    : >"$work/press.txt"
    : >"$work/pipeline.txt"
    for run in $(seq "$repeat"); do
        # The program: a single press, then its conversion.
        e2e_settle
        [ "$run" -gt 1 ] && e2e_owner_take "$name"
        read -r start end < <("$probe" press ctrl+shift 75)
        e2e_last_press=$(e2e_now)
        request=$(e2e_owner_time "$name" request)
        if [ -n "${end:-}" ] && [ -n "$request" ]; then
            bench_ms "$request" "$end" >>"$work/program.txt"
            bench_ms "$start" "$end" >>"$work/press.txt"
        else
            echo "$label run $run: the program did not replace the clipboard" >&2
        fi
        # The pipeline, from the same owner.
        e2e_owner_take "$name"
        read -r start end < <("$probe" run "$pipeline")
        if [ -n "${end:-}" ]; then
            bench_ms "$start" "$end" >>"$work/pipeline.txt"
        else
            echo "$label run $run: the pipeline did not replace the clipboard" >&2
        fi
        bench_require "the owner of $label did not take the clipboard again"
    done
    # The program's copy must be whole: compare it once with what the owner offered.
    e2e_owner_take "$name"
    "$probe" press ctrl+shift 0 >/dev/null
    e2e_last_press=$(e2e_now)
    e2e_clip_save "$work/converted.txt"
    cmp -s "$work/text.txt" "$work/converted.txt" ||
        echo "$label: the program's clipboard differs from the original text" >&2
    e2e_owner_stop "$name"

    program=$(bench_median <"$work/program.txt")
    press=$(bench_median <"$work/press.txt")
    piped=$(bench_median <"$work/pipeline.txt")
    ratio=$(awk -v a="$program" -v b="$piped" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    rows+=("$(printf '%-6s | %12s | %14s | %14s | %5s' "$label" "$program" "$press" "$piped" "$ratio")")
done

echo "Conversion of another program's styled text, median of $repeat runs (ms):"
echo "size   | program conv | press to done  | xclip pipeline | ratio"
echo "-------|--------------|----------------|----------------|------"
printf '%s\n' "${rows[@]}"
echo "(goals: ratio <= 0.30 at 1 KB, <= 1.00 at 10 MB)"
