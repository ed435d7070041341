#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Undoing a conversion on X11. Another program offers styled text with HTML and a picture; after
# a conversion (tiv-purlex --convert) the clipboard holds plain text only; `tiv-purlex --undo`
# puts the original back: a paster gets the plain text, the HTML and the picture byte for byte,
# and the clipboard is the program's own (the other program stays out of it). A second --undo
# has nothing left to put back. With automatic conversion on, the restored copy stays styled
# until the next copy; a new copy lets the kept content go, and --undo then leaves the new copy
# alone.
#
# Needs TIV_BIN, TIV_RICHOWNER, xclip and an X server in DISPLAY with a window manager; exits 77
# (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup undo
export QT_LOGGING_RULES="tiv.clipboard.debug=true"

later() { QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" "$@" >>"$work/later.log" 2>&1 || fail "tiv-purlex $* failed"; }
targets() { timeout 5 xclip -selection clipboard -o -t TARGETS 2>/dev/null; }
offers() { targets | grep -qx "$1"; }
not_offers() { ! offers "$1"; }

# The original's forms as a paster gets them from the other program.
save_original() {
    e2e_clip_save "$work/original.html" text/html
    e2e_clip_save "$work/original.png" image/png
    e2e_clip_save "$work/original.txt" UTF8_STRING
    [ -s "$work/original.html" ] && [ -s "$work/original.png" ] && [ -s "$work/original.txt" ] ||
        fail "the other program's HTML, picture or text could not be read"
}

# The clipboard holds the original again, byte for byte, owned by this program.
check_restored() { # what
    if ! e2e_poll 10 offers image/png; then
        fail "$1: the picture is not offered again (targets: $(targets | tr '\n' ' '))"
        sed 's/^/    /' "$work/program.log" "$work/later.log"
    fi
    e2e_clip_save "$work/restored.html" text/html
    e2e_clip_save "$work/restored.png" image/png
    e2e_clip_save "$work/restored.txt" UTF8_STRING
    cmp -s "$work/original.html" "$work/restored.html" || fail "$1: the HTML differs from the original"
    cmp -s "$work/original.png" "$work/restored.png" ||
        fail "$1: the picture differs from the original ($(stat -c %s "$work/restored.png") bytes, $(stat -c %s "$work/original.png") before)"
    cmp -s "$work/original.txt" "$work/restored.txt" || fail "$1: the plain text differs from the original"
}

html='<p><b>Rich</b> <i>words</i> &amp; a <span style="color:red">table</span></p>'

# ---- Convert, then undo ---------------------------------------------------------------------

e2e_write_config integer ConvertCase 1
e2e_start
e2e_wait_visible 20 || fail "no window"
e2e_unfocus
e2e_owner_start rich --text "Rich words" --html "$html" --image && e2e_owner_wait_owned rich 1
save_original

later --convert
e2e_wait_for 10 "the conversion" e2e_clip_text_is "RICH WORDS"
e2e_poll 5 not_offers image/png || fail "after the conversion the picture is still offered"
not_offers text/html || fail "after the conversion the HTML is still offered"

later --undo
check_restored "--undo"
e2e_owner_lost rich || fail "the other program owns the clipboard again: the restore is not the program's own"

# Nothing is kept any more: a second undo changes nothing.
printf 'After the undo' | xclip -selection clipboard -i >/dev/null 2>&1
e2e_wait_for 5 "a new copy" e2e_clip_text_is 'After the undo'
later --undo
sleep 0.5
e2e_clip_text_is 'After the undo' || fail "a second --undo changed the clipboard"
e2e_stop
e2e_owner_stop rich

# ---- The owner's very bytes, where they are no clean UTF-8 ----------------------------------------
# A byte order mark and a byte that is no UTF-8: the conversion reads the text without the one and
# with the other replaced, and undo still gives the owner's bytes back, as they were.

e2e_write_config integer ConvertCase 1
e2e_start
e2e_wait_visible 20 || fail "bytes: no window"
e2e_unfocus
printf '\xEF\xBB\xBFcaf\xC3\xA9 \xFF end' >"$work/odd.txt"
xclip -selection clipboard -t UTF8_STRING -i "$work/odd.txt" >/dev/null 2>&1
e2e_wait_for 5 "the copy of odd bytes" e2e_clip_holds "$work/odd.txt"
later --convert
e2e_wait_for 10 "the conversion of odd bytes" e2e_clip_text_is "$(printf 'CAF\xC3\x89 \xEF\xBF\xBD END')"
later --undo
e2e_wait_for 10 "the odd bytes back, as they were" e2e_clip_holds "$work/odd.txt"
e2e_stop

# ---- Automatic conversion leaves the restored copy alone ------------------------------------------

e2e_write_config integer ConvertCase 1 bool SwitchCopy true
e2e_start
e2e_wait_visible 20 || fail "automatic: no window"
e2e_unfocus
e2e_owner_start rich --text "Rich words" --html "$html" --image && e2e_owner_wait_owned rich 1
e2e_wait_for 10 "the automatic conversion" e2e_clip_text_is "RICH WORDS"
later --undo
check_restored "automatic, --undo"
# Given time to convert it again, the restored copy stays as it is.
sleep 2
e2e_clip_text_is "Rich words" || fail "automatic conversion converted the restored copy again"
offers text/html || fail "automatic conversion took the HTML of the restored copy away"

# The next copy converts again, and the kept content goes.
e2e_owner_take rich
e2e_wait_for 10 "the conversion of the next copy" e2e_clip_text_is "RICH WORDS"
printf 'Plain copy' | xclip -selection clipboard -i >/dev/null 2>&1
e2e_wait_for 10 "a plain copy to be converted" e2e_clip_text_is "PLAIN COPY"
# That copy's own original is plain text: undo gives it back, not the styled copy before it.
later --undo
e2e_poll 5 e2e_clip_text_is 'Plain copy' || fail "--undo did not give back the last copy"
not_offers image/png || fail "--undo gave back the copy before the last one"
e2e_stop

# ---- A new copy lets the kept content go ----------------------------------------------------------

e2e_write_config integer ConvertCase 1
e2e_start
e2e_wait_visible 20 || fail "drop: no window"
e2e_unfocus
e2e_owner_take rich
later --convert
e2e_wait_for 10 "the conversion" e2e_clip_text_is "RICH WORDS"
printf 'Newer copy' | xclip -selection clipboard -i >/dev/null 2>&1
e2e_wait_for 5 "the newer copy" e2e_clip_text_is 'Newer copy'
e2e_wait_for 5 "the kept content to go" e2e_log_has 'kept clipboard content is let go'
later --undo
sleep 0.5
e2e_clip_text_is 'Newer copy' || fail "--undo replaced a newer copy by the kept one"
not_offers image/png || fail "--undo put back the kept picture over a newer copy"
e2e_stop

e2e_finish
