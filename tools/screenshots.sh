#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's screenshots of every page, in a light and in a dark appearance, from the
# real program on a private X desktop (Xvfb, openbox, xcompmgr) and writes them to
# docs/screenshots/<page>-<light|dark>.png, and the first two pages once more with the compositor
# ended (<page>-no-compositor.png). The appearance comes from a stand-in desktop portal
# (tiv_fakeportal, built with the tests) on a private session bus, as a desktop's own portal
# would tell it.
#   tools/screenshots.sh [program] [display]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/bin/tiv-purlex}
display=${2:-:58}
portal=${TIV_FAKEPORTAL:-build/tests/tiv_fakeportal}
out=docs/screenshots

# ---- One appearance, inside its own session bus (the script runs itself there) ----
if [ "${3:-}" = --pages ]; then
    appearance=$4
    # The files' suffix: the appearance, or the name of the pass.
    suffix=${5:-$appearance}
    scheme=2
    [ "$appearance" = dark ] && scheme=1
    data=$(mktemp -d)
    cleanup() {
        [ -n "${app:-}" ] && kill "$app" 2>/dev/null
        [ -n "${fake:-}" ] && kill "$fake" 2>/dev/null
        rm -rf "$data"
    }
    trap cleanup EXIT
    coproc FAKE { "$portal" --color-scheme "$scheme"; }
    fake=$FAKE_PID
    read -r -t 10 ready <&"${FAKE[0]}" && [ "$ready" = ready ] || {
        echo "the stand-in portal did not start" >&2
        exit 1
    }

    XDG_DATA_HOME=$data LANGUAGE=en LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb "$bin" >/dev/null 2>&1 &
    app=$!
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1) && [ -n "$win" ] && break
        sleep 0.1
    done
    eval "$(xdotool getwindowgeometry --shell "$win")"
    # Click the title row: the window is active and stays on the screen.
    xdotool mousemove $((X + 150)) $((Y + 10)) click 1
    sleep 0.5

    shot() { # name height [wait]
        sleep "${3:-0.6}"
        import -window root -crop "640x$(($2 + 40))+$((X - 20))+$((Y - 20))" +repage \
            "$out/$1-$suffix.png"
    }
    header() { # x offset of a header button
        xdotool mousemove $((X + $1 + 8)) $((Y + 14)) click 1
        xdotool mousemove $((X + 300)) $((Y + 10))
    }

    shot information-page 200
    printf '<p><b>Quarterly report</b> — <i>final</i> figures</p>' |
        xclip -selection clipboard -i -t text/html
    sleep 0.3
    xdotool keydown ctrl+shift
    sleep 0.3
    xdotool keyup ctrl+shift
    shot text-page 200
    [ "$suffix" = "$appearance" ] || exit 0
    header 536
    shot button-page 200
    header 576
    shot settings-page 400 1.0
    header 556
    shot about-page 200 1.0
    exit 0
fi

# ---- The desktop, then each appearance ----
mkdir -p "$out"
export DISPLAY=$display
Xvfb "$display" -screen 0 1000x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    [ -n "${comp:-}" ] && kill "$comp" 2>/dev/null
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
xcompmgr >/dev/null 2>&1 &
comp=$!
xsetroot -solid '#6b8cad'
sleep 0.5

for appearance in light dark; do
    dbus-run-session -- bash "$0" "$bin" "$display" --pages "$appearance" 2>/dev/null
done
# A bare X11 desktop: no compositor, the panel shaped and filled opaque.
kill "$comp"
wait "$comp" 2>/dev/null || true
comp=""
sleep 0.5
dbus-run-session -- bash "$0" "$bin" "$display" --pages light no-compositor 2>/dev/null
echo "screenshots in $out"
