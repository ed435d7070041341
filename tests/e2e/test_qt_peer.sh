#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Another Qt program on the desktop (tiv_qtpeer) that knows of the clipboard only what Qt tells
# it. With automatic conversion on, the program converts that program's styled copy at once;
# the Qt program must then hear that it lost the clipboard (QClipboard::changed, ownsClipboard()
# false) and its own paste must give the plain text. Three rounds: the copy at start, a copy
# taken again right after, and a copy after the window has faded out.
#
# Needs TIV_BIN, TIV_QTPEER and an X server in DISPLAY with a window manager, plus xdotool and
# xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup qt_peer

if [ -z "${TIV_QTPEER:-}" ] || [ ! -x "$TIV_QTPEER" ]; then
    echo "FAIL: TIV_QTPEER is not set to the Qt peer tool (${TIV_QTPEER:-unset})"
    exit 1
fi

peer_pid=""
peer_fd=""
peer_stop() {
    if [ -n "$peer_pid" ]; then
        kill "$peer_pid" 2>/dev/null
        wait "$peer_pid" 2>/dev/null
    fi
    [ -n "$peer_fd" ] && exec {peer_fd}>&-
    peer_pid=""
    peer_fd=""
}
trap 'peer_stop; e2e_cleanup' EXIT

# The peer's output lines of one kind, newest last.
peer_lines() { grep "^$1 " "$work/peer.out"; }
peer_count() { peer_lines "$1" | wc -l; }
# Sends a command and waits for the answer line of that kind; prints its value.
peer_ask() { # command
    local before deadline=$((SECONDS + 5))
    before=$(peer_count "$1")
    echo "$1" >&"$peer_fd"
    until [ "$(peer_count "$1")" -gt "$before" ]; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.02
    done
    peer_lines "$1" | tail -n 1 | cut -d' ' -f2-
}
peer_wait() { # kind count [seconds]
    local deadline=$((SECONDS + ${3:-5}))
    until [ "$(peer_count "$1")" -ge "$2" ]; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.02
    done
}

# Each round: the peer copies styled text (a new text each round, as the same text copied again
# is no change); the program converts it by itself.
check_round() { # round
    local owned expected="Rich words"
    owned=$(peer_count owned)
    if [ "$1" -gt 1 ]; then
        expected="Rich words $1"
        echo take >&"$peer_fd"
        if ! peer_wait owned $((owned + 1)); then
            fail "round $1: the Qt program could not take the clipboard"
            return
        fi
    fi
    # The conversion leaves only plain text on the clipboard.
    local deadline=$((SECONDS + 5))
    while :; do
        e2e_clip_save "$work/targets.txt" TARGETS
        grep -qx 'text/html' "$work/targets.txt" || break
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "round $1: the program did not convert the Qt program's copy"
            return
        fi
        sleep 0.05
    done
    deadline=$((SECONDS + 3))
    # A change notice saying it no longer owns the clipboard, after it last took it.
    until awk '$1 == "owned" { n = 0 } $1 == "changed" && $3 == 0 { n++ } END { exit !n }' \
        "$work/peer.out"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "round $1: the Qt program was never told that it lost the clipboard"
            sed 's/^/    /' "$work/peer.out"
            break
        fi
        sleep 0.02
    done
    [ "$(peer_ask owns)" = 0 ] || fail "round $1: the Qt program still thinks it owns the clipboard"
    local pasted
    pasted=$(peer_ask paste)
    [ "$pasted" = "$expected" ] || fail "round $1: the Qt program pastes '$pasted'"
}

e2e_write_config bool SwitchCopy true
e2e_start
e2e_wait_visible || fail "the program showed no window"
e2e_unfocus
e2e_settle

mkfifo "$work/peer.in"
exec {peer_fd}<>"$work/peer.in"
QT_QPA_PLATFORM=xcb "$TIV_QTPEER" --text "Rich words" --html "<b>Rich</b> words" \
    <&"$peer_fd" >"$work/peer.out" 2>"$work/peer.err" &
peer_pid=$!
peer_wait owned 1 || fail "the Qt program could not copy"

check_round 1
# Copies follow each other at once: every copy converts, however close to the one before.
check_round 2
e2e_wait_hidden 10 || fail "the window did not fade out"
check_round 3

peer_stop
e2e_stop || fail "the program did not end cleanly"
e2e_finish
