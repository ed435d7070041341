#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a flood of clipboard owners costs the program: with automatic conversion on, another
# program takes the clipboard RATE times a second (default 1000) for SECONDS seconds (default 5);
# prints the program's CPU share of one core meanwhile (user + system time from /proc/PID/stat)
# beside the flooding program's own (and, on Wayland, the compositor's), then whether the copy
# made right after the flood is still converted.
#
#   DISPLAY=:N bash bench/clipboard_flood.sh [RATE] [SECONDS]
#       X11: tiv_clipboardflood takes the X selection by turns with two windows of its own.
#   bash bench/clipboard_flood.sh wayland [RATE] [SECONDS]
#       Wayland: a private headless sway (as the Wayland end-to-end test starts it; run as root,
#       as an unprivileged user of its own), the window through XWayland; tiv_wlflood puts a new
#       copy on the clipboard through data-control each time.
#
# (TIV_BUILD_DIR: the build, default build/)
here=$(cd "$(dirname "$0")" && pwd)
export TIV_BUILD_DIR=${TIV_BUILD_DIR:-$here/../build}
export TIV_BIN=${TIV_BIN:-$TIV_BUILD_DIR/bin/tiv-purlex}
export TIV_E2E_DIR=${TIV_E2E_DIR:-$here/../tests/e2e}
export TIV_RICHOWNER=${TIV_RICHOWNER:-$TIV_BUILD_DIR/tests/tiv_richowner}
wayland=0
if [ "${1:-}" = wayland ]; then
    wayland=1
    # shellcheck source=../tests/e2e/wayland_session.sh
    source "$TIV_E2E_DIR/wayland_session.sh"
    wayland_session "$0" "$@"
    shift
fi
rate=${1:-1000}
seconds=${2:-5}
# shellcheck source=../tests/e2e/lib.sh
source "$TIV_E2E_DIR/lib.sh"
e2e_setup clipboard_flood
if [ "$wayland" = 1 ]; then
    trap 'e2e_cleanup; wayland_session_stop' EXIT
    flooder=$TIV_BUILD_DIR/tests/tiv_wlflood
else
    flooder=$TIV_BUILD_DIR/tests/tiv_clipboardflood
fi
[ -x "$flooder" ] || {
    echo "missing $flooder: build the tests first" >&2
    exit 1
}

cpu_ticks() { # pid: utime + stime
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

e2e_data_home "$work/flood"
e2e_write_config bool SwitchCopy true
e2e_start
e2e_wait_visible 30 || fail "no window appeared"
e2e_settle
before=$(cpu_ticks "$pid")
if [ "$wayland" = 1 ]; then
    sway_before=$(cpu_ticks "$wayland_sway_pid")
fi
started=$EPOCHREALTIME
"$flooder" "$rate" "$seconds" >"$work/flood.out"
ended=$EPOCHREALTIME
after=$(cpu_ticks "$pid")
read -r takes flooder_cpu < <(awk '/^done/ { print $2, $3 }' "$work/flood.out")
compositor=""
if [ "$wayland" = 1 ]; then
    compositor=$(awk -v t=$(($(cpu_ticks "$wayland_sway_pid") - sway_before)) \
        -v hz="$(getconf CLK_TCK)" -v a="$started" -v b="$ended" \
        'BEGIN { printf ", the compositor %.1f %%", 100 * t / hz / (b - a) }')
fi
awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v a="$started" -v b="$ended" \
    -v rate="$rate" -v takes="${takes:-0}" -v flood="${flooder_cpu:-0}" \
    -v rest="$compositor" \
    'BEGIN {
        printf "%s owner changes (%d a second) in %.1f s: the program used %.1f %% of a core", takes, rate, b - a, 100 * t / hz / (b - a)
        printf "; the flooding program %.1f %%%s\n", 100 * flood / (b - a), rest
    }'

e2e_settle
printf 'after the flood' >"$work/last.txt"
printf '<p>after <b>the</b> flood</p>' >"$work/last.html"
if [ "$wayland" = 1 ]; then
    # A Wayland program's styled copy; it ends once another copy (the conversion) replaced it.
    "$TIV_BUILD_DIR/tests/tiv_wlowner" text/html "$work/last.html" >"$work/last.out" 2>&1 &
    owner=$!
    if wayland_owner_ready "$owner" "$work/last.out" &&
        e2e_poll 5 bash -c "! kill -0 $owner 2>/dev/null"; then
        echo "the copy right after the flood: converted"
    else
        fail "the copy right after the flood was not converted within 5 s"
    fi
    kill "$owner" 2>/dev/null
    wait "$owner" 2>/dev/null
elif e2e_owner_start last --text-file "$work/last.txt" --html-file "$work/last.html"; then
    if e2e_owner_wait_lost last 5; then
        echo "the copy right after the flood: converted"
    else
        fail "the copy right after the flood was not converted within 5 s"
    fi
    e2e_owner_stop last
fi
e2e_stop
e2e_finish
