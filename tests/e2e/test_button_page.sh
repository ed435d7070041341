#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The predefined texts in the real program:
#  - the button page, shown by a double press of the key combination (Ctrl+Shift twice within a
#    second): button 2 puts the German default text on the clipboard, byte for byte with its
#    final line feed, as plain text only (no text/html target);
#  - records read from the configuration file survive a run byte for byte (accented letters and
#    line feeds included), and a file value "|" overrides a default;
#  - editor edits made with the mouse and keyboard (dragging row 3 to the top, typing a text)
#    reach the file when the user quits with Ctrl+Q.
#
# Needs TIV_BIN (the program) and an X server in DISPLAY with a window manager, plus xdotool and
# xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup buttons
if ! command -v xclip >/dev/null; then
    echo "FAIL: xclip is not installed"
    exit 1
fi

# Places inside the window (window coordinates), from the window's fixed layout.
settings_button=(584 14) # header button of the settings page
clip_button_2=(108 77)   # second predefined-text button (index 1)
detail_area=(445 300)    # text area of the editor
# Rows of the editor list: the list's top edge is at 225; below its one-point frame comes the
# header, then rows of equal height. These two follow the default font of the test desktop.
list_x=180
list_rows_top=244
row_height=14

b64() { printf '%s' "$1" | base64 -w0; }
record() { printf '%s|%s' "$(b64 "$1")" "$(b64 "$2")"; }

# Starts the program on a fresh data folder (its configuration file written beforehand, if any)
# and activates its window, which then does not fade out; sets pid, win, wx and wy.
start_program() { # data_home
    e2e_data_home "$1"
    e2e_start
    if ! e2e_wait_visible; then
        fail "the program showed no window"
        sed 's/^/    /' "$work/program.log"
        return 1
    fi
    e2e_activate
}

check_value() { # case file key expected
    local got
    got=$(e2e_value_of "$2" "$3")
    if [ "$got" != "  <string>$4</string>" ]; then
        fail "$1: $3 is '${got# }', expected '<string>$4</string>'"
        return 1
    fi
}

# Texts with accents are written as their UTF-8 bytes, whatever the shell's locale.
german_text=$'Sehr geehrter Herr xx,\n\nVielen Dank f\xc3\xbcr Ihre E-Mail.\n\n\n\nMit freundlichen Gr\xc3\xbc\xc3\x9fen\n<Ihr Name)\n'
english_record=$(record 'Mail body EN' $'Hello,\n\nThank you for your E-Mail.\n\n\n\nBest regards,\n<your name>\n')
french_record=$(record 'Corps de courrier FR' $'Bonjour,\n\nMerci pour votre email.\n\n\n\nMeilleures salutations,\n<votre nom>\n')

# ---- The button page puts the German default text on the clipboard ----
if start_program "$work/buttons"; then
    # xclip stays behind to serve the text: keep it off the test's output.
    printf 'before' | xclip -selection clipboard -i >/dev/null 2>&1
    e2e_wait_for 5 "the clipboard to hold 'before'" e2e_clip_text_is before
    # The user goes back to work, and the panel fades out.
    e2e_unfocus
    e2e_wait_hidden 8 || fail "button page: the window did not fade out after a click elsewhere"
    # A double press of the key combination shows the button page in front: the first press
    # converts what the clipboard holds, the second comes within a second.
    e2e_settle
    e2e_press ctrl+shift 0.2
    sleep 0.3 # the pause between the two presses of a double press
    e2e_press ctrl+shift 0.2
    e2e_wait_for 5 "a double press to bring the program to the front" e2e_is_active
    e2e_activate
    e2e_click_at "${clip_button_2[@]}"
    printf '%s' "$german_text" >"$work/expected.txt"
    e2e_poll 5 e2e_clip_holds "$work/expected.txt"
    e2e_clip_save "$work/clipboard.txt"
    e2e_clip_save "$work/targets.txt" TARGETS
    if ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
        fail "button 2: the clipboard does not hold the German default text"
        echo "    expected:"
        od -c "$work/expected.txt" | sed 's/^/    /'
        echo "    got:"
        od -c "$work/clipboard.txt" | sed 's/^/    /'
    else
        echo "ok: button 2 of the page a double press shows puts the German text on the clipboard"
    fi
    if grep -qi 'html' "$work/targets.txt"; then
        fail "button 2: the clipboard offers a rich format"
        sed 's/^/    /' "$work/targets.txt"
    elif ! grep -qx 'text/plain\|UTF8_STRING' "$work/targets.txt"; then
        fail "button 2: the clipboard offers no plain text"
        sed 's/^/    /' "$work/targets.txt"
    else
        echo "ok: the clipboard offers plain text only"
    fi
    e2e_stop
fi

# ---- Records from the file survive a run byte for byte ----
button5=$(record $'Gr\xc3\xbc\xc3\x9fe' $'Zeile \xc3\xa9\xc3\xa8\n\nEnde\n')
e2e_data_home "$work/kept"
e2e_write_config string Button2 '|' string Button5 "$button5"
if start_program "$work/kept"; then
    e2e_stop
    problems=0
    check_value "kept" "$config" Button5 "$button5" || problems=1
    check_value "kept" "$config" Button2 '|' || problems=1
    check_value "kept" "$config" Button1 "$english_record" || problems=1
    check_value "kept" "$config" Button3 "$french_record" || problems=1
    if grep -q '<key>Button4</key>' "$config"; then
        fail "kept: a slot nobody touched was written"
        problems=1
    fi
    if [ "$problems" = 0 ]; then
        echo "ok: records from the file kept byte for byte, \"|\" overrides the default"
    else
        sed 's/^/    /' "$config"
    fi
fi

# ---- Editor: drag row 3 to the top, type a text into row 7 ----
e2e_data_home "$work/editor"
e2e_write_config string Button2 '|' string Button5 "$button5"
if start_program "$work/editor"; then
    e2e_click_at "${settings_button[@]}"
    e2e_wait_for 5 "the window to grow to the settings page's height" e2e_window_size_is 600 400
    # Drag row 3 by its middle to the upper part of row 1: it lands above row 1. The pauses are
    # part of the gesture, as a hand makes it (press, moves 50 ms apart, release).
    xdotool mousemove "$((wx + list_x))" "$((wy + list_rows_top + row_height * 5 / 2))"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    for dy in 30 26 22 18 14 10 6 4 3; do
        xdotool mousemove "$((wx + list_x))" "$((wy + list_rows_top + dy))"
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
    # Row 7 (slot 7, no key so far): select it and type into the text area. The program takes
    # clicks and keys in the order they come; Ctrl+Q comes after them, so the window closes (and
    # saves) only once it has the typed text.
    e2e_click_at "$list_x" "$((list_rows_top + row_height * 13 / 2))"
    e2e_click_at "${detail_area[@]}"
    xdotool type --delay 50 'Hi'
    xdotool key ctrl+q
    e2e_wait_ended 10 "Ctrl+Q in the editor"
    problems=0
    check_value "editor" "$config" Button1 "$french_record" || problems=1
    check_value "editor" "$config" Button2 "$english_record" || problems=1
    check_value "editor" "$config" Button3 '|' || problems=1
    check_value "editor" "$config" Button4 '' || problems=1
    check_value "editor" "$config" Button5 "$button5" || problems=1
    check_value "editor" "$config" Button7 "|$(b64 Hi)" || problems=1
    check_value "editor" "$config" Button15 '' || problems=1
    if [ "$problems" = 0 ]; then
        echo "ok: editor reorder and typed text reach the file"
    else
        sed 's/^/    /' "$config"
    fi
fi

e2e_finish
