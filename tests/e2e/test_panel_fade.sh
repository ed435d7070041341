#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The panel's fades as the X server (and so a compositor) sees them: every step of a fade-in and
# of a fade-out reaches the server as it is taken, each at its own time, in order. Watched with
# tiv_xprobe, which logs each _NET_WM_WINDOW_OPACITY request with the server's time as it arrives.
# Each kind of fade: the start-up panel left by a click elsewhere, a conversion's fade-in and its
# fade-out after the display time, a later start bringing the panel back, Escape.
#
# Needs TIV_BIN, TIV_XPROBE and an X server in DISPLAY with a window manager (openbox); exits 77
# (skipped) without a display, without the probe or without the server's RECORD extension.
source "$(dirname "$0")/lib.sh"
e2e_setup panel_fade
if [ -z "${TIV_XPROBE:-}" ] || [ ! -x "$TIV_XPROBE" ]; then
    echo "SKIP: TIV_XPROBE is not built (libxcb-record0-dev)"
    exit 77
fi
probe=""
trap 'e2e_cleanup; [ -n "$probe" ] && kill "$probe" 2>/dev/null' EXIT

# A fade-in from nothing takes 5 steps of 0.2 (4 values between 0 and 1, then 1); a fade-out
# from 1 takes 10 steps of 0.1 (9 between, then 0).
declare -A fewest=([in]=4 [out]=9)

e2e_write_config integer ShowTime 4 # a display time of one second
e2e_start
e2e_wait_visible 20 || {
    fail "no window"
    sed 's/^/    /' "$work/program.log"
    e2e_finish
}
win=$(e2e_window)
"$TIV_XPROBE" opacity "$win" >"$work/opacity.log" 2>"$work/probe.err" &
probe=$!
if ! e2e_poll 5 grep -q ready "$work/opacity.log"; then
    grep -q RECORD "$work/probe.err" && {
        echo "SKIP: the X server has no RECORD extension"
        exit 77
    }
    fail "the opacity probe did not start: $(cat "$work/probe.err")"
    e2e_finish
fi

lines() { wc -l <"$work/opacity.log"; }

# The opacity requests after line FROM; checks one fade in that direction among them: at least
# its number of values strictly between 0 and 1, going one way, each at a server time of its own,
# ending at the fade's end value.
check_fade() { # label in|out from
    local label=$1 direction=$2 from=$3 verdict
    verdict=$(tail -n +"$((from + 1))" "$work/opacity.log" | awk -v dir="$direction" -v want="${fewest[$direction]}" '
        $1 == "ready" { next }
        { t = $1; v = $2 + 0 }
        v > 0.001 && v < 0.999 {
            if (n > 0 && t == last_t) same++
            if (n > 0 && ((dir == "in" && v <= last_v) || (dir == "out" && v >= last_v))) wrong++
            n++; last_t = t; last_v = v; seen = seen " " $2
            next
        }
        n > 0 { end = v; ended = 1; exit }
        END {
            if (n < want) { printf "%d values between 0 and 1 (%s), not %d", n, seen, want; exit }
            if (same) { printf "%d steps reached the server in the same millisecond as the one before (%s)", same, seen; exit }
            if (wrong) { printf "the values go the wrong way (%s)", seen; exit }
            if (!ended || (dir == "in" && end < 0.999) || (dir == "out" && end > 0.001)) {
                printf "the fade did not end at its end value (%s)", seen; exit
            }
            print "ok" seen
        }')
    if [[ "$verdict" == ok* ]]; then
        echo "ok: $label: fade-$direction steps${verdict#ok}"
    else
        fail "$label: fade-$direction: $verdict"
        sed 's/^/    /' "$work/opacity.log" | tail -n +"$((from + 1))" | head -30
    fi
}

# The start-up panel is active; a click elsewhere fades it out at once.
from=$(lines)
e2e_unfocus
e2e_wait_hidden 10 || fail "the start-up panel did not fade out after a click elsewhere"
check_fade "start-up panel, click elsewhere" out "$from"

# A conversion: fade-in, then fade-out after the display time.
printf 'fade me' | xclip -selection clipboard
e2e_settle
from=$(lines)
e2e_press ctrl+shift
e2e_wait_visible 5 || fail "the conversion did not show the panel"
e2e_wait_hidden 10 || fail "the panel did not fade out after the display time"
check_fade "conversion" in "$from"
mid=$(awk -v from="$from" 'NR > from && $2 + 0 >= 0.999 { print NR; exit }' "$work/opacity.log")
check_fade "conversion, display time over" out "${mid:-$from}"

# A later start brings the panel to the front (a fade-in); Escape on it fades it out.
from=$(lines)
QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" --settings >>"$work/later.log" 2>&1 ||
    fail "tiv-purlex --settings failed"
e2e_wait_visible 5 || fail "the later start did not show the panel"
e2e_poll 3 awk -v from="$from" 'NR > from && $2 + 0 >= 0.999 { found = 1 } END { exit !found }' \
    "$work/opacity.log"
check_fade "later start" in "$from"
e2e_activate || fail "could not activate the panel"
e2e_wait_for 5 "the panel to be active" e2e_is_active
from=$(lines)
xdotool key --window "$win" Escape
e2e_wait_hidden 5 || fail "Escape did not fade the panel out"
check_fade "Escape" out "$from"

e2e_stop
e2e_finish
