#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop's appearance as the desktop portal tells it (a stand-in portal, $TIV_FAKEPORTAL, on
# a private session bus):
#  - dark or light from the first panel on: the settings page's text area is dark on a dark
#    desktop and white on a light one, without any activation in between;
#  - a portal that answers late (a busy login) still brings the user's accent colour: the pressed
#    settings button takes it once the answer has arrived.
#
# Needs TIV_BIN, TIV_FAKEPORTAL, an X server in DISPLAY with a window manager, xdotool,
# imagemagick and dbus-daemon; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup appearance
for tool in dbus-daemon import; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed"
        exit 1
    fi
done
if [ -z "${TIV_FAKEPORTAL:-}" ] || [ ! -x "$TIV_FAKEPORTAL" ]; then
    echo "FAIL: TIV_FAKEPORTAL is not set to the stand-in portal (${TIV_FAKEPORTAL:-unset})"
    exit 1
fi

settings_button=(584 14) # header button of the settings page (its icon: 576..592, 6..22)
text_area=(445 330)      # inside the editor's text area, below its text

bus_pid=""
portal_pid=""
stop_desktop_services() {
    [ -n "$pid" ] && e2e_stop
    [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null && wait "$portal_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
    portal_pid=""
    bus_pid=""
}
trap 'stop_desktop_services; e2e_cleanup' EXIT

# A private session bus with the stand-in portal on it; the program started next uses it.
start_portal() { # fakeportal-args...
    local lines
    lines=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
    export DBUS_SESSION_BUS_ADDRESS=${lines%%$'\n'*}
    bus_pid=${lines##*$'\n'}
    "$TIV_FAKEPORTAL" "$@" >"$work/portal.out" 2>&1 &
    portal_pid=$!
    local deadline=$((SECONDS + 5))
    until grep -q ready "$work/portal.out"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# The colour of one pixel of the window, at window coordinates, as "R G B".
pixel_at() { # x y
    import -window root -crop "1x1+$((wx + $1))+$((wy + $2))" -depth 8 txt:- |
        sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

open_settings() { # case
    e2e_start
    e2e_wait_visible || { fail "$1: no window appeared"; return 1; }
    e2e_activate || { fail "$1: the window could not be activated"; return 1; }
    e2e_click_at "${settings_button[@]}"
    e2e_wait_for 5 "$1: the settings page's height" e2e_window_size_is 600 400
}

# The text area has the lightness of the scheme (dark below 90, light above 200).
text_area_is() { # dark|light
    local r g b
    read -r r g b < <(pixel_at "${text_area[@]}")
    [ -n "$b" ] || return 1
    lightness=$(((r + g + b) / 3))
    if [ "$1" = dark ]; then [ "$lightness" -lt 90 ]; else [ "$lightness" -gt 200 ]; fi
}

# The settings button (its icon: 576..592, 6..22) shows a red accent colour.
settings_button_red() {
    import -window root -crop "16x16+$((wx + 576))+$((wy + 6))" -depth 8 txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk '$1 >= 170 && $2 <= 90 && $3 <= 90 { found = 1 } END { exit !found }'
}

# ---- Dark or light from the start ----
for scheme in dark light; do
    e2e_data_home "$work/data-$scheme"
    start_portal --color-scheme "$([ "$scheme" = dark ] && echo 1 || echo 2)" ||
        { fail "$scheme: the stand-in portal did not start"; continue; }
    if open_settings "$scheme" && ! e2e_poll 3 text_area_is "$scheme"; then
        if [ "$scheme" = dark ]; then
            fail "dark desktop: the text area is light ($(pixel_at "${text_area[@]}"))"
        else
            fail "light desktop: the text area is not white ($(pixel_at "${text_area[@]}"))"
        fi
    fi
    stop_desktop_services
done

# ---- A portal that answers after the start-up wait ----
e2e_data_home "$work/data-slow"
if start_portal --color-scheme 2 --accent 0.9,0.1,0.1 --delay-ms 1500; then
    if open_settings "slow portal"; then
        e2e_click_at 300 100 # the pointer leaves the button; a click on the page repaints nothing
        # The answer comes 1.5 s after each question; the button must repaint by itself then.
        e2e_poll 8 settings_button_red ||
            fail "slow portal: the pressed settings button does not take the accent colour"
    fi
else
    fail "slow portal: the stand-in portal did not start"
fi
stop_desktop_services
e2e_finish
