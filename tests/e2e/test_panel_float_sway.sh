#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The panel in a tiling Wayland compositor: a private headless sway with XWayland, a Wayland
# program's window (foot) open, then the program, whose window goes through XWayland. From sway's
# own tree (swaymsg -t get_tree):
#  - the panel floats at its own size (600 x 200, its content whole), without a title bar;
#  - the Wayland window keeps the whole output, before and after the panel fades out;
#  - a later start brings the panel back floating.
# Run as root, it runs itself again as an unprivileged user (sway never runs as root). Skipped
# (77) when sway, Xwayland, foot or python3 is missing or sway does not start.
here=$(cd "$(dirname "$0")" && pwd)
for tool in foot swaymsg python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
# shellcheck source=wayland_session.sh
source "$here/wayland_session.sh"
wayland_session "$0" "$@"
# sway's own socket, in its runtime folder (the end-to-end helpers give the program another one).
SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit)
export SWAYSOCK
sway_runtime=$XDG_RUNTIME_DIR
# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_setup panel_float_sway
foot_pid=""
trap 'e2e_cleanup; [ -n "$foot_pid" ] && kill "$foot_pid" 2>/dev/null; wayland_session_stop' EXIT

# What sway's tree says about a view, found by its X11 window id or its Wayland app_id:
# "floating W H BORDER" or "tiled W H" (W H its rectangle), "whole" for a tiled view that fills
# its workspace (with its title bar), "absent" when sway does not hold it.
tree_of() { # window-id | app_id
    swaymsg -t get_tree | python3 -c '
import json, sys
want = sys.argv[1]
def matches(node):
    return str(node.get("window")) == want or node.get("app_id") == want
def walk(node, floating, workspace):
    if node.get("type") == "workspace":
        workspace = node["rect"]
    if matches(node):
        r = node["rect"]
        if floating:
            print("floating", r["width"], r["height"], node.get("border"))
        elif workspace and r["width"] == workspace["width"] and \
                r["height"] + node.get("deco_rect", {}).get("height", 0) == workspace["height"]:
            print("whole")
        else:
            print("tiled", r["width"], r["height"])
        return True
    for child in node.get("nodes", []):
        if walk(child, floating, workspace): return True
    for child in node.get("floating_nodes", []):
        if walk(child, True, workspace): return True
    return False
if not walk(json.load(sys.stdin), False, None): print("absent")
' "$1"
}
is_state() { # view expected...
    local view=$1
    shift
    local state
    state=$(tree_of "$view")
    for expected in "$@"; do
        [ "$state" = "$expected" ] && return 0
    done
    return 1
}
# The panel floats at its size with no title bar: sway draws none for a window that asks for
# none (csd), nor with the border "none".
panel_floats() { is_state "$1" "floating 600 200 csd" "floating 600 200 none"; }

# foot is the user's Wayland program here, not what is tested. It is given a command of its own:
# without one it starts the user's login shell, and the test user's is nologin (or, with no SHELL
# in the environment, whatever the password file says), which ends at once and takes the window
# with it. When it still does not come up, it gets a second start, and what it said is shown.
start_foot() {
    XDG_RUNTIME_DIR=$sway_runtime LANG=C.UTF-8 foot -o 'font=DejaVu Sans Mono:size=8' \
        sleep 3600 >>"$work/foot.log" 2>&1 &
    foot_pid=$!
}
start_foot
if ! e2e_poll 15 is_state foot whole; then
    echo "foot is $(tree_of foot) after 15 s; its output:"
    sed 's/^/    /' "$work/foot.log"
    if ! kill -0 "$foot_pid" 2>/dev/null; then
        start_foot
    fi
    e2e_wait_for 15 "the Wayland window to fill the output" is_state foot whole ||
        sed 's/^/    /' "$work/foot.log"
fi

e2e_start
e2e_wait_visible 20 || {
    fail "no window on XWayland"
    sed 's/^/    /' "$work/program.log"
    e2e_finish
}
panel=$(e2e_window)
e2e_wait_for 5 "sway to float the panel at 600 x 200 without a title bar" panel_floats "$panel"
echo "panel: $(tree_of "$panel"); Wayland window: $(tree_of foot)"
is_state foot whole || fail "the Wayland window lost its place: $(tree_of foot)"

# The user goes back to the Wayland window: the panel fades out, and leaves no tile behind.
swaymsg '[app_id=foot] focus' >/dev/null
e2e_wait_hidden 10 || fail "the panel did not fade out"
is_state foot whole || fail "after the fade the Wayland window is $(tree_of foot)"
is_state "$panel" absent || fail "after the fade sway still holds the panel: $(tree_of "$panel")"

QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" --about >"$work/later.log" 2>&1 || fail "tiv-purlex --about failed"
e2e_wait_visible 10 || fail "the later start did not bring the panel back"
e2e_wait_for 5 "the panel to float again" panel_floats "$panel"
is_state foot whole || fail "with the panel back the Wayland window is $(tree_of foot)"

e2e_stop
e2e_finish
