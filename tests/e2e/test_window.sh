#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window as a user meets it: a 600 × 200 panel that floats above other windows on every
# desktop, comes to the front when started and stays there until the user clicks elsewhere,
# comes back with the key combination without taking the focus, can be dragged by its background
# and quits with Ctrl+Q, saving its settings.
source "$(dirname "$0")/lib.sh"
e2e_setup window

e2e_start
e2e_wait_visible || fail "no window appeared"
win=$(e2e_window)
read -r x y w h < <(e2e_geometry "$win")
[ "$w" = 600 ] && [ "$h" = 200 ] || fail "window is ${w}x${h}, expected 600x200"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "window does not stay above others"
xprop -id "$win" _NET_WM_DESKTOP | grep -q 4294967295 || fail "window is not on every desktop"

# Started by the user: it is the active window and stays well past two seconds.
e2e_wait_active 3 || fail "the window did not become active at the start"
sleep 3 # what is checked: nothing makes it fade out or lose the focus meanwhile
e2e_window >/dev/null || fail "the window started by the user faded out by itself"
[ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] || fail "the window lost the focus by itself"

# A click elsewhere: it fades out at once and is then off the screen.
e2e_unfocus
e2e_wait_hidden 2 || fail "window did not fade out after a click elsewhere"

# The default combination (Ctrl+Shift) brings it back; on another desktop too.
xdotool set_desktop 1 2>/dev/null
e2e_press ctrl+shift 0.3
e2e_wait_visible 3 || fail "Ctrl+Shift did not show the window"
[ "$(xdotool getactivewindow 2>/dev/null)" != "$(e2e_window)" ] ||
    fail "the window shown by Ctrl+Shift took the focus"
xdotool set_desktop 0 2>/dev/null

# A press on the background drags the window (and activates it, so it stays).
win=$(e2e_window)
read -r x y w h < <(e2e_geometry "$win")
# The pauses are part of the gesture, as a hand makes it.
xdotool mousemove $((x + 300)) $((y + 110)) mousedown 1
sleep 0.2
xdotool mousemove $((x + 320)) $((y + 120))
sleep 0.1
xdotool mousemove $((x + 360)) $((y + 150))
sleep 0.2
xdotool mouseup 1
if ! e2e_poll 5 e2e_window_at $((x + 60)) $((y + 40)); then
    read -r x2 y2 _ _ < <(e2e_geometry "$win")
    fail "drag by background moved the window to $x2,$y2 instead of $((x + 60)),$((y + 40))"
fi
sleep 2.5 # what is checked: the window does not fade out meanwhile
e2e_window >/dev/null || fail "the activated window faded out"

# Ctrl+Q in the active window closes it, saves the settings and ends the program.
xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key ctrl+q
e2e_wait_ended 10 Ctrl+Q
if [ -z "$pid" ]; then
    grep -q '<key>KeysSelection</key>' "$config" 2>/dev/null || fail "Ctrl+Q did not save the settings"
fi
e2e_finish
