#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A large copy from an owner that answers at a normal pace is converted by the press that asked
# for it, however long its read takes: 10 MB from xclip (once ASCII, once UTF-8 with a byte that
# is no UTF-8 far in, replaced) and 100 MB from a Qt program (tiv_richowner), with automatic
# conversion off and the case change to upper case, so that the clipboard afterwards holds the
# whole text in capitals, byte for byte. The press does not hold the window while the text comes
# (the read goes on in the background); it converts once the text is there.
#
# Needs TIV_BIN, TIV_RICHOWNER and an X server in DISPLAY with a window manager, plus xdotool and
# xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup large-copy
export QT_LOGGING_RULES="tiv.clipboard.info=true"

# ASCII lines, so that the upper-case text is the same bytes passed through tr.
make_text() { # file bytes
    yes 'a line of copied text, 0123456789 and some more words' | head -c "$2" >"$1"
    tr '[:lower:]' '[:upper:]' <"$1" >"$1.upper"
}

e2e_write_config integer ConvertCase 1
e2e_start
e2e_wait_visible || fail "no window appeared"
e2e_unfocus
e2e_wait_hidden 6 || fail "the window did not fade out after a click elsewhere"

# Converted by the press: the clipboard holds the expected bytes, and the owner lost it.
converted_by_press() { # label expected-file owner-lost-command...
    local label=$1 expected=$2 pressed ms
    shift 2
    e2e_settle
    pressed=$(e2e_now)
    e2e_press ctrl+shift 0.15
    if ! e2e_poll 30 "$@"; then
        fail "$label: the press did not convert the copy within 30 s"
        return 1
    fi
    ms=$(e2e_ms_since "$pressed")
    if timeout 60 xclip -selection clipboard -o 2>/dev/null | cmp -s - "$expected"; then
        echo "ok: $label converted by its press (clipboard replaced ${ms} ms after the press)"
    else
        fail "$label: the clipboard does not hold the whole converted text"
    fi
}

# 10 MB from xclip, which ends once another program takes the clipboard.
make_text "$work/ten.txt" $((10 * 1024 * 1024))
xclip -quiet -selection clipboard -i <"$work/ten.txt" >/dev/null 2>&1 &
xclip_pid=$!
sleep 1 # xclip takes the clipboard
xclip_gone() { ! kill -0 "$xclip_pid" 2>/dev/null; }
converted_by_press "10 MB from xclip" "$work/ten.txt.upper" xclip_gone
kill "$xclip_pid" 2>/dev/null
wait "$xclip_pid" 2>/dev/null

# 10 MB of UTF-8 with characters that have no case, and a byte that is no UTF-8 some 6 MB in: the
# text is decoded as its pieces come, the byte replaced, the rest whole.
line='a line with \xE2\x82\xAC, \xF0\x9F\x98\x80 and \xE2\x80\x94 dashes, 0123456789'
lines=$((5 * 1024 * 1024 / 60))
{
    yes "$(printf "$line")" | head -n "$lines"
    printf 'before\xFFafter\n'
    yes "$(printf "$line")" | head -n "$lines"
} >"$work/mixed.txt"
{
    yes "$(printf "$line")" | head -n "$lines"
    printf 'before\xEF\xBF\xBDafter\n'
    yes "$(printf "$line")" | head -n "$lines"
} | tr '[:lower:]' '[:upper:]' >"$work/mixed.txt.upper"
xclip -quiet -selection clipboard -t UTF8_STRING -i <"$work/mixed.txt" >/dev/null 2>&1 &
xclip_pid=$!
sleep 1
converted_by_press "10 MB of UTF-8 with a stray byte" "$work/mixed.txt.upper" xclip_gone
kill "$xclip_pid" 2>/dev/null
wait "$xclip_pid" 2>/dev/null

# 100 MB from a Qt program.
make_text "$work/hundred.txt" $((100 * 1024 * 1024))
if e2e_owner_start hundred --text-file "$work/hundred.txt"; then
    converted_by_press "100 MB from a Qt program" "$work/hundred.txt.upper" \
        e2e_owner_lost hundred
    e2e_owner_stop hundred
fi
e2e_log_has "did not answer" && fail "a large copy was taken for an owner that did not answer"
e2e_stop
e2e_finish
