#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Undoing a conversion on a Wayland desktop (a private headless sway, the clipboard through
# data-control). A Wayland program (tiv_wlowner) copies styled text with HTML, a picture, plain
# text and a private form; after a conversion (tiv-purlex --convert) the clipboard holds plain
# text only; `tiv-purlex --undo` puts the original back: a Wayland paster (wl-paste) gets every
# type again, each byte for byte, from this program (the other one has ended). A second --undo
# has nothing left to put back. With automatic conversion on, the restored copy stays styled until
# the next copy; a new copy lets the kept content go, and --undo then leaves the new copy alone.
# Run as root, it runs itself again as an unprivileged user (sway never runs as root). Skipped
# (77) when sway, wl-clipboard or Xwayland is missing or sway does not start.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wayland_session.sh
source "$here/wayland_session.sh"
wayland_session "$0" "$@"
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_setup undo-wayland
trap 'e2e_cleanup; wayland_session_stop' EXIT
tests=${TIV_BUILD_DIR:?}/tests
export QT_LOGGING_RULES="tiv.clipboard=true"

later() { timeout 15 "$TIV_BIN" "$@" >>"$work/later.log" 2>&1 || fail "tiv-purlex $* failed"; }
types() { timeout 5 wl-paste --list-types 2>/dev/null | sort; }
offers() { types | grep -qx "$1"; }
not_offers() { ! offers "$1"; }
text_is() { [ "$(timeout 5 wl-paste --no-newline 2>/dev/null)" = "$1" ]; }

# The original: each form its own bytes, the picture larger than a pipe holds.
printf '%s' '<p><b>Rich</b> <i>words</i> &amp; a <span style="color:red">table</span></p>' \
    >"$work/original.text-html"
{
    printf '\x89PNG\r\n\x1a\n'
    head -c 300000 /dev/urandom
} >"$work/original.image-png"
printf '%s' 'Rich words' >"$work/original.text-plain"
printf '\0\1\2private' >"$work/original.application-x-vendor"
original_types=$(printf '%s\n' text/html image/png text/plain 'text/plain;charset=utf-8' \
    UTF8_STRING application/x-vendor | sort)

# A Wayland program copies the original; waits until it holds the clipboard. Its process id is in
# $owner; it ends once another copy replaces its own. What comes next comes at once, as a desktop
# shortcut pressed right after the copy does: before the program may have had the compositor's
# news of it.
copy_original() {
    "$tests/tiv_wlowner" text/html "$work/original.text-html" image/png "$work/original.image-png" \
        'text/plain,text/plain;charset=utf-8,UTF8_STRING' "$work/original.text-plain" \
        application/x-vendor "$work/original.application-x-vendor" >"$work/owner.out" 2>&1 &
    owner=$!
    wayland_owner_ready "$owner" "$work/owner.out"
}
owner_ended() { ! kill -0 "$owner" 2>/dev/null; }
plain_copy() { # text
    printf '%s' "$1" | wl-copy
    e2e_last_press=$(e2e_now)
}

# The clipboard holds the original again, every type byte for byte, served by this program.
check_restored() { # what
    if ! e2e_poll 10 offers image/png; then
        fail "$1: the picture is not offered again (types: $(types | tr '\n' ' '))"
        sed 's/^/    /' "$work/program.log" "$work/later.log"
        return
    fi
    [ "$(types)" = "$original_types" ] ||
        fail "$1: the types differ from the original's: $(types | tr '\n' ' ')"
    owner_ended || fail "$1: the other program still holds the clipboard"
    local type file
    for type in text/html image/png text/plain 'text/plain;charset=utf-8' UTF8_STRING \
        application/x-vendor; do
        file=$work/original.${type//\//-}
        case $type in text/plain* | UTF8_STRING) file=$work/original.text-plain ;; esac
        timeout 5 wl-paste --no-newline --type "$type" >"$work/restored" 2>/dev/null
        cmp -s "$file" "$work/restored" ||
            fail "$1: $type differs from the original ($(stat -c %s "$work/restored") bytes, $(stat -c %s "$file") before)"
    done
}

# ---- Convert, then undo ---------------------------------------------------------------------

e2e_write_config integer ConvertCase 1
e2e_start
e2e_wait_visible || fail "no window appeared on XWayland"
e2e_settle
# Nothing copied yet: a press converts nothing, and the log says what it found.
later --convert
e2e_wait_for 5 "the log of a press on an empty clipboard" \
    e2e_log_has "Nothing converted: no text on the wayland+x11 clipboard"
e2e_settle
copy_original || fail "the Wayland copy did not take the clipboard"
later --convert
e2e_wait_for 10 "the conversion" text_is "RICH WORDS" ||
    sed 's/^/    /' "$work/program.log" "$work/later.log"
not_offers image/png || fail "after the conversion the picture is still offered"
not_offers text/html || fail "after the conversion the HTML is still offered"
e2e_log_has "Kept the clipboard's 6 formats" ||
    fail "the log does not say that the six formats were kept: $(grep -i kept "$work/program.log")"

later --undo
check_restored "--undo" && echo "ok: --undo gives every form back"

# Nothing is kept any more: a second undo changes nothing.
plain_copy 'After the undo'
e2e_wait_for 5 "a new copy" text_is 'After the undo'
later --undo
sleep 0.5
text_is 'After the undo' || fail "a second --undo changed the clipboard"
e2e_stop

# ---- Automatic conversion leaves the restored copy alone ------------------------------------------

e2e_write_config integer ConvertCase 1 bool SwitchCopy true
e2e_start
e2e_wait_visible || fail "automatic: no window"
e2e_settle
copy_original || fail "automatic: the Wayland copy did not take the clipboard"
e2e_wait_for 10 "the automatic conversion" text_is "RICH WORDS"
e2e_last_press=$(e2e_now)
later --undo
check_restored "automatic, --undo"
# Given time to convert it again, the restored copy stays as it is.
sleep 2
text_is "Rich words" || fail "automatic conversion converted the restored copy again"
offers text/html || fail "automatic conversion took the HTML of the restored copy away"
echo "ok: automatic conversion leaves the restored copy styled"

# The next copy converts again, and the kept content goes.
e2e_settle
copy_original || fail "automatic: the next copy did not take the clipboard"
e2e_wait_for 10 "the conversion of the next copy" text_is "RICH WORDS"
e2e_last_press=$(e2e_now)
e2e_settle
plain_copy 'Plain copy'
e2e_wait_for 10 "a plain copy to be converted" text_is "PLAIN COPY"
# That copy's own original is plain text: undo gives it back, not the styled copy before it.
later --undo
e2e_poll 5 text_is 'Plain copy' || fail "--undo did not give back the last copy"
not_offers image/png || fail "--undo gave back the copy before the last one"
e2e_stop

# ---- A new copy lets the kept content go ----------------------------------------------------------

e2e_write_config integer ConvertCase 1
e2e_start
e2e_wait_visible || fail "drop: no window"
e2e_settle
copy_original || fail "drop: the Wayland copy did not take the clipboard"
later --convert
e2e_wait_for 10 "the conversion" text_is "RICH WORDS" ||
    sed 's/^/    /' "$work/program.log" "$work/later.log"
plain_copy 'Newer copy'
e2e_wait_for 5 "the newer copy" text_is 'Newer copy'
e2e_wait_for 5 "the kept content to go" e2e_log_has 'kept clipboard content is let go'
later --undo
sleep 0.5
text_is 'Newer copy' || fail "--undo replaced a newer copy by the kept one"
not_offers image/png || fail "--undo put back the kept picture over a newer copy"
e2e_stop

e2e_finish
