#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The panel in a tiling window manager under X11: a private X server with i3, another program's
# window open, then the program. From i3's own tree (i3-msg -t get_tree):
#  - the panel floats at its own size (600 x 200, its content whole), without a title bar or
#    border;
#  - the other window keeps the whole screen, before and after the panel fades out;
#  - a later start brings the panel back floating.
#
# Needs TIV_BIN, TIV_XPROBE (its ordinary window plays the other program), Xvfb, i3 and python3;
# exits 77 (skipped) when one is missing.
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb i3 i3-msg python3 xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if [ -z "${TIV_XPROBE:-}" ] || [ ! -x "$TIV_XPROBE" ]; then
    echo "SKIP: TIV_XPROBE is not built"
    exit 77
fi

# A private X server on a free display number, with i3 and a configuration of its own (no bar,
# no first-start wizard).
i3_dir=$(mktemp -d "${TMPDIR:-/tmp}/tiv-i3-XXXXXX")
xvfb="" i3pid="" other=""
stop_i3() {
    [ -n "$other" ] && kill "$other" 2>/dev/null
    [ -n "$i3pid" ] && kill "$i3pid" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$i3_dir"
}
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$i3_dir/display" >"$i3_dir/xvfb.log" 2>&1 &
xvfb=$!
number=""
for _ in $(seq 100); do
    number=$(tr -dc 0-9 <"$i3_dir/display")
    [ -n "$number" ] && break
    sleep 0.1
done
if [ -z "$number" ]; then
    echo "SKIP: Xvfb did not start"
    stop_i3
    exit 77
fi
export DISPLAY=":$number"
printf '%s\n' '# i3 config file (v4)' 'font pango:DejaVu Sans 8' >"$i3_dir/config"
i3 -c "$i3_dir/config" >"$i3_dir/i3.log" 2>&1 &
i3pid=$!
for _ in $(seq 100); do
    i3-msg -t get_version >/dev/null 2>&1 && break
    sleep 0.1
done

# shellcheck source=lib.sh
source "$here/lib.sh"
e2e_setup panel_float_i3
trap 'e2e_cleanup; stop_i3' EXIT
i3-msg -t get_version >/dev/null 2>&1 || {
    echo "SKIP: i3 did not start"
    tail -5 "$i3_dir/i3.log" "$i3_dir/xvfb.log"
    exit 77
}

# What i3's tree says about a window: "floating W H BORDER" for a floating one, "tiled W H" for
# a tiled one (W H its rectangle), "absent" when i3 does not hold it.
tree_of() { # X window id
    i3-msg -t get_tree | python3 -c '
import json, sys
want = int(sys.argv[1])
def walk(node, floating):
    if node.get("window") == want:
        r = node["rect"]
        if floating:
            print("floating", r["width"], r["height"], node.get("border"))
        else:
            print("tiled", r["width"], r["height"])
        return True
    for child in node.get("nodes", []):
        if walk(child, floating): return True
    for child in node.get("floating_nodes", []):
        if walk(child, True): return True
    return False
if not walk(json.load(sys.stdin), False): print("absent")
' "$1"
}
is_state() { # window expected
    [ "$(tree_of "$1")" = "$2" ]
}

"$TIV_XPROBE" window "another program" >"$work/other.out" 2>&1 &
other=$!
e2e_poll 5 grep -q ready "$work/other.out" || fail "the other program's window did not map"
other_win=$(awk '/ready/ { print $2 }' "$work/other.out")
whole="tiled 1280 800"
e2e_wait_for 5 "the other window to fill the screen" is_state "$other_win" "$whole"

e2e_start
e2e_wait_visible 20 || {
    fail "no window"
    sed 's/^/    /' "$work/program.log"
    e2e_finish
}
panel=$(e2e_window)
e2e_wait_for 5 "i3 to float the panel at 600 x 200 without a border" \
    is_state "$panel" "floating 600 200 none"
echo "panel: $(tree_of "$panel"); other window: $(tree_of "$other_win")"
is_state "$other_win" "$whole" || fail "the other window lost its place: $(tree_of "$other_win")"

e2e_unfocus
e2e_wait_hidden 10 || fail "the panel did not fade out"
is_state "$other_win" "$whole" || fail "after the fade the other window is $(tree_of "$other_win")"
is_state "$panel" absent || fail "after the fade i3 still holds the panel: $(tree_of "$panel")"

QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" --about >"$work/later.log" 2>&1 || fail "tiv-purlex --about failed"
e2e_wait_visible 10 || fail "the later start did not bring the panel back"
e2e_wait_for 5 "the panel to float again" is_state "$panel" "floating 600 200 none"
is_state "$other_win" "$whole" || fail "with the panel back the other window is $(tree_of "$other_win")"

e2e_stop
e2e_finish
