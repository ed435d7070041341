#!/usr/bin/env bash
# Starts a private X desktop (Xvfb, openbox, xcompmgr) for looking at the program by hand:
#   eval "$(tools/desktop.sh start :55)"   # exports DISPLAY, prints pids
#   tools/desktop.sh stop :55
set -euo pipefail
cmd=${1:-start}
display=${2:-:55}
n=${display#:}
case "$cmd" in
start)
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    DISPLAY="$display" openbox >/dev/null 2>&1 &
    DISPLAY="$display" xcompmgr >/dev/null 2>&1 &
    # A grey desktop so the translucent panel shows against something.
    DISPLAY="$display" xsetroot -solid '#5a7a9a' 2>/dev/null || true
    sleep 0.5
    echo "export DISPLAY=$display"
    ;;
stop)
    pkill -f "xcompmgr" -u "$(id -u)" 2>/dev/null || true
    pkill -f "Xvfb $display" 2>/dev/null || true
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    ;;
esac
