#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's conversions on each Wayland desktop the tests start (headless GNOME, KDE Plasma,
# sway; see tests/e2e/desktop_lib.sh), side by side with what a user does by hand on the same
# desktop, `wl-paste | wl-copy`. Medians of REPEAT runs (default 5), in milliseconds:
#   automatic   a Wayland program's HTML-only copy held -> the program's copy replaced it
#               (automatic conversion on)
#   --convert   `tiv-purlex --convert` run -> a Wayland program pastes the converted text
#   by hand     `wl-paste -t text/html | wl-copy` run -> a Wayland program pastes its text
#   X11 copy    an X11 program's rich copy held, a Wayland window active -> the program's copy
#               replaced it (automatic conversion on; on KDE the compositor keeps such a copy from
#               Wayland programs, and the program sees it through XWayland)
# A desktop that cannot start here is reported as skipped.
#
#   bash bench/clipboard_desktops.sh [DESKTOP...]   (TIV_BUILD_DIR: the build, default build/)
here=$(cd "$(dirname "$0")" && pwd)
export TIV_BUILD_DIR=${TIV_BUILD_DIR:-$here/../build}
export TIV_BIN=${TIV_BIN:-$TIV_BUILD_DIR/bin/tiv-purlex}
repeat=${REPEAT:-5}

if [ "${1:-}" != --one ]; then
    desktops=("$@")
    [ ${#desktops[@]} -gt 0 ] || desktops=(gnome kde sway)
    printf '%-8s %12s %12s %12s %12s   (ms, median of %d)\n' desktop automatic --convert "by hand" \
        "X11 copy" "$repeat"
    for d in "${desktops[@]}"; do
        line=$(bash "$0" --one "$d" 2>"${TMPDIR:-/tmp}/tiv-bench-desktop-$d.err" | tail -n 1)
        case $line in
        figures*) read -r _ a c h x <<<"$line" && printf '%-8s %12s %12s %12s %12s\n' "$d" "$a" "$c" "$h" "$x" ;;
        *) printf '%-8s %s\n' "$d" "${line:-failed: $(tail -n 3 "${TMPDIR:-/tmp}/tiv-bench-desktop-$d.err")}" ;;
        esac
        rm -f "${TMPDIR:-/tmp}/tiv-bench-desktop-$d.err"
    done
    exit 0
fi

# One desktop, as its test runs it (as an unprivileged user when started by root).
shift
# shellcheck source=../tests/e2e/desktop_lib.sh
source "$here/../tests/e2e/desktop_lib.sh" 2>/dev/null || source "$TIV_E2E_DIR/desktop_lib.sh"
case $1 in
gnome) desktop_copier_tool=wlcopy ;;
*) desktop_copier_tool=wlowner ;;
esac
desktop_enter "$1" "$0" --one "$1"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : "-") }'; }
# Polls every 5 ms: the figures are good to about that.
wait_until() { # seconds command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.005
    done
}
pastes() { [ "$(timeout 5 wl-paste --no-newline 2>/dev/null)" = "$1" ]; }
html='<p>Bonjour <b>le monde</b></p>'
printf '%s' "$html" >"$work/copy.html"

# Automatic conversion.
e2e_write_config bool SwitchCopy true
e2e_start
e2e_wait_visible 30 >/dev/null || echo "no window" >&2
automatic=()
for _ in $(seq "$repeat"); do
    e2e_settle
    desktop_wayland_copy text/html "$work/copy.html" || continue
    t0=$(awk '$1 == "ready" { print $2 }' "$work/wl-copy.out")
    wait_until 10 desktop_copier_ended && automatic+=("$(e2e_ms_since "$t0")")
    desktop_copier_end
    e2e_last_press=$(e2e_now)
done
e2e_stop

# On request, and by hand.
e2e_data_home "$work/request"
e2e_start
e2e_wait_visible 30 >/dev/null || echo "no window" >&2
convert=()
by_hand=()
for _ in $(seq "$repeat"); do
    e2e_settle
    desktop_wayland_copy text/html "$work/copy.html" || continue
    t0=$(e2e_now)
    "$TIV_BIN" --convert >/dev/null 2>&1
    wait_until 10 pastes "Bonjour le monde" && convert+=("$(e2e_ms_since "$t0")")
    desktop_copier_end
    e2e_last_press=$(e2e_now)

    desktop_wayland_copy text/html "$work/copy.html" || continue
    t0=$(e2e_now)
    timeout 5 wl-paste --type text/html | wl-copy
    wait_until 10 pastes "$html" && by_hand+=("$(e2e_ms_since "$t0")")
    desktop_copier_end
done
e2e_stop

# An X11 program's copy while a Wayland window is active.
e2e_data_home "$work/x11"
e2e_write_config bool SwitchCopy true
e2e_start
e2e_wait_visible 30 >/dev/null || echo "no window" >&2
QT_QPA_PLATFORM=wayland "$TIV_BUILD_DIR/tests/tiv_wlcopy" --window >"$work/window.out" 2>&1 &
window=$!
e2e_wait_file_line "$work/window.out" shown 10 || echo "no Wayland window" >&2
x11_copy=()
for n in $(seq "$repeat"); do
    e2e_settle
    if e2e_owner_start x11 --html "<p>Guten <b>Tag</b> $n</p>" --text "Guten Tag $n" &&
        e2e_owner_wait_lost x11 10; then
        x11_copy+=("$(awk -v a="$(e2e_owner_time x11 owned)" -v b="$(e2e_owner_time x11 lost)" \
            'BEGIN { printf "%d\n", (b - a) * 1000 }')")
    fi
    e2e_owner_stop x11
    e2e_last_press=$(e2e_now)
done
kill "$window" 2>/dev/null && wait "$window" 2>/dev/null
e2e_stop
printf 'figures %s %s %s %s\n' "$(printf '%s\n' "${automatic[@]}" | median)" \
    "$(printf '%s\n' "${convert[@]}" | median)" "$(printf '%s\n' "${by_hand[@]}" | median)" \
    "$(printf '%s\n' "${x11_copy[@]}" | median)"
