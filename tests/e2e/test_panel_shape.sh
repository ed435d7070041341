#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The panel on an X11 desktop without a compositing manager (plain openbox), read from the
# screen's pixels over a backdrop of one colour:
#  - its corners show the desktop, not black: the window is shaped to its rounded outline;
#  - inside, an opaque dark fill with light text on it;
#  - a compositor started while the program runs is followed at the next show (the window gives
#    up its shape and is translucent), and so is its end (the shape comes back).
#
# Needs TIV_BIN, TIV_XPROBE and an X server in DISPLAY with a window manager (openbox); exits 77
# (skipped) without a display, without the probe, or when a compositor already runs there. The
# part with a compositor needs xcompmgr.
source "$(dirname "$0")/lib.sh"
e2e_setup panel_shape
if [ -z "${TIV_XPROBE:-}" ] || [ ! -x "$TIV_XPROBE" ]; then
    echo "SKIP: TIV_XPROBE is not built"
    exit 77
fi
if [ "$("$TIV_XPROBE" compositor)" != 0 ]; then
    echo "SKIP: a compositing manager already runs on $DISPLAY"
    exit 77
fi
backdrop_colour=3A7BD5
backdrop="" compositor=""
trap 'e2e_cleanup; [ -n "$backdrop" ] && kill "$backdrop" 2>/dev/null; [ -n "$compositor" ] && kill "$compositor" 2>/dev/null' EXIT
"$TIV_XPROBE" backdrop "$backdrop_colour" >"$work/backdrop.out" 2>&1 &
backdrop=$!
e2e_poll 5 grep -q ready "$work/backdrop.out" || fail "the backdrop did not show"

later() { QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" "$@" >>"$work/later.log" 2>&1 || fail "tiv-purlex $* failed"; }

# The panel's place on the screen: x y w h.
place() { e2e_geometry "$(e2e_window)"; }
pixel() { "$TIV_XPROBE" pixels "$1" "$2"; }
# The panel has been drawn: its middle is no longer the backdrop.
drawn() {
    local x y w h
    read -r x y w h < <(place) || return 1
    [ "$(pixel $((x + w / 2)) $((y + h / 2)))" != "$backdrop_colour" ]
}
shaped() { [ "$("$TIV_XPROBE" shaped "$(e2e_window)")" = "$1" ]; }

# The corners' outermost pixels are the backdrop's; the panel's edge a few pixels in is not.
check_corners() { # moment
    local x y w h r b corner seen
    read -r x y w h < <(place)
    r=$((x + w - 1)) b=$((y + h - 1))
    for corner in "$x $y" "$((x + 1)) $((y + 1))" "$r $y" "$((r - 1)) $((y + 1))" "$x $b" \
        "$((x + 1)) $((b - 1))" "$r $b" "$((r - 1)) $((b - 1))"; do
        # shellcheck disable=SC2086 # two numbers
        seen=$(pixel $corner)
        [ "$seen" = "$backdrop_colour" ] || fail "$1: the corner pixel at $corner is $seen, not the desktop's $backdrop_colour"
    done
    seen=$(pixel $((x + w / 2)) $((y + 1)))
    [ "$seen" != "$backdrop_colour" ] || fail "$1: the top edge's middle shows the desktop"
}

e2e_start
e2e_wait_visible 20 || {
    fail "no window"
    sed 's/^/    /' "$work/program.log"
    e2e_finish
}
e2e_wait_for 5 "the panel to be drawn" drawn

# ---- No compositor ----
e2e_wait_for 5 "the panel to be shaped" shaped 1
check_corners "no compositor"
read -r x y w h < <(place)
# The fill: opaque and dark; the information page's text: light, legible on it.
read -r light dark same < <("$TIV_XPROBE" census "$x" "$y" "$w" "$h" "$backdrop_colour")
area=$((w * h))
echo "no compositor: of $area pixels, $light light, $dark dark, $same the desktop's"
[ "$dark" -ge $((area / 2)) ] || fail "the panel's fill is not dark and opaque ($dark of $area pixels dark)"
[ "$light" -ge 300 ] || fail "no legible light text on the panel ($light light pixels)"
[ "$same" -le 200 ] || fail "the desktop shows through the panel ($same pixels of its colour)"

# ---- A compositor starts: the next show is translucent and unshaped ----
if command -v xcompmgr >/dev/null; then
    xcompmgr >"$work/xcompmgr.log" 2>&1 &
    compositor=$!
    e2e_wait_for 5 "xcompmgr to take the screen" bash -c '[ "$("$0" compositor)" = 1 ]' "$TIV_XPROBE"
    e2e_unfocus
    e2e_wait_hidden 10 || fail "the panel did not fade out"
    later --about
    e2e_wait_visible 10 || fail "the panel did not come back"
    e2e_wait_for 5 "the panel to give up its shape under a compositor" shaped 0
    e2e_wait_for 5 "the panel to be drawn" drawn
    check_corners "compositor"
    read -r x y w h < <(place)
    # Translucent: the backdrop's blue shows through the black fill.
    fill=$(pixel $((x + 3)) $((y + h / 2)))
    [ "${fill:4:2}" != 00 ] && [ "$fill" != "$backdrop_colour" ] ||
        fail "with a compositor the fill at the left edge is $fill, not translucent over $backdrop_colour"

    # ---- It ends: the next show takes the shape again ----
    kill "$compositor"
    wait "$compositor" 2>/dev/null
    compositor=""
    e2e_wait_for 5 "the compositor to go" bash -c '[ "$("$0" compositor)" = 0 ]' "$TIV_XPROBE"
    e2e_unfocus
    e2e_wait_hidden 10 || fail "the panel did not fade out"
    later --about
    e2e_wait_visible 10 || fail "the panel did not come back"
    e2e_wait_for 5 "the panel to be shaped again" shaped 1
    e2e_wait_for 5 "the panel to be drawn" drawn
    check_corners "compositor ended"
else
    echo "note: xcompmgr is not installed; the switch to a compositor is not checked"
fi

e2e_stop
e2e_finish
