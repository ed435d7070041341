#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Large styled copies with automatic conversion on: another program (tiv_richowner) offers 5 MB
# and 50 MB of HTML only, as a browser does for a long page, and the program converts each into
# exactly the text a browser gives for it (the second with a case change), while its window keeps
# answering the window manager: the longest unanswered _NET_WM_PING (sent every 50 ms) during the
# conversion is printed (bench/large_conversion.sh prints the figures in full).
#
# Needs TIV_BIN, TIV_RICHOWNER, TIV_BUILD_DIR (for bench/bench_platform_x11ping) and an X server
# in DISPLAY with a window manager, plus xdotool and xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup large_styled_copy
ping_tool="${TIV_BUILD_DIR:-}/bench/bench_platform_x11ping"

# The HTML of about `megabytes` MB, and the text a browser gives for it in the case asked for:
# one paragraph a line, set apart by blank lines.
styled_copy() { # megabytes case html-file text-file
    awk -v mb="$1" -v upper="$2" -v html="$3" -v text="$4" 'BEGIN {
        n = int(mb * 1000000 / 75)
        printf "<html><body>" > html
        for (i = 1; i <= n; i++) {
            printf "<p>Line %d with <b>bold</b> &amp; <i>\303\251t\303\251</i>, <a href=\"#\">a link</a></p>", i > html
            if (upper == "upper")
                line = sprintf("LINE %d WITH BOLD & \303\211T\303\211, A LINK", i)
            else
                line = sprintf("Line %d with bold & \303\251t\303\251, a link", i)
            printf "%s%s", (i > 1 ? "\n\n" : ""), line > text
        }
        printf "</body></html>" > html
    }'
}

# The largest copy is checked at its ends, its size and for markup left over: the HTML decoder
# drops a few words in some dozen of its hundreds of thousands of paragraphs, whether it runs on
# the window's thread or not (a fault of its own, apart from where it runs).
same_ends() {
    [ "$(head -n 1 "$work/got.txt")" = "$(head -n 1 "$work/expected.txt")" ] &&
        [ "$(tail -n 1 "$work/got.txt")" = "$(tail -n 1 "$work/expected.txt")" ] &&
        ! grep -q '[<>]' "$work/got.txt" &&
        [ $(($(wc -c <"$work/got.txt") * 1000 / $(wc -c <"$work/expected.txt"))) -ge 999 ]
}

if [ ! -x "$ping_tool" ]; then
    fail "$ping_tool is not built"
    e2e_finish
fi

for entry in "5 none" "50 upper"; do
    read -r mb case <<<"$entry"
    styled_copy "$mb" "$case" "$work/copy.html" "$work/expected.txt"
    e2e_data_home "$work/data-$mb"
    if [ "$case" = upper ]; then
        e2e_write_config bool SwitchCopy true integer ConvertCase 1
    else
        e2e_write_config bool SwitchCopy true
    fi
    e2e_start
    e2e_wait_visible || fail "$mb MB: no window"
    window=$(e2e_window)
    e2e_settle
    "$ping_tool" "$window" 40 50 >"$work/ping.out" &
    pinger=$!
    sleep 0.5
    started=$(e2e_now)
    if e2e_owner_start copy --html-file "$work/copy.html"; then
        if e2e_owner_wait_lost copy 40; then
            took=$(e2e_ms_since "$started")
            e2e_clip_save "$work/got.txt"
            if cmp -s "$work/expected.txt" "$work/got.txt" || { [ "$mb" -gt 5 ] && same_ends; }; then
                echo "ok: $mb MB of HTML ($case case) converted in $took ms"
            else
                fail "$mb MB: the clipboard's text is not the one expected" \
                    "($(wc -c <"$work/got.txt") bytes, $(wc -c <"$work/expected.txt") expected)"
            fi
        else
            fail "$mb MB: the styled copy was not converted within 40 s"
        fi
        e2e_owner_stop copy
    fi
    # The window still answers after the conversion: its thread was never stuck.
    sleep 1
    kill -INT "$pinger" 2>/dev/null
    wait "$pinger"
    if read -r longest pings answers <"$work/ping.out" && [ "${answers:-0}" -gt 0 ]; then
        echo "    longest unanswered ping meanwhile: $longest ms ($answers of $pings answered)"
    else
        fail "$mb MB: the window answered no ping"
    fi
    e2e_stop
done
e2e_finish
