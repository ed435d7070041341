#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What counts as a press, in the real program under X11, with another program's styled text on
# the clipboard (tiv_richowner):
#  - another program's shortcut that includes the combination (Ctrl+Shift+V, sent at once and
#    with the modifiers held around the letter; a click with Ctrl+Shift held) leaves the
#    clipboard untouched;
#  - the combination alone, pressed and released, converts; held about two seconds, it converts
#    and brings the program to the front;
#  - with automatic conversion on, a styled clipboard at start is converted (not taken for a
#    second press, which would show the button page instead), and two copies 0.6 s apart are
#    both converted while the user's window stays the active one (no button page, no program
#    brought to the front).
#
# Needs TIV_BIN, TIV_RICHOWNER and an X server in DISPLAY with a window manager, plus xdotool,
# xclip and xmessage; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup triggers

printf '%s' $'Tapped \xc3\xa9t\xc3\xa9' >"$work/text1.txt"
printf '%s' $'<p><b>Tapped \xc3\xa9t\xc3\xa9</b></p>' >"$work/html1.html"
printf '%s' 'Second copy' >"$work/text2.txt"
printf '%s' '<i>Second copy</i>' >"$work/html2.html"
printf '%s' 'First copy' >"$work/text3.txt"
printf '%s' '<u>First copy</u>' >"$work/html3.html"

# The clipboard's text is exactly the file's and nothing rich is offered.
expect_plain() { # case expected-file
    e2e_clip_save "$work/targets.txt" TARGETS
    if grep -Eq '^text/html' "$work/targets.txt"; then
        fail "$1: the clipboard still offers text/html"
        return 1
    fi
    e2e_clip_save "$work/got.txt"
    if ! cmp -s "$2" "$work/got.txt"; then
        fail "$1: the clipboard holds '$(cat "$work/got.txt")', not '$(cat "$2")'"
        return 1
    fi
}

# A window of the user's, made the active one; its id in $user_win.
user_window_start() {
    xmessage -name tivuser -geometry 300x100+700+500 "the user's window" &
    user_pid=$!
    local deadline=$((SECONDS + 10))
    user_win=""
    until [ -n "$user_win" ]; do
        user_win=$(xdotool search --classname tivuser 2>/dev/null | head -n 1)
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "the user's window did not appear"
            return 1
        fi
        sleep 0.1
    done
    xdotool windowactivate --sync "$user_win" 2>/dev/null
}

user_window_stop() {
    kill "$user_pid" 2>/dev/null
    wait "$user_pid" 2>/dev/null
}

held_to_the_front() { e2e_owner_lost styled && e2e_is_active; }

expect_user_active() { # case
    local active
    active=$(xdotool getactivewindow 2>/dev/null)
    if [ "$active" != "$user_win" ]; then
        fail "$1: the active window is $active, not the user's $user_win"
        return 1
    fi
}

# ---- Key presses, default settings (Ctrl+Shift) ----
e2e_data_home "$work/keys"
e2e_start
e2e_wait_visible || fail "no window appeared"
# Started by the user, the panel takes the focus; the user goes back to work.
e2e_unfocus
if e2e_owner_start styled --text-file "$work/text1.txt" --html-file "$work/html1.html"; then
    # Another program's shortcut, the way a user types it: modifiers held around the letter,
    # long enough for any poll to see both keys down.
    e2e_settle
    xdotool keydown ctrl+shift
    sleep 0.2
    xdotool key v
    sleep 0.2
    xdotool keyup ctrl+shift
    e2e_last_press=$(e2e_now)
    sleep 0.6 # what is checked: nothing replaces the clipboard meanwhile
    if e2e_owner_lost styled; then
        fail "Ctrl+Shift+V held: the clipboard was replaced"
    else
        echo "ok: Ctrl+Shift+V with the modifiers held converts nothing"
    fi

    # The same chord sent at once.
    e2e_owner_lost styled && e2e_owner_take styled
    e2e_settle
    xdotool key ctrl+shift+v
    e2e_last_press=$(e2e_now)
    sleep 0.6 # what is checked: nothing replaces the clipboard meanwhile
    if e2e_owner_lost styled; then
        fail "xdotool key ctrl+shift+v: the clipboard was replaced"
    else
        echo "ok: xdotool key ctrl+shift+v converts nothing"
    fi

    # A click with the combination held (select, open in a new window) is a shortcut too.
    e2e_settle
    xdotool mousemove 1270 790
    xdotool keydown ctrl+shift
    sleep 0.2 # the modifiers held around the click, as a hand holds them
    xdotool click 1
    sleep 0.2
    xdotool keyup ctrl+shift
    e2e_last_press=$(e2e_now)
    sleep 0.6 # what is checked: nothing replaces the clipboard meanwhile
    if e2e_owner_lost styled; then
        fail "Ctrl+Shift+click: the clipboard was replaced"
    else
        echo "ok: a click with Ctrl+Shift held converts nothing"
    fi

    # The combination alone: a tap.
    e2e_settle
    e2e_press ctrl+shift 0.15
    if e2e_owner_wait_lost styled 3; then
        expect_plain "tap" "$work/text1.txt" && echo "ok: a tap of Ctrl+Shift converts"
    else
        fail "tap: Ctrl+Shift pressed and released did not convert"
    fi

    # Held for about two seconds: converts and brings the program to the front.
    e2e_owner_take styled
    e2e_settle
    # Held until the program has converted and come to the front (after about two seconds),
    # at most 6 s.
    xdotool keydown ctrl+shift
    e2e_poll 6 held_to_the_front
    if e2e_owner_lost styled; then
        expect_plain "hold" "$work/text1.txt" &&
            echo "ok: the combination held converts before it is let go"
    else
        fail "hold: the combination held for 6 s did not convert"
    fi
    xdotool keyup ctrl+shift
    e2e_last_press=$(e2e_now)
    if e2e_is_active; then
        echo "ok: the combination held brings the program to the front"
    else
        fail "hold: the program's window is not the active one"
    fi
    e2e_owner_stop styled
fi
e2e_stop

# ---- Automatic conversion: every copy converts, the user keeps the focus ----
e2e_data_home "$work/auto"
e2e_write_config bool SwitchCopy true
user_window_start
# A styled clipboard already there when the program starts.
if e2e_owner_start atstart --text-file "$work/text1.txt" --html-file "$work/html1.html"; then
    e2e_start
    if e2e_owner_wait_lost atstart 5; then
        e2e_last_press=$(e2e_now)
        expect_plain "styled text at start" "$work/text1.txt" &&
            echo "ok: a styled clipboard at start is converted"
    else
        fail "styled text at start: not converted"
    fi
    e2e_owner_stop atstart
fi
# The panel shown at the start has the focus; the user goes back to their window.
e2e_wait_active 3
xdotool windowactivate --sync "$user_win" 2>/dev/null

e2e_settle
if e2e_owner_start copy1 --text-file "$work/text3.txt" --html-file "$work/html3.html"; then
    sleep 0.6 # the time between the two copies
    if e2e_owner_lost copy1; then
        expect_plain "two copies, the first" "$work/text3.txt"
    else
        fail "two copies: the first was not converted within 0.6 s"
    fi
    if e2e_owner_start copy2 --text-file "$work/text2.txt" --html-file "$work/html2.html"; then
        if e2e_owner_wait_lost copy2 3; then
            expect_plain "two copies 0.6 s apart" "$work/text2.txt" &&
                echo "ok: two copies 0.6 s apart are both converted"
        else
            fail "two copies 0.6 s apart: the second was not converted"
        fi
        sleep 0.5 # what is checked: nothing takes the focus from the user's window meanwhile
        expect_user_active "two copies 0.6 s apart" &&
            echo "ok: after two quick copies the user's window is still the active one"
        e2e_owner_stop copy2
    fi
    e2e_owner_stop copy1
fi
e2e_stop
user_window_stop
e2e_finish
