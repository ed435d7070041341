#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window against clipboard owners that misbehave (tiv_hostileowner), each once with automatic
# conversion on and once with a press of Ctrl+Shift:
#  - the window answers the window manager's _NET_WM_PING (sent every 50 ms) all along: no answer
#    waits anywhere near the owner's one-second answer deadline, which a press used to sit out on
#    the window's thread (the bound below catches that, not the machine's speed);
#  - a press on an owner that never sends its text, or that sends it without end (given up at
#    the read's overall deadline, also once past the cap), ends with the panel saying that the
#    owner did not answer; a press on an owner that announces more than the reader takes ends
#    with the panel saying that the copy is too large; every press ends with the panel shown;
#  - afterwards a new copy is converted by the next press.
#
# Needs TIV_BIN, TIV_BUILD_DIR (tests/tiv_hostileowner, tests/tiv_x11ping) and an X server in
# DISPLAY with a window manager, plus xdotool and xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup hostile-freeze

hostile="${TIV_BUILD_DIR:-}/tests/tiv_hostileowner"
ping_tool="${TIV_BUILD_DIR:-}/tests/tiv_x11ping"
for needed in "$hostile" "$ping_tool"; do
    [ -x "$needed" ] || { echo "FAIL: $needed is not built"; exit 1; }
done
# An answer to a ping may wait for the machine (other programs, a loaded test run), never for
# the clipboard's owner, whose reads last a second or more here.
FreezeMs=400
export QT_LOGGING_RULES="tiv.clipboard.info=true"

# owner label | the hostile owner's arguments | trigger | seconds watched | how a press ends
rows=(
    "never answers|silent|automatic|3|"
    "never answers|silent|press|4|no answer"
    "lists text, never sends it|targets-only|automatic|3|"
    "lists text, never sends it|targets-only|press|4|no answer"
    "endless INCR, 64 KiB pieces|endless-incr 65536|automatic|3|"
    "endless INCR, 64 KiB pieces|endless-incr 65536|press|13|no answer"
    "property that keeps growing|growing 1048576 67108864 0|automatic|3|"
    "property that keeps growing|growing 1048576 67108864 0|press|13|shown"
    "INCR announcing 4 GB|incr-claim-4gb|automatic|3|"
    "INCR announcing 4 GB|incr-claim-4gb|press|4|too large"
)

panel_shown() { e2e_window >/dev/null; }

i=0
for row in "${rows[@]}"; do
    IFS='|' read -r label mode trigger seconds ending <<<"$row"
    i=$((i + 1))
    e2e_data_home "$work/data$i"
    # Upper case, so that a conversion shows on the clipboard.
    if [ "$trigger" = automatic ]; then
        e2e_write_config bool SwitchCopy true integer ConvertCase 1
    else
        e2e_write_config integer ConvertCase 1
    fi
    e2e_start
    if ! e2e_wait_visible; then
        fail "$label, $trigger: no window"
        continue
    fi
    window=$(e2e_window)
    e2e_unfocus
    e2e_wait_hidden 6 || fail "$label, $trigger: the window did not fade out"

    # shellcheck disable=SC2086 # the mode's words are the owner's arguments
    "$hostile" $mode >"$work/owner.out" &
    owner=$!
    e2e_wait_for 5 "$label: the owner" grep -qx "owner ready" "$work/owner.out"
    "$ping_tool" "$window" "$seconds" 50 >"$work/ping.out" &
    pinger=$!
    sleep 0.3
    if [ "$trigger" = press ]; then
        e2e_settle
        pressed=$(e2e_now)
        e2e_press ctrl+shift 0.15
        if [ "$ending" = "no answer" ]; then
            if e2e_wait_for "$seconds" "$label, press: the notice that the owner did not answer" \
                e2e_log_has "Nothing converted: the clipboard's owner did not answer"; then
                echo "ok: $label, press: the panel says the owner did not answer" \
                    "($(e2e_ms_since "$pressed") ms after the press)"
            fi
        fi
        if [ "$ending" = "too large" ]; then
            if e2e_wait_for "$seconds" "$label, press: the notice that the copy is too large" \
                e2e_log_has "Nothing converted: the copied text is larger than"; then
                echo "ok: $label, press: the panel says the copy is too large" \
                    "($(e2e_ms_since "$pressed") ms after the press)"
            fi
        fi
        e2e_wait_for "$seconds" "$label, press: the panel" panel_shown
    fi
    wait "$pinger"
    read -r longest pings answers <"$work/ping.out"
    if [ -z "${longest:-}" ] || [ "${answers:-0}" -eq 0 ]; then
        fail "$label, $trigger: the window answered no ping"
    elif [ "${longest%.*}" -le "$FreezeMs" ]; then
        echo "ok: $label, $trigger: longest unanswered ping ${longest} ms ($answers of $pings)"
    else
        fail "$label, $trigger: the window left a ping unanswered for ${longest} ms"
    fi
    kill "$owner" 2>/dev/null
    wait "$owner" 2>/dev/null

    # The owner is gone; a new copy is converted by the next press.
    if [ "$trigger" = press ]; then
        printf 'fresh copy' | xclip -selection clipboard -i
        e2e_settle
        e2e_press ctrl+shift 0.15
        e2e_wait_for 5 "$label: the copy after the hostile owner converted" \
            e2e_clip_text_is "FRESH COPY"
    fi
    e2e_stop
done
e2e_finish
