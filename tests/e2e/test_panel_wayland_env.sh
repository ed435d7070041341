#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A session that exports QT_QPA_PLATFORM=wayland for every Qt program:
#  - with an X server in DISPLAY the program still shows its window (through xcb), says why in
#    one line, and ends normally;
#  - without one it says in one line what is missing and ends with 1, never with Qt's abort.
#
# Needs TIV_BIN and an X server in DISPLAY; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup wayland_env

# platform asked for
while read -r platform; do
    QT_QPA_PLATFORM=$platform "$TIV_BIN" >"$work/program.log" 2>&1 &
    pid=$!
    if e2e_wait_visible 20; then
        echo "ok: $platform with DISPLAY: the window is on the X server"
    else
        fail "$platform with DISPLAY: no window"
    fi
    e2e_log_has "QT_QPA_PLATFORM=$platform.*xcb" || fail "$platform with DISPLAY: no line saying the window runs through xcb"
    e2e_stop
    sed 's/^/    /' "$work/program.log"

    env -u DISPLAY QT_QPA_PLATFORM="$platform" WAYLAND_DISPLAY= timeout 20 "$TIV_BIN" \
        >"$work/alone.out" 2>"$work/alone.err"
    status=$?
    lines=$(wc -l <"$work/alone.err")
    if [ "$status" -ne 1 ]; then
        fail "$platform without DISPLAY: ended with $status, not 1"
    elif [ "$lines" -ne 1 ] || ! grep -q "DISPLAY" "$work/alone.err"; then
        fail "$platform without DISPLAY: not one line naming DISPLAY ($lines lines)"
    else
        echo "ok: $platform without DISPLAY: $(cat "$work/alone.err")"
    fi
done <<'TABLE'
wayland
wayland-egl
TABLE

e2e_finish
