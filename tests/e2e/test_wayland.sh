#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a Wayland desktop: a private headless sway (wlroots) with XWayland, where the
# window runs through XWayland and the clipboard goes through the compositor's data-control
# protocol. Wayland programs are played by wl-copy/wl-paste and by tiv_wlowner (a copy with
# exactly the mime types it is given). Checks:
#  - the Wayland clipboard reader against those programs (tst_tivwaylandclipboard);
#  - the program says it uses data-control, and with automatic conversion on it converts a
#    Wayland program's HTML-only copy to plain text: afterwards the clipboard offers plain text
#    only, and Wayland programs paste the converted text;
#  - a Wayland owner that never sends its data does not freeze the window: the next copy is
#    converted, and a quit signal is handled at once;
#  - converting on request (the --convert remote action) with a saved upper case.
# Run as root, it runs itself again as an unprivileged user (sway never runs as root). Skipped
# (77) when sway, wl-clipboard or Xwayland is missing or sway does not start.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wayland_session.sh
source "$here/wayland_session.sh"
wayland_session "$0" "$@"
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_setup wayland
trap 'e2e_cleanup; wayland_session_stop' EXIT
tests=${TIV_BUILD_DIR:?}/tests
# The longest a quit signal may take to end the program while a silent owner holds the
# clipboard: far above the window's own work, below what a read waiting for the owner (1 s) adds.
quit_ms=600

# ---- The reader against Wayland programs ----
if QT_QPA_PLATFORM=offscreen "$tests/tst_tivwaylandclipboard" >"$work/reader.log" 2>&1; then
    echo "ok: the Wayland clipboard reader ($(grep -o 'Totals:.*' "$work/reader.log"))"
else
    cat "$work/reader.log"
    fail "the Wayland clipboard reader's test"
fi
# The clipboard contract, against the session's compositor (and the tests' own).
if QT_QPA_PLATFORM=offscreen "$tests/tst_tivclipboardcontract" >"$work/contract.log" 2>&1 &&
    grep -q 'backend: wayland (session)' "$work/contract.log"; then
    echo "ok: the clipboard contract ($(grep -o 'Totals:.*' "$work/contract.log"))"
else
    cat "$work/contract.log"
    fail "the clipboard contract against the session's compositor"
fi

# A Wayland program copies HTML only; waits until something else (the program's conversion)
# has replaced it. The owner's process id is in $owner.
wayland_copy_html() { # html-file
    "$tests/tiv_wlowner" text/html "$1" >"$work/owner.out" 2>&1 &
    owner=$!
    wayland_owner_ready "$owner" "$work/owner.out" || return
}
# Waits until the owner's copy has been replaced (it ends when cancelled).
wayland_copy_replaced() { # seconds
    local deadline=$((SECONDS + $1))
    while kill -0 "$owner" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
    wait "$owner" 2>/dev/null
    return 0
}
wayland_owner_end() {
    [ -n "${owner:-}" ] && kill "$owner" 2>/dev/null && wait "$owner" 2>/dev/null
    owner=""
}
expect_plain_only() { # label expected
    local types pasted
    types=$(wl-paste --list-types 2>/dev/null | sort | tr '\n' ' ')
    pasted=$(wl-paste --no-newline 2>/dev/null)
    # Our own offer lists UTF8_STRING and the two text/plain types; the result is also written
    # to the X11 side, and when the compositor hands that copy back to Wayland, XWayland's offer
    # names the plain-text types its own way. Either way, nothing but plain text.
    if [ -z "$types" ] ||
        printf '%s\n' $types | grep -qvxE 'UTF8_STRING|STRING|TEXT|text/plain|text/plain;charset=utf-8'; then
        fail "$1: the clipboard offers [$types], not plain text only"
    elif [ "$pasted" != "$2" ]; then
        fail "$1: pasted [$pasted], expected [$2]"
    else
        return 0
    fi
    return 1
}

# ---- Automatic conversion of Wayland programs' copies ----
e2e_write_config bool SwitchCopy true
e2e_start
e2e_wait_visible || fail "no window appeared on XWayland"
e2e_poll 5 e2e_log_has "zwlr_data_control_manager_v1"
grep -q "data-control" "$work/program.log" &&
    grep -q "zwlr_data_control_manager_v1" "$work/program.log" ||
    fail "the program does not say it uses data-control: $(cat "$work/program.log")"

while IFS='|' read -r name html expected; do
    [ -n "$name" ] || continue
    e2e_settle
    printf '%s' "$html" >"$work/copy.html"
    if ! wayland_copy_html "$work/copy.html"; then
        fail "$name: the Wayland copy did not take the clipboard"
        continue
    fi
    if wayland_copy_replaced 5; then
        expect_plain_only "$name" "$expected" && echo "ok: $name"
    else
        fail "$name: not converted within 5 s"
    fi
    e2e_last_press=$(e2e_now)
    wayland_owner_end
done <<'CASES'
HTML-only copy of styled words|<p>Bonjour <b>le monde</b></p>|Bonjour le monde
HTML-only copy with entities and accents|<i>Cr&egrave;me</i> &amp; <b>brûlée</b> ✓|Crème & brûlée ✓
CASES

# ---- A Wayland owner that never sends its data ----
# The window must not wait for it: the next copy is converted at once, and a quit signal sent
# while the automatic conversion's read of a silent copy is going on is handled at once (a
# window waiting for the owner would answer it only after the read's timeout, 1 s).
silent_copy() {
    printf '%s' '<b>never sent</b>' >"$work/silent.html"
    "$tests/tiv_wlowner" text/html "$work/silent.html" --silent >"$work/owner.out" 2>&1 &
    owner=$!
    wayland_owner_ready "$owner" "$work/owner.out" || return
}
e2e_settle
silent_copy || fail "silent owner: its copy did not take the clipboard"
sleep 0.3 # what is checked: nothing replaces the silent copy meanwhile
kill -0 "$owner" 2>/dev/null || fail "silent owner: its copy was replaced although it sent nothing"
silent_owner=$owner
# The silent copy counted as a trigger (a new clipboard text: none): the next copy must come more
# than a second later to count as a single one.
e2e_last_press=$(e2e_now)
e2e_settle
printf '%s' '<p>after <u>silence</u></p>' >"$work/copy.html"
if wayland_copy_html "$work/copy.html" && wayland_copy_replaced 5; then
    expect_plain_only "the copy after a silent owner" "after silence" &&
        echo "ok: the copy after a silent owner is converted"
else
    fail "the copy after a silent owner: not converted within 5 s"
fi
wayland_owner_end
kill "$silent_owner" 2>/dev/null
e2e_last_press=$(e2e_now)
e2e_settle
silent_copy || fail "silent owner, second: its copy did not take the clipboard"
sleep 0.15 # the automatic check's read of the silent copy is under way (the owner tells nothing)
asked=$(e2e_now)
e2e_stop || fail "the program did not end cleanly while a silent owner held the clipboard"
took=$(e2e_ms_since "$asked")
wayland_owner_end
# The same quit with nobody holding the clipboard back: what closing and saving take anyway.
e2e_data_home "$work/baseline"
e2e_start
e2e_wait_visible || fail "no window appeared (baseline)"
e2e_settle
asked=$(e2e_now)
e2e_stop || fail "the program did not end cleanly (baseline)"
baseline=$(e2e_ms_since "$asked")
if [ "$took" -gt "$quit_ms" ]; then
    fail "silent owner: the window took $took ms to handle a quit signal (without one: $baseline ms)"
else
    echo "ok: a silent Wayland owner does not freeze the window (quit signal handled in $took ms;" \
        "without the owner $baseline ms)"
fi

# ---- Converting on request: the remote action a desktop shortcut runs ----
e2e_data_home "$work/remote"
e2e_write_config integer ConvertCase 1
e2e_start
e2e_wait_visible || fail "no window appeared (remote action)"
e2e_settle
printf '%s' '<p>stra&szlig;e <b>und</b> Weg</p>' >"$work/copy.html"
if wayland_copy_html "$work/copy.html"; then
    sleep 1.5 # what is checked: nothing converts the copy without the action meanwhile
    kill -0 "$owner" 2>/dev/null || fail "--convert: the copy was converted without the action"
    "$TIV_BIN" --convert >"$work/remote.log" 2>&1 || fail "--convert: exit status $?"
    if wayland_copy_replaced 5; then
        expect_plain_only "--convert with a saved upper case" "STRASSE UND WEG" &&
            echo "ok: --convert converts a Wayland copy with the saved case"
    else
        fail "--convert: the copy was not converted within 5 s"
    fi
else
    fail "--convert: the Wayland copy did not take the clipboard"
fi
wayland_owner_end
e2e_stop || fail "the program did not end cleanly (remote action)"
e2e_finish
