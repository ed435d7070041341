#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a private X desktop (Xvfb, openbox, xcompmgr) for looking at the program by hand:
#   eval "$(tools/desktop.sh start :55)"   # exports DISPLAY
#   tools/desktop.sh stop :55              # ends the three programs it started
set -euo pipefail
cmd=${1:-start}
display=${2:-:55}
n=${display#:}
pids="${TMPDIR:-/tmp}/tiv-desktop-$n.pids"
case "$cmd" in
start)
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$pids"
    for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    echo $! >>"$pids"
    DISPLAY="$display" xcompmgr >/dev/null 2>&1 &
    echo $! >>"$pids"
    # A grey desktop so the translucent panel shows against something.
    DISPLAY="$display" xsetroot -solid '#5a7a9a' 2>/dev/null || true
    sleep 0.5
    echo "export DISPLAY=$display"
    ;;
stop)
    # Only the processes this script started for that display, newest first.
    [ -f "$pids" ] && tac "$pids" | xargs -r kill 2>/dev/null || true
    rm -f "$pids"
    ;;
esac
