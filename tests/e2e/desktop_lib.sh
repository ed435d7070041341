# SPDX-License-Identifier: GPL-3.0-or-later
# The program on the desktops people use, one desktop per script: a private headless GNOME
# (gnome-shell), KDE Plasma (kwin_wayland), sway, or an X server with i3 or openbox, each with a
# session bus of its own. Each test_desktop_*.sh script fills in its desktop's row and calls
# desktop_test; the steps and checks are the same for all:
#   - the log line that says which way the program reads the clipboard;
#   - with automatic conversion on, a Wayland program's HTML-only copy (tiv_wlcopy) converted;
#   - with automatic conversion on, an X11 program's rich copy (tiv_richowner) converted;
#   - `tiv-purlex --convert` on a copy (a Wayland program's where there is Wayland) with a saved
#     upper case;
#   - every result pasted as plain text only by a Wayland program (wl-paste) and by an X11 program
#     (xclip), where the desktop has them;
#   - on GNOME and KDE, where the panel goes through XWayland, the panel as the user sees it (see
#     desktop_panel_checks).
# The row of a desktop:
#   desktop_way          a grep pattern of the program's log line naming the clipboard way
#   desktop_x11_copy     the windows active while an X11 program copies, each a run of the check:
#                        "any" (as the copier leaves it), "x11" (the program's window made
#                        active first), "wayland" (a Wayland window opened first: KDE then hands
#                        the copy to no Wayland program, and the program follows XWayland)
#   desktop_copier_tool  the Wayland program that copies: wlowner (through data-control, where
#                        the compositor offers it and the seat may have no keyboard) or wlcopy
#                        (the ordinary clipboard, which needs the keyboard focus)
#   desktop_portal       "kglobalaccel": the desktop's own portal must take the program's
#                        shortcuts: the log says so, and KDE's shortcut service lists them under
#                        one component of the program's, the same at the next start (where the
#                        keys the user gives are kept); empty: not checked
#   desktop_screenshots  gnome or kde: the compositor whose screenshots (tools/screenshot.py)
#                        show the panel as the user sees it; empty: the panel is not looked at
# Run as root, a Wayland desktop's script runs itself again as an unprivileged user (compositors
# refuse root). Skipped (77, with the reason) only where the desktop cannot start here: its
# packages missing, or the compositor or X server not starting.
# shellcheck shell=bash

desktop_e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=wayland_session.sh
source "$desktop_e2e_dir/wayland_session.sh"

desktop_skip() {
    echo "SKIP: $*"
    exit 77
}

desktop_need() { # tools...
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || desktop_skip "$tool is not installed"
    done
}

desktop_is_wayland() { [ "$desktop" != i3 ] && [ "$desktop" != openbox ]; }

desktop_test() { # desktop script [args]
    desktop_enter "$@"
    desktop_checks
    e2e_finish
}

# Starts the desktop (first running the script again as an unprivileged user where needed) and
# the end-to-end helpers ($work, e2e_start, ...); desktop_stop runs at the exit.
desktop_enter() { # desktop script [args]
    desktop=$1
    local script=$2
    shift 2
    desktop_need dbus-daemon xdotool xclip
    case $desktop in
    gnome) desktop_need gnome-shell Xwayland wl-copy wl-paste ;;
    kde) desktop_need kwin_wayland Xwayland wl-copy wl-paste ;;
    sway) desktop_need sway Xwayland wl-copy wl-paste ;;
    i3) desktop_need i3 Xvfb ;;
    openbox) desktop_need openbox Xvfb ;;
    esac
    if [ -z "${TIV_BIN:-}" ] || [ ! -x "$TIV_BIN" ]; then
        echo "FAIL: TIV_BIN is not set to the program (${TIV_BIN:-unset})"
        exit 1
    fi
    if desktop_is_wayland && [ "$(id -u)" = 0 ]; then
        desktop_need setpriv
        # Compositors put their X11 sockets here; it may not exist in a container.
        [ -d /tmp/.X11-unix ] || mkdir -m 1777 /tmp/.X11-unix
        wayland_rerun_as_user "$script" "$@"
        exit $?
    fi
    : "${TIV_RICHOWNER:=$TIV_BUILD_DIR/tests/tiv_richowner}"
    desktop_runtime=$(mktemp -d "${TMPDIR:-/tmp}/tiv-desktops-$desktop-XXXXXX")
    chmod 700 "$desktop_runtime"
    desktop_pids=()
    trap 'desktop_stop' EXIT
    "desktop_start_$desktop"
    # shellcheck source=lib.sh
    source "$desktop_e2e_dir/lib.sh"
    e2e_setup "desktop-$desktop"
    trap 'e2e_cleanup; desktop_stop' EXIT
}

# ---- Starting and stopping the desktops ----

# A session bus of the desktop's own. With "standard" it starts the desktop's services on demand
# (its portal); otherwise it starts none, so no desktop service of the machine answers.
desktop_bus() { # [standard]
    desktop_bus_config session "$desktop_runtime/bus" "${1:-}" >"$desktop_runtime/session.conf"
    desktop_daemon "$desktop_runtime/session.conf" DBUS_SESSION_BUS_ADDRESS
}

desktop_bus_config() { # type socket [standard]
    local services=""
    [ "${3:-}" = standard ] && services="<standard_session_servicedirs/>"
    cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  $services
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

desktop_daemon() { # config variable
    local out
    out=$(dbus-daemon --config-file="$1" --fork --print-address=1 --print-pid=1) ||
        desktop_skip "no private bus (dbus-daemon did not start)"
    local address bus_pid
    address=$(sed -n 1p <<<"$out")
    bus_pid=$(sed -n 2p <<<"$out")
    desktop_pids+=("$bus_pid")
    export "$2=$address"
}

# The XWayland server a compositor started: exports DISPLAY (and XAUTHORITY where it uses one).
desktop_xwayland_of() { # compositor-pid seconds
    local deadline=$((SECONDS + $2)) child args
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$1" 2>/dev/null || return 1
        for child in $(desktop_children "$1" Xwayland); do
            args=$(tr '\0' '\n' <"/proc/$child/cmdline" 2>/dev/null)
            DISPLAY=$(grep -m1 '^:[0-9]' <<<"$args")
            local auth
            auth=$(grep -A1 -x -- -auth <<<"$args" | sed -n 2p)
            if [ -n "$DISPLAY" ]; then
                export DISPLAY
                [ -n "$auth" ] && export XAUTHORITY="$auth"
                timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# The processes of this name that a process started (without procps, which a minimal system lacks).
desktop_children() { # pid name
    awk -v parent="$1" -v name="($2)" '$2 == name && $4 == parent { print $1 }' \
        /proc/[0-9]*/stat 2>/dev/null
}

desktop_wait_socket() { # pid socket seconds
    local deadline=$((SECONDS + $3))
    until [ -S "$2" ]; do
        [ "$SECONDS" -lt "$deadline" ] && kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
}

desktop_not_started() { # what log
    echo "SKIP: $1; its log:"
    tail -n 20 "$2"
    exit 77
}

desktop_start_gnome() {
    # gnome-shell ends without a system bus: it gets an empty one of its own.
    desktop_bus_config custom "$desktop_runtime/system_bus" >"$desktop_runtime/system.conf"
    desktop_daemon "$desktop_runtime/system.conf" DBUS_SYSTEM_BUS_ADDRESS
    export XDG_CURRENT_DESKTOP=GNOME
    desktop_bus standard
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$desktop_runtime" \
        gnome-shell --headless --wayland --virtual-monitor 1280x800 \
        --wayland-display desktops-gnome >"$desktop_runtime/desktop.log" 2>&1 &
    desktop_pids=("$!" "${desktop_pids[@]}")
    desktop_wait_socket "$!" "$desktop_runtime/desktops-gnome" 60 &&
        desktop_xwayland_of "${desktop_pids[0]}" 60 ||
        desktop_not_started "gnome-shell did not start with XWayland" "$desktop_runtime/desktop.log"
    export WAYLAND_DISPLAY="$desktop_runtime/desktops-gnome"
    desktop_activation_env
    # Its seat has no keyboard until a remote-desktop session sends a key, and it starts in the
    # overview, where Wayland programs get no keyboard focus (Escape leaves it).
    local keys=${TIV_BUILD_DIR:?}/tests/tiv_remotekeys
    mkfifo "$desktop_runtime/keys.in"
    exec {desktop_keys_fd}<>"$desktop_runtime/keys.in"
    "$keys" <&"$desktop_keys_fd" >"$desktop_runtime/keys.out" 2>&1 &
    desktop_pids=("$!" "${desktop_pids[@]}")
    e2e_wait_file_line "$desktop_runtime/keys.out" ready 20 ||
        desktop_not_started "GNOME gave no keyboard (remote desktop)" "$desktop_runtime/keys.out"
}

desktop_start_kde() {
    export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
    desktop_bus standard
    # The packaged kwin_wayland carries a file capability (cap_sys_resource) and fails with
    # "Operation not permitted" where the machine's bounding set lacks it; a copy carries none.
    cp "$(command -v kwin_wayland)" "$desktop_runtime/kwin_wayland"
    # Screenshots (the panel as the user sees it) are KWin's to give only to programs it trusts.
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$desktop_runtime" \
        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 "$desktop_runtime/kwin_wayland" --virtual --xwayland --width 1280 --height 800 \
        --no-lockscreen --socket desktops-kde >"$desktop_runtime/desktop.log" 2>&1 &
    desktop_pids=("$!" "${desktop_pids[@]}")
    desktop_wait_socket "$!" "$desktop_runtime/desktops-kde" 60 &&
        desktop_xwayland_of "${desktop_pids[0]}" 60 ||
        desktop_not_started "kwin_wayland did not start with XWayland" "$desktop_runtime/desktop.log"
    export WAYLAND_DISPLAY="$desktop_runtime/desktops-kde"
    desktop_activation_env
}

# The desktop's services that the bus starts on demand (its portal) reach the compositor and
# XWayland as the program does.
desktop_activation_env() {
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
        /org/freedesktop/DBus org.freedesktop.DBus.UpdateActivationEnvironment \
        "dict:string:string:WAYLAND_DISPLAY,$WAYLAND_DISPLAY,DISPLAY,$DISPLAY,XDG_RUNTIME_DIR,$desktop_runtime${XAUTHORITY:+,XAUTHORITY,$XAUTHORITY}" \
        >/dev/null || echo "note: the bus did not take the desktop's environment"
}

desktop_start_sway() {
    desktop_bus
    wayland_start_sway
}

# An X server of its own (the first free display) with the window manager.
desktop_start_x11() { # window-manager command...
    desktop_bus
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$desktop_runtime/display" \
        >"$desktop_runtime/xvfb.log" 2>&1 &
    desktop_pids=("$!" "${desktop_pids[@]}")
    local deadline=$((SECONDS + 20))
    until [ -s "$desktop_runtime/display" ]; do
        [ "$SECONDS" -lt "$deadline" ] && kill -0 "${desktop_pids[0]}" 2>/dev/null ||
            desktop_not_started "Xvfb did not start" "$desktop_runtime/xvfb.log"
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$desktop_runtime/display")"
    unset WAYLAND_DISPLAY XAUTHORITY
    "$@" >"$desktop_runtime/desktop.log" 2>&1 &
    desktop_pids=("$!" "${desktop_pids[@]}")
    # The window manager runs when it has taken the root window's substructure redirection: a
    # second manager is then refused.
    sleep 0.5
    kill -0 "${desktop_pids[0]}" 2>/dev/null ||
        desktop_not_started "$1 did not start" "$desktop_runtime/desktop.log"
}

desktop_start_i3() {
    printf '%s\n' 'font pango:monospace 8' 'focus_follows_mouse no' >"$desktop_runtime/i3.conf"
    desktop_start_x11 i3 -c "$desktop_runtime/i3.conf"
}

desktop_start_openbox() {
    desktop_start_x11 openbox --sm-disable
}

# shellcheck disable=SC2317 # called by the trap
desktop_stop() {
    [ -n "${desktop_keys_fd:-}" ] && exec {desktop_keys_fd}>&- && desktop_keys_fd=""
    local p
    for p in "${desktop_pids[@]}"; do
        kill "$p" 2>/dev/null
    done
    for p in "${desktop_pids[@]}"; do
        wait "$p" 2>/dev/null
    done
    desktop_pids=()
    [ "$desktop" = sway ] && wayland_session_stop
    [ -n "${desktop_runtime:-}" ] && rm -rf "$desktop_runtime"
    desktop_runtime=""
}

e2e_wait_file_line() { # file line seconds
    local deadline=$((SECONDS + $3))
    until grep -qx -- "$2" "$1" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# ---- The checks ----

# A Wayland program's copy with exactly one mime type; waits until it holds the clipboard. Its
# process id is in $desktop_copier.
desktop_wayland_copy() { # type file
    local tool=$TIV_BUILD_DIR/tests/tiv_$desktop_copier_tool
    QT_QPA_PLATFORM=wayland "$tool" "$1" "$2" >"$work/wl-copy.out" 2>&1 &
    desktop_copier=$!
    e2e_poll 10 desktop_copier_holds
}
desktop_copier_holds() {
    grep -q -e '^ready' -e '^lost' "$work/wl-copy.out"
}

# Waits until the Wayland copy has been replaced (the copier ends then).
desktop_copy_replaced() { # seconds
    e2e_poll "$1" desktop_copier_ended || return 1
    wait "$desktop_copier" 2>/dev/null
    desktop_copier=""
}
desktop_copier_ended() { ! kill -0 "$desktop_copier" 2>/dev/null; }
desktop_copier_end() {
    [ -n "${desktop_copier:-}" ] && kill "$desktop_copier" 2>/dev/null &&
        wait "$desktop_copier" 2>/dev/null
    desktop_copier=""
}

# Pasted by a Wayland program (wl-paste) and by an X11 program (xclip), where the desktop has
# them: the text, and plain text only on offer.
desktop_expect_pasted() { # label expected
    local label=$1 expected=$2 types pasted ok=0
    if desktop_is_wayland; then
        if ! e2e_poll 5 desktop_wayland_pastes "$expected"; then
            pasted=$(timeout 5 wl-paste --no-newline 2>&1)
            fail "$label: a Wayland program pastes [$pasted], expected [$expected]"
            ok=1
        fi
        types=$(timeout 5 wl-paste --list-types 2>/dev/null | grep -v -x -E \
            'text/plain|text/plain;charset=utf-8|UTF8_STRING|STRING|TEXT|COMPOUND_TEXT|TARGETS|TIMESTAMP|SAVE_TARGETS|MULTIPLE' |
            tr '\n' ' ')
        [ -z "$types" ] || {
            fail "$label: the Wayland clipboard still offers [$types]"
            ok=1
        }
    fi
    if ! e2e_poll 5 e2e_clip_text_is "$expected"; then
        pasted=$(timeout 5 xclip -selection clipboard -o 2>&1)
        fail "$label: an X11 program pastes [$pasted], expected [$expected]"
        ok=1
    fi
    types=$(timeout 5 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -v -x -E \
        'text/plain|text/plain;charset=utf-8|UTF8_STRING|STRING|TEXT|COMPOUND_TEXT|TARGETS|TIMESTAMP|SAVE_TARGETS|MULTIPLE' |
        tr '\n' ' ')
    [ -z "$types" ] || {
        fail "$label: the X11 clipboard still offers [$types]"
        ok=1
    }
    return $ok
}
desktop_wayland_pastes() { [ "$(timeout 5 wl-paste --no-newline 2>/dev/null)" = "$1" ]; }

# The program's log says its shortcuts are registered, and KDE's shortcut service (kglobalaccel)
# holds them: the names of its components, and the shortcuts of ours.
desktop_expect_shortcuts() { # when
    if ! e2e_poll 30 e2e_log_has "Desktop shortcuts registered with the portal"; then
        fail "$1: the desktop's portal did not take the shortcuts: $(grep tiv.shortcuts "$work/program.log")"
        return
    fi
    echo "ok: $1: $(grep -m1 "Desktop shortcuts" "$work/program.log")"
    local components names
    components=$(desktop_dbus org.kde.kglobalaccel /kglobalaccel org.kde.KGlobalAccel.allComponents |
        grep -o '/component/tiv_purlex[^"]*' | sort -u | tr '\n' ' ')
    names=$(desktop_dbus org.kde.kglobalaccel /component/tiv_purlex \
        org.kde.kglobalaccel.Component.shortcutNames | grep -o '"[a-z]*"' | sort | tr '\n' ' ')
    if [ "$components" = "/component/tiv_purlex " ] && [ "$names" = '"convert" "texts" ' ]; then
        echo "ok: $1: KDE's shortcut service holds them under $components"
    else
        fail "$1: KDE's shortcut service holds [$components] with [$names]"
    fi
}
desktop_dbus() { # service path method
    dbus-send --session --print-reply --dest="$1" "$2" "$3" 2>&1
}

desktop_checks() {
    local html expected
    e2e_write_config bool SwitchCopy true
    QT_LOGGING_RULES="tiv.*.info=true" e2e_start
    e2e_wait_visible 30 || fail "no window appeared"
    if e2e_poll 10 e2e_log_has "$desktop_way"; then
        echo "ok: the program says how it reads the clipboard: $(grep -m1 -- "$desktop_way" "$work/program.log")"
    else
        fail "no log line matching [$desktop_way]: $(cat "$work/program.log")"
    fi
    [ "${desktop_portal:-}" = kglobalaccel ] && desktop_expect_shortcuts "at the first start"
    # A Wayland program's HTML-only copy, converted automatically.
    if desktop_is_wayland; then
        e2e_settle
        printf '%s' '<p>Bonjour <b>le monde</b> &amp; <i>cr&egrave;me</i></p>' >"$work/copy.html"
        if ! desktop_wayland_copy text/html "$work/copy.html"; then
            fail "a Wayland program's copy did not take the clipboard: $(cat "$work/wl-copy.out")"
            desktop_copier_end
        elif desktop_copy_replaced 10; then
            desktop_expect_pasted "a Wayland program's HTML-only copy" "Bonjour le monde & crème" &&
                echo "ok: a Wayland program's HTML-only copy is converted"
        else
            fail "a Wayland program's HTML-only copy was not converted within 10 s"
            desktop_copier_end
        fi
        e2e_last_press=$(e2e_now)
    fi

    # An X11 program's rich copy, converted automatically.
    local active window
    for active in $desktop_x11_copy; do
        e2e_settle
        window=""
        case $active in
        x11) e2e_activate ;;
        wayland)
            QT_QPA_PLATFORM=wayland "$TIV_BUILD_DIR/tests/tiv_wlcopy" --window \
                >"$work/window.out" 2>&1 &
            window=$!
            e2e_wait_file_line "$work/window.out" shown 10 ||
                fail "no Wayland window: $(cat "$work/window.out")"
            ;;
        esac
        if e2e_owner_start x11 --html "<p>Guten <b>Tag</b> ($active)</p>" --text "Guten Tag ($active)"; then
            if e2e_owner_wait_lost x11 10; then
                desktop_expect_pasted "an X11 program's rich copy ($active window active)" \
                    "Guten Tag ($active)" &&
                    echo "ok: an X11 program's rich copy is converted ($active window active)"
            else
                fail "an X11 program's rich copy was not converted within 10 s ($active window active)"
            fi
            e2e_owner_stop x11
        fi
        [ -n "$window" ] && kill "$window" 2>/dev/null && wait "$window" 2>/dev/null
        e2e_last_press=$(e2e_now)
    done
    e2e_stop || fail "the program did not end cleanly"

    # Converting on request with a saved upper case.
    e2e_data_home "$work/remote"
    # A display time of 3 s: time to look at a result's panel before it fades out.
    e2e_write_config integer ConvertCase 1 integer ShowTime 12
    QT_LOGGING_RULES="tiv.*.info=true" e2e_start
    e2e_wait_visible 30 || fail "no window appeared (--convert)"
    [ "${desktop_portal:-}" = kglobalaccel ] && desktop_expect_shortcuts "at the next start"
    [ -n "${desktop_screenshots:-}" ] && desktop_startup_panel
    e2e_settle
    printf '%s' '<p>stra&szlig;e <b>und</b> Weg</p>' >"$work/copy.html"
    if desktop_is_wayland; then
        desktop_wayland_copy text/html "$work/copy.html" ||
            fail "--convert: the Wayland copy did not take the clipboard: $(cat "$work/wl-copy.out")"
        sleep 1 # what is checked: nothing converts the copy without the request meanwhile
        desktop_copier_ended && fail "--convert: the copy was replaced without the request"
    else
        e2e_owner_start convert --html-file "$work/copy.html" --text 'straße und Weg'
    fi
    "$TIV_BIN" --convert >"$work/remote.log" 2>&1 || fail "--convert: exit status $?"
    if desktop_is_wayland; then
        desktop_copy_replaced 10 || fail "--convert: the Wayland copy was not replaced within 10 s"
    else
        e2e_owner_wait_lost convert 10 || fail "--convert: the X11 copy was not replaced within 10 s"
    fi
    desktop_expect_pasted "--convert with a saved upper case" "STRASSE UND WEG" &&
        echo "ok: --convert converts a copy with the saved upper case"
    desktop_copier_end
    [ -n "${desktop_screenshots:-}" ] && desktop_panel_checks
    [ "${desktop_screenshots:-}" = gnome ] && desktop_gnome_keys
    e2e_stop || fail "the program did not end cleanly (--convert)"
}

# ---- The panel as the user sees it ----
# Where the panel goes through XWayland, the desktop's own window manager (mutter, KWin) places,
# stacks and decorates it, and its compositor draws it; the X server alone shows none of that
# drawing. Read from the window manager's records on the X side and from the compositor's
# screenshots, over a Wayland window of one colour (the user's window):
#   - at the start the panel is active, floats at its own size (600 x 200) without a frame or
#     title bar, above the others, out of the task switcher and the pager; it goes when the user
#     turns to another window;
#   - a result's panel (its conversion asked for by the desktop's shortcut on KDE, by
#     tiv-purlex --convert elsewhere) leaves the user's window active; its corners show the
#     window below, not black; its text is light on its dark fill; it fades out with colours
#     between the two on the screen (the fade-in's, half as long, are counted and shown);
#   - on GNOME, which gives X11 programs the keys while an X11 window has the focus, Ctrl+Shift
#     pressed there converts, and that window keeps the focus.
desktop_backdrop=3A7BD5

# Debian's Python, which has the GObject bindings (python3-gi) that the tool needs.
desktop_shot() { /usr/bin/python3 "$desktop_e2e_dir/tools/screenshot.py" "$desktop_screenshots" "$@"; }

# The window manager's states of the panel: the ones it asks for and none that would make it
# fill the screen.
desktop_panel_states() { # window
    local states
    states=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null) || return 1
    [[ $states == *_NET_WM_STATE_SKIP_TASKBAR* && $states == *_NET_WM_STATE_SKIP_PAGER* &&
        $states == *_NET_WM_STATE_ABOVE* && $states != *MAXIMIZED* && $states != *FULLSCREEN* ]]
}

# The panel's X11 window: its size, its frame (none, or one of exactly its size without borders)
# and its states.
desktop_panel_manners() { # moment
    local id x y w h parent extents
    id=$(e2e_window) || {
        fail "$1: no panel"
        return 1
    }
    read -r x y w h < <(e2e_geometry "$id")
    [ "$w $h" = "600 200" ] || fail "$1: the panel is $w x $h, not its own 600 x 200"
    parent=$(xwininfo -children -id "$id" | grep 'Parent window id:')
    if [[ $parent != *"(the root window)"* ]]; then
        read -r w h < <(xwininfo -id "$(awk '{ print $4 }' <<<"$parent")" |
            awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
        [ "$w $h" = "600 200" ] || fail "$1: the window manager framed the panel in a $w x $h window"
    fi
    extents=$(xprop -id "$id" -notype _NET_FRAME_EXTENTS)
    [[ $extents == *"not found"* || $extents == *"= 0, 0, 0, 0" ]] ||
        fail "$1: the window manager gave the panel a frame: $extents"
    e2e_poll 5 desktop_panel_states "$id" ||
        fail "$1: the window manager's states of the panel: $(xprop -id "$id" _NET_WM_STATE)"
    echo "ok: $1: the panel floats at $x,$y, 600 x 200, $(xprop -id "$id" -notype _NET_WM_WINDOW_TYPE | cut -d= -f2 | cut -d, -f1), unframed, above, out of the task switcher"
}

# The user turns to a window of a Wayland program's, of one colour (large, under the panel):
# KDE makes a new window active; GNOME leaves the focus where it is until the user clicks the
# new window (on the part that the panel does not cover).
desktop_user_window() {
    if [ -z "${desktop_user_window_pid:-}" ]; then
        QT_QPA_PLATFORM=wayland "$TIV_BUILD_DIR/tests/tiv_wlcopy" --window "$desktop_backdrop" \
            >"$work/user-window.out" 2>&1 &
        desktop_user_window_pid=$!
        desktop_pids+=("$desktop_user_window_pid")
    fi
    e2e_poll 10 grep -q shown "$work/user-window.out"
    if [ "$desktop" = gnome ]; then
        # The window says it is shown before GNOME has drawn it: a click may come too soon.
        local w h tries=0
        read -r w h < <(xdotool getdisplaygeometry)
        until [ "$tries" -ge 5 ] || desktop_user_window_is active; do
            # At 200, 600 (from the bottom-left corner).
            echo "click 200 $((600 - h + 1))" >&"$desktop_keys_fd"
            e2e_poll 1 desktop_user_window_is active
            tries=$((tries + 1))
        done
    fi
    e2e_poll 10 desktop_user_window_is active ||
        fail "the user's window did not become active: $(cat "$work/user-window.out")"
}
desktop_user_window_is() { [ "$(tail -n1 "$work/user-window.out")" = "$1" ]; }

desktop_startup_panel() {
    e2e_wait_active 10 || fail "the start-up panel is not the active window"
    desktop_panel_id=$(e2e_window)
    desktop_panel_manners "the start-up panel"
    # On KDE the user's window comes later: KDE hands a Wayland program's copy to X11 programs
    # only while an X11 window is active, the panel here, which the checks that follow need.
    if [ "$desktop" = gnome ]; then
        desktop_user_window
        e2e_wait_hidden 10 || fail "the start-up panel did not go when the user clicked another window"
    fi
}

# A conversion with the user's window active, sampled at the panel's fill from before it shows
# until it has gone.
desktop_panel_checks() {
    local x y w h r b corners corner light black same
    if [ "$desktop" = kde ]; then
        e2e_wait_active 1 || fail "the panel the user started is no longer active"
        desktop_user_window
        e2e_wait_hidden 10 || fail "the panel the user started did not go when another window became active"
    else
        e2e_wait_hidden 10 || fail "the panel of the last conversion did not fade out"
        desktop_user_window
    fi
    local before
    before=$(wc -l <"$work/user-window.out")
    # The panel shows again where it showed last.
    read -r x y w h < <(e2e_geometry "$desktop_panel_id")
    desktop_sampled_conversion "$((x + 4))" $((y + h / 2)) '<p>Vu <b>du bureau</b></p>' \
        "VU DU BUREAU" || return
    desktop_panel_manners "a result's panel"
    e2e_is_active && fail "the result's panel took the focus"
    tail -n +"$((before + 1))" "$work/user-window.out" | grep -q inactive &&
        fail "the user's window lost the focus to the result's panel"
    r=$((x + w - 1)) b=$((y + h - 1))
    corners=$(desktop_shot pixels "$x" "$y" "$r" "$y" "$x" "$b" "$r" "$b" | tr '\n' ' ')
    for corner in $corners; do
        [ "$corner" = "$desktop_backdrop" ] ||
            fail "the panel's corners show [$corners], not the window below ($desktop_backdrop)"
    done
    read -r light black same < <(desktop_shot census "$x" "$y" "$w" "$h" "$desktop_backdrop")
    echo "ok: the result's panel leaves the user's window active; corners [$corners]; of $((w * h)) pixels $light light, $black black, $same the window's below"
    [ "$light" -ge 300 ] && [ "$light" -le $((w * h / 4)) ] || fail "no legible light text on the panel ($light light pixels)"
    [ "$black" -le $((w * h / 100)) ] || fail "black shows on the panel ($black pixels)"
    [ "$same" -le $((w * h / 100)) ] || fail "the panel is not drawn ($same pixels of the window's colour)"
    # A sampler that the machine's load kept waiting through the whole fade-out (a fifth of a
    # second) has a second conversion to watch.
    desktop_fade_seen || {
        desktop_sampled_conversion "$((x + 4))" $((y + h / 2)) '<p>encore <b>une</b></p>' "ENCORE UNE"
        desktop_fade_seen
    } || fail "no fade-out seen on the screen at the panel's fill (resting $desktop_fade_rest): $desktop_fade_colours $(cat "$work/samples.err")"
}

# Converts an X11 program's copy, asked for by the desktop's shortcut on KDE and by
# tiv-purlex --convert elsewhere, while the colour at a point of the panel's fill is sampled
# (in the background until the panel has gone: desktop_fade_seen waits for it).
desktop_sampled_conversion() { # x y html expected
    e2e_settle
    printf '%s' "$3" | xclip -selection clipboard -t text/html
    desktop_shot samples "$1" "$2" 15 >"$work/samples" 2>"$work/samples.err" &
    desktop_sampler=$!
    e2e_poll 5 test -s "$work/samples"
    if [ "$desktop_screenshots" = kde ]; then
        dbus-send --session --print-reply --dest=org.kde.kglobalaccel /component/tiv_purlex \
            org.kde.kglobalaccel.Component.invokeShortcut string:convert >"$work/invoke.out" 2>&1 ||
            fail "KDE's shortcut service did not take the shortcut: $(cat "$work/invoke.out")"
    else
        "$TIV_BIN" --convert >>"$work/remote.log" 2>&1 || fail "--convert: exit status $?"
    fi
    e2e_last_press=$(e2e_now)
    e2e_wait_visible 10 || {
        fail "the conversion did not show the panel"
        return 1
    }
    e2e_poll 5 e2e_clip_text_is "$4" ||
        fail "the conversion did not come: $(timeout 2 xclip -selection clipboard -o)"
}

# The panel's resting fill is the colour held longest; a fade shows colours between it and the
# window's below. The fade-out (ten steps) must be seen; the fade-in (five) is told.
desktop_fade_seen() {
    e2e_wait_hidden 10 || fail "the result's panel did not fade out"
    wait "$desktop_sampler"
    desktop_fade_colours=$(uniq -c "$work/samples" | awk '{ printf "%s%s", sep, $2 "x" $1; sep = " " }')
    local fade_in fade_out
    read -r fade_in fade_out desktop_fade_rest < <(awk -v bg="$desktop_backdrop" '
        { c[NR] = $1; n[$1]++ }
        END {
            for (k in n) if (k != bg && n[k] > best) { best = n[k]; rest = k }
            if (rest == "" || c[NR] != bg) { print 0, 0, (rest == "" ? "none" : "shown"); exit }
            for (i = 1; i <= NR; i++) if (c[i] == rest) { if (!first) first = i; last = i }
            for (i = 1; i < first; i++) if (c[i] != bg) fade_in++
            for (i = last + 1; i <= NR; i++) if (c[i] != bg) fade_out++
            print fade_in + 0, fade_out + 0, rest
        }' "$work/samples")
    [ "$fade_out" -gt 0 ] || return 1
    echo "ok: on the screen the panel's fill ($desktop_fade_rest over $desktop_backdrop) faded in through $fade_in and out through $fade_out samples between: $desktop_fade_colours"
}

# GNOME gives X11 programs the keys while an X11 window has the focus: Ctrl+Shift pressed there
# on GNOME's own (remote-desktop) keyboard converts, and the X11 window keeps the focus.
desktop_gnome_keys() {
    "$TIV_BUILD_DIR/tests/tiv_xprobe" window Xeditor >"$work/x-window.out" 2>&1 &
    desktop_pids+=("$!")
    local xwin
    e2e_poll 10 grep -q '^ready' "$work/x-window.out" || {
        fail "no X11 window: $(cat "$work/x-window.out")"
        return
    }
    xwin=$(awk '/^ready/ { print $2 }' "$work/x-window.out")
    e2e_poll 10 desktop_x_active "$xwin" || {
        fail "the X11 window did not become active ($(xdotool getactivewindow 2>&1))"
        return
    }
    e2e_settle
    printf '%s' '<p>au <b>clavier</b></p>' | xclip -selection clipboard -t text/html
    echo "29 42" >&"$desktop_keys_fd"
    e2e_last_press=$(e2e_now)
    if e2e_poll 5 e2e_clip_text_is "AU CLAVIER"; then
        echo "ok: Ctrl+Shift in an X11 window converts"
    else
        fail "Ctrl+Shift in an X11 window did not convert: $(timeout 2 xclip -selection clipboard -o)"
    fi
    e2e_wait_visible 5 || fail "Ctrl+Shift in an X11 window: no panel"
    desktop_x_active "$xwin" || fail "Ctrl+Shift: the X11 window lost the focus ($(xdotool getactivewindow 2>&1))"
}
desktop_x_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
