#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Clipboard conversion in the real program, with another program's styled text on the clipboard
# (tiv_richowner offers text/html and text/plain, as a word processor does):
#  - Ctrl+Shift leaves plain text only, the characters unchanged byte for byte; an HTML-only
#    clipboard gives the text a browser gives for it; a picture-only clipboard is left alone;
#  - an owner that never answers (stopped with SIGSTOP) costs about a second and freezes
#    nothing: the window still shows, and a new owner afterwards is converted at once;
#  - a double press brings the program to the front (the window stays shown) and converts
#    nothing;
#  - a saved ConvertCase 1 turns "straße" into "STRASSE"; with KeysSelection 0, Alt+Shift
#    converts and Ctrl+Shift does not;
#  - automatic conversion (SwitchCopy) converts each new copy without keys, and not a second
#    copy of the same text.
#
# Needs TIV_BIN, TIV_RICHOWNER and an X server in DISPLAY with a window manager, plus xdotool and
# xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup conversion

# Texts as UTF-8 bytes in files, whatever the shell's locale.
printf '%s' $'Bold \xc3\xa9t\xc3\xa9 and\n  an indented line\n\n' >"$work/text1.txt"
printf '%s' $'<p><b>Bold \xc3\xa9t\xc3\xa9</b> and</p><pre>  an indented line</pre>' >"$work/html1.html"
printf '%s' $'Second copy \xe2\x82\xac 42' >"$work/text2.txt"
printf '%s' $'<span style="color:red">Second copy \xe2\x82\xac 42</span>' >"$work/html2.html"
# An HTML-only copy as a browser reads it: an apostrophe in an unquoted attribute, a table with an
# empty last cell, entities of the full list, hidden text.
printf '%s' "<p>Hello <b>bold</b> world</p><p><font face=Arial title=Bob's>Second</font></p>"\
'<table><tr><td>a</td><td></td></tr><tr><td>b</td><td>c</td></tr></table>'\
'<p>&alpha; &copy 2024<span style="display:none"> hidden</span></p>' >"$work/htmlonly.html"
printf '%s' $'Hello bold world\n\nSecond\n\na\t\nb\tc\n\n\xce\xb1 \xc2\xa9 2024' >"$work/htmlonly.txt"
printf '%s' $'stra\xc3\x9fe' >"$work/strasse.txt"
printf '%s' $'<i>stra\xc3\x9fe</i>' >"$work/strasse.html"
printf '%s' 'STRASSE' >"$work/strasse-upper.txt"

# The clipboard holds plain text only, exactly the expected bytes.
expect_plain() { # case expected-file
    e2e_clip_save "$work/targets.txt" TARGETS
    if grep -Eq '^(text/html|image/)' "$work/targets.txt"; then
        fail "$1: the clipboard still offers a rich format or a picture"
        sed 's/^/    /' "$work/targets.txt"
        return 1
    fi
    if ! grep -Eqx 'UTF8_STRING|text/plain' "$work/targets.txt"; then
        fail "$1: the clipboard offers no plain text"
        sed 's/^/    /' "$work/targets.txt"
        return 1
    fi
    e2e_clip_save "$work/got.txt"
    if ! cmp -s "$2" "$work/got.txt"; then
        fail "$1: the clipboard's text is not the expected one"
        echo "    expected:"
        od -c "$2" | sed 's/^/    /'
        echo "    got:"
        od -c "$work/got.txt" | sed 's/^/    /'
        return 1
    fi
}

# The owner still holds the clipboard and it still offers this target.
expect_untouched() { # case owner target
    if e2e_owner_lost "$2"; then
        fail "$1: the clipboard was replaced"
        return 1
    fi
    e2e_clip_save "$work/targets.txt" TARGETS
    if ! grep -qx "$3" "$work/targets.txt"; then
        fail "$1: the clipboard no longer offers $3"
        sed 's/^/    /' "$work/targets.txt"
        return 1
    fi
}

# Converts what the owner offers with a single press; checks the result.
convert_with() { # case keys owner expected-file
    e2e_settle
    e2e_press "$2"
    if ! e2e_owner_wait_lost "$3" 3; then
        fail "$1: $2 did not replace the clipboard"
        return 1
    fi
    expect_plain "$1" "$4"
}

# ---- Default settings: Ctrl+Shift, no case change ----
e2e_data_home "$work/plain"
e2e_start
e2e_wait_visible || fail "no window appeared"
e2e_unfocus
e2e_wait_hidden 6 || fail "the window did not fade out after a click elsewhere"

if e2e_owner_start styled --text-file "$work/text1.txt" --html-file "$work/html1.html"; then
    convert_with "styled text" ctrl+shift styled "$work/text1.txt" &&
        echo "ok: styled text becomes plain text only, byte for byte"
    e2e_wait_visible 3 || fail "styled text: the window did not show the conversion"
    e2e_owner_stop styled
fi

if e2e_owner_start htmlonly --html-file "$work/htmlonly.html"; then
    convert_with "HTML only" ctrl+shift htmlonly "$work/htmlonly.txt" &&
        echo "ok: an HTML-only clipboard gives the text a browser gives for it"
    e2e_owner_stop htmlonly
fi

if e2e_owner_start picture --image; then
    e2e_settle
    e2e_press ctrl+shift
    sleep 1 # what is checked: nothing replaces the clipboard meanwhile
    expect_untouched "picture only" picture image/png &&
        echo "ok: a picture-only clipboard is left alone"
    e2e_owner_stop picture
fi

# An owner that never answers: the read gives up after about a second, the window still shows
# (its event loop runs on), and a new owner is read at once although the old one stays stopped.
e2e_wait_hidden 6 || fail "the window did not fade out after the display time"
if e2e_owner_start stopped --text-file "$work/text1.txt" --html-file "$work/html1.html"; then
    kill -STOP "${e2e_owner_pids[stopped]}"
    e2e_settle
    pressed=$(e2e_now)
    e2e_press ctrl+shift 0.2
    if e2e_wait_visible 6; then
        ms=$(e2e_ms_since "$pressed")
        if [ "$ms" -le 2500 ]; then
            echo "ok: a stopped owner: the window showed ${ms} ms after the press"
        else
            fail "stopped owner: the window showed only ${ms} ms after the press"
        fi
    else
        fail "stopped owner: the window did not show (program frozen?)"
    fi
    # The press ends when the read has given up.
    e2e_last_press=$(e2e_now)

    if e2e_owner_start fresh --text-file "$work/text2.txt" --html-file "$work/html2.html"; then
        e2e_settle
        pressed=$(e2e_now)
        e2e_press ctrl+shift 0.2
        if e2e_owner_wait_lost fresh 3; then
            ms=$(e2e_ms_since "$pressed" "$(e2e_owner_time fresh lost)")
            if [ "$ms" -le 500 ]; then
                expect_plain "new owner after a stopped one" "$work/text2.txt" &&
                    echo "ok: a new owner after a stopped one is converted ${ms} ms after the press"
            else
                fail "new owner after a stopped one: converted only ${ms} ms after the press"
            fi
        else
            fail "new owner after a stopped one: the clipboard was not converted"
        fi
        e2e_owner_stop fresh
    fi
    e2e_owner_stop stopped
fi

# A double press: the first converts, the second (within a second) brings the program to the
# front with the button page and leaves a new copy alone. In front, the window stays shown past
# the display time after which it fades out otherwise.
if e2e_owner_start twice --text-file "$work/text1.txt" --html-file "$work/html1.html"; then
    e2e_settle
    e2e_press ctrl+shift 0.2
    e2e_owner_wait_lost twice 3 || fail "double press: the first press did not convert"
    sleep 0.2 # the pause between the two presses of a double press
    e2e_owner_take twice
    e2e_press ctrl+shift 0.2
    e2e_wait_for 5 "double press: the program to come to the front" e2e_is_active
    sleep 0.6 # what is checked: nothing replaces the clipboard meanwhile
    if expect_untouched "double press" twice text/html; then
        sleep 3 # what is checked: the window in front stays shown past the display time
        if ! e2e_window >/dev/null; then
            fail "double press: the window did not stay shown (program not in front)"
        else
            echo "ok: a double press shows the program in front and converts nothing"
        fi
    fi
    e2e_owner_stop twice
fi
e2e_stop

# ---- Saved settings: upper case, Alt+Shift ----
e2e_data_home "$work/upper"
e2e_write_config integer KeysSelection 0 integer ConvertCase 1
e2e_start
e2e_wait_visible || fail "no window appeared (upper case)"
if e2e_owner_start strasse --text-file "$work/strasse.txt" --html-file "$work/strasse.html"; then
    e2e_settle
    e2e_press ctrl+shift
    sleep 0.6 # what is checked: nothing replaces the clipboard meanwhile
    expect_untouched "Ctrl+Shift with KeysSelection 0" strasse text/html &&
        echo "ok: Ctrl+Shift does nothing when Alt+Shift is chosen"
    convert_with "upper case" alt+shift strasse "$work/strasse-upper.txt" &&
        echo "ok: Alt+Shift converts, and the saved upper case turns straße into STRASSE"
    e2e_owner_stop strasse
fi
e2e_stop

# ---- Automatic conversion ----
# Copies are spaced by more than a second: one within about a second of the previous trigger (or
# of the start) would count as a second press and show the button page instead.
e2e_data_home "$work/auto"
e2e_write_config bool SwitchCopy true
e2e_start
e2e_wait_visible || fail "no window appeared (automatic conversion)"
e2e_settle
if e2e_owner_start auto1 --text-file "$work/text1.txt" --html-file "$work/html1.html"; then
    if e2e_owner_wait_lost auto1 3; then
        expect_plain "automatic, first copy" "$work/text1.txt" &&
            echo "ok: automatic conversion of a copy, without keys"
    else
        fail "automatic, first copy: not converted"
    fi
    e2e_last_press=$(e2e_now)
    e2e_owner_stop auto1
fi
e2e_settle
if e2e_owner_start auto2 --text-file "$work/text2.txt" --html-file "$work/html2.html"; then
    if e2e_owner_wait_lost auto2 3; then
        expect_plain "automatic, second copy" "$work/text2.txt" &&
            echo "ok: automatic conversion of the next copy"
    else
        fail "automatic, second copy: not converted"
    fi
    e2e_last_press=$(e2e_now)
    e2e_settle
    # The same text copied again is no change.
    e2e_owner_take auto2
    sleep 1 # what is checked: nothing replaces the clipboard meanwhile
    expect_untouched "automatic, same text again" auto2 text/html &&
        echo "ok: copying the same text again converts nothing"
    e2e_owner_stop auto2
fi
e2e_stop
e2e_finish
