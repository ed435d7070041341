#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The panel's manners on an X11 desktop, read from the X server as a task bar or pager would:
#  - it asks to stay out of task bars and pagers (_NET_WM_STATE_SKIP_TASKBAR and
#    _NET_WM_STATE_SKIP_PAGER), and keeps floating above (_NET_WM_STATE_ABOVE), on its first
#    show and each time it comes back after fading out, whatever brings it back;
#  - its icon (_NET_WM_ICON) is the program's, at 48, 128 and 256 pixels;
#  - Escape on the active panel fades it out; Shift+Escape does not.
#
# Needs TIV_BIN and an X server in DISPLAY with a window manager (openbox), plus xdotool and
# xprop; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup manners
if ! command -v xprop >/dev/null; then
    echo "FAIL: xprop is not installed (x11-utils)"
    exit 1
fi

# The window manager has set the three states the program asks for.
has_states() { # window
    local states
    states=$(xprop -id "$1" _NET_WM_STATE) || return 1
    [[ "$states" == *_NET_WM_STATE_SKIP_TASKBAR* && "$states" == *_NET_WM_STATE_SKIP_PAGER* &&
        "$states" == *_NET_WM_STATE_ABOVE* ]]
}

# Checks the window's states and icon; $1 names the moment.
check_properties() {
    local moment=$1 win states icon
    win=$(e2e_window) || {
        fail "$moment: no window"
        return 1
    }
    # The window manager answers the messages sent once the window is mapped.
    e2e_poll 5 has_states "$win"
    states=$(xprop -id "$win" _NET_WM_STATE)
    for state in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_ABOVE; do
        [[ "$states" == *"$state"* ]] || fail "$moment: $state is not set ($states)"
    done
    # The icon property: width, height, then the pixels, for each size.
    icon=$(xprop -id "$win" -notype 32c _NET_WM_ICON | tr -d ' ' | cut -d= -f2)
    for size in 48 128 256; do
        [[ ",$icon," == *",$size,$size,"* ]] || fail "$moment: no ${size}x$size window icon"
    done
}

later() { QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" "$@" >>"$work/later.log" 2>&1 || fail "tiv-purlex $* failed"; }

e2e_start
if ! e2e_wait_visible 20; then
    fail "no window"
    sed 's/^/    /' "$work/program.log"
    e2e_finish
fi

# moment | how the panel comes back (after it faded out)
while IFS='|' read -r moment action; do
    if [ -n "$action" ]; then
        e2e_unfocus
        e2e_wait_hidden 20 || fail "$moment: the panel did not fade out first"
        if [ "$action" = press ]; then
            e2e_settle
            e2e_press ctrl+shift
        else
            later "$action"
        fi
        e2e_wait_visible 10 || fail "$moment: the panel did not come back"
    fi
    check_properties "$moment"
done <<'TABLE'
first show|
back by a later start|--about
back by --convert|--convert
back by a key press|press
TABLE

# Escape fades the active panel out; Shift+Escape leaves it.
# keys | hides
while IFS='|' read -r keys hides; do
    e2e_wait_visible 1 || later --settings
    e2e_wait_visible 10 || fail "$keys: the panel is not there to begin with"
    e2e_activate || fail "$keys: could not activate the panel"
    e2e_wait_for 5 "$keys: the panel to be the active window" e2e_is_active
    xdotool key --window "$win" "$keys"
    if [ "$hides" = yes ]; then
        e2e_wait_hidden 3 || fail "$keys: the active panel did not fade out"
    else
        sleep 1 # what is checked: the panel does not fade out meanwhile
        e2e_window >/dev/null || fail "$keys: the panel faded out"
    fi
done <<'TABLE'
shift+Escape|no
Escape|yes
TABLE

e2e_stop
e2e_finish
