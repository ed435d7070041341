#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The panel keeps its place. Whatever the user did before it faded out (nothing, dragging it
# away, opening the settings page, whose height animation runs when the next conversion brings
# the text page back, or the button page), the next press of the key combination shows it where
# it was: not in a corner, not re-placed by the window manager, also during the height
# animation.
#
# Needs TIV_BIN and an X server in DISPLAY with a window manager, plus xdotool, xclip and
# xmessage (another window to click into); exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup place
for tool in xclip xmessage; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed"
        exit 1
    fi
done

settings_button=(584 14) # header button of the settings page

# Another program's window, to click into so that the panel loses the focus and fades out.
xmessage -geometry 200x60+0+0 -name tiv-e2e-other other >/dev/null 2>&1 &
other=$!
trap 'kill "$other" 2>/dev/null; e2e_cleanup' EXIT
e2e_wait_for 10 "the other program's window" xdotool search --onlyvisible --classname tiv-e2e-other

# Every place the window has been seen at, one "X Y W H" line each, while it is mapped.
watch_places() { # seconds
    local deadline
    deadline=$(awk -v t="$(e2e_now)" -v s="$1" 'BEGIN { printf "%.6f\n", t + s }')
    until awk -v d="$deadline" -v now="$(e2e_now)" 'BEGIN { exit !(now > d) }'; do
        local id
        id=$(e2e_window) && e2e_geometry "$id"
        sleep 0.02
    done
}

click_elsewhere() {
    xdotool mousemove 60 30 click 1
}

case_of() { # name
    local name=$1
    e2e_data_home "$work/data-$name"
    e2e_start
    if ! e2e_wait_visible; then
        fail "$name: no window appeared"
        return
    fi
    e2e_activate || { fail "$name: the window could not be activated"; return; }
    case $name in
    drag)
        # The pauses are part of the gesture, as a hand makes it.
        xdotool mousemove $((wx + 300)) $((wy + 110)) mousedown 1
        sleep 0.2
        xdotool mousemove $((wx + 330)) $((wy + 130))
        sleep 0.1
        xdotool mousemove $((wx + 390)) $((wy + 170))
        sleep 0.2
        xdotool mouseup 1
        e2e_wait_for 5 "$name: the window to follow the drag" \
            e2e_window_at $((wx + 90)) $((wy + 60)) || return
        ;;
    settings)
        e2e_click_at "${settings_button[@]}"
        e2e_wait_for 5 "$name: the settings page's height" e2e_window_size_is 600 400 || return
        ;;
    buttons)
        # From the background, so that the second press is seen bringing the program to the
        # front with the button page.
        e2e_unfocus
        e2e_wait_hidden 8 || { fail "$name: the window did not fade out"; return; }
        e2e_settle
        e2e_press ctrl+shift 0.15
        sleep 0.15 # the pause between the two presses of a double press
        e2e_press ctrl+shift 0.15
        e2e_wait_for 5 "$name: a double press to bring the program to the front" \
            e2e_is_active || return
        ;;
    esac
    local id x y w h
    id=$(e2e_window) || { fail "$name: the window went away too early"; return; }
    read -r x y w h < <(e2e_geometry "$id")
    click_elsewhere
    e2e_wait_hidden 8 || { fail "$name: the window did not fade out"; return; }

    printf 'text for %s\n' "$name" | xclip -selection clipboard -i
    e2e_wait_for 5 "$name: the clipboard to hold the new text" e2e_clip_text_is "text for $name"
    e2e_settle
    xdotool keydown ctrl+shift
    watch_places 0.3 >"$work/places-$name"
    xdotool keyup ctrl+shift
    watch_places 1.2 >>"$work/places-$name"
    if ! [ -s "$work/places-$name" ]; then
        fail "$name: the combination did not show the window"
    elif awk -v x="$x" -v y="$y" '$1 != x || $2 != y { bad = 1 } END { exit !bad }' \
        "$work/places-$name"; then
        fail "$name: the window was at $x,$y and came back at $(awk '{ print $1 "," $2 " (" $3 "x" $4 ")" }' "$work/places-$name" | sort -u | tr '\n' ' ')"
    fi
    e2e_stop
}

for name in nothing drag settings buttons; do
    case_of "$name"
done
e2e_finish
