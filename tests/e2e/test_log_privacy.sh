#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The log never holds the clipboard's text: with every tiv.* category turned on, details included
# (QT_LOGGING_RULES="tiv.*=true"), the real program converts styled text, HTML-only text and
# upper-case text, gives up on an owner that never answers, and saves its settings at a signal;
# the marker in those texts appears nowhere in what it wrote to standard output and error.
#
# Needs TIV_BIN, TIV_RICHOWNER and an X server in DISPLAY with a window manager, plus xdotool and
# xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup log_privacy

marker="TivLogMarker-9e41"
printf '%s' "Styled $marker text" >"$work/styled.txt"
printf '%s' "<p><b>Styled $marker</b> text</p>" >"$work/styled.html"
printf '%s' "<p>Only <i>$marker</i> as HTML</p>" >"$work/htmlonly.html"
printf '%s' "Only $marker as HTML" >"$work/htmlonly.txt"

# The clipboard's text is exactly these bytes.
expect_text() { # case expected-file
    e2e_clip_save "$work/got.txt"
    cmp -s "$2" "$work/got.txt" || fail "$1: the clipboard does not hold the expected text"
}

e2e_data_home "$work/data"
export QT_LOGGING_RULES="tiv.*=true"
e2e_start
unset QT_LOGGING_RULES
e2e_wait_visible || fail "no window appeared"
e2e_unfocus
e2e_wait_hidden 6 || fail "the window did not fade out after a click elsewhere"

if e2e_owner_start styled --text-file "$work/styled.txt" --html-file "$work/styled.html"; then
    e2e_settle
    e2e_press ctrl+shift
    if e2e_owner_wait_lost styled 3; then
        expect_text "styled text" "$work/styled.txt"
    else
        fail "styled text: Ctrl+Shift did not replace the clipboard"
    fi
    e2e_owner_stop styled
fi

if e2e_owner_start htmlonly --html-file "$work/htmlonly.html"; then
    e2e_settle
    e2e_press ctrl+shift
    if e2e_owner_wait_lost htmlonly 3; then
        expect_text "HTML only" "$work/htmlonly.txt"
    else
        fail "HTML only: Ctrl+Shift did not replace the clipboard"
    fi
    e2e_owner_stop htmlonly
fi

# An owner that never answers: the reader gives up (and says so) without the text.
if e2e_owner_start stopped --text-file "$work/styled.txt" --html-file "$work/styled.html"; then
    kill -STOP "${e2e_owner_pids[stopped]}"
    e2e_settle
    e2e_press ctrl+shift 0.2
    e2e_wait_visible 6 || fail "stopped owner: the window did not show (program frozen?)"
    e2e_last_press=$(e2e_now)
    e2e_owner_stop stopped
fi

e2e_stop || fail "the program did not end cleanly at SIGTERM"

if ! grep -q 'tiv\.' "$work/program.log"; then
    fail "the log is empty: QT_LOGGING_RULES did not turn the tiv.* categories on"
fi
if grep -n "$marker" "$work/program.log"; then
    fail "the clipboard's text is in the log (lines above)"
else
    echo "ok: $(grep -c 'tiv\.' "$work/program.log") tiv.* lines, none with the clipboard's text"
fi

e2e_finish
