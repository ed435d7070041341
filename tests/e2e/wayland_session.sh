# SPDX-License-Identifier: GPL-3.0-or-later
# A private Wayland session for the end-to-end scripts: source it, then call wayland_session.
#   wayland_session "$0" [args]   as root: runs the calling script again as an unprivileged user
#                                 of its own and exits with its status (sway never runs as root);
#                                 otherwise starts a headless sway with XWayland and exports
#                                 WAYLAND_DISPLAY (the socket's whole path), DISPLAY (its
#                                 XWayland) and XDG_RUNTIME_DIR.
#                                 Exits 77 (skipped) when sway, wl-clipboard or Xwayland is
#                                 missing or sway does not start.
#   wayland_session_stop          ends sway and removes its runtime folder
#   wayland_owner_ready PID FILE  waits (5 s at most) for a tiv_wlowner's "ready" line in FILE,
#                                 its output; fails when it does not come
# shellcheck shell=bash

wayland_test_user=tiv-e2e

wayland_session() {
    local script=$1
    shift
    local tool
    for tool in sway wl-copy wl-paste Xwayland xdotool setpriv; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
    if [ -z "${TIV_BIN:-}" ] || [ ! -x "$TIV_BIN" ]; then
        echo "FAIL: TIV_BIN is not set to the program (${TIV_BIN:-unset})"
        exit 1
    fi
    if [ "$(id -u)" = 0 ]; then
        wayland_rerun_as_user "$script" "$@"
        exit $?
    fi
    wayland_start_sway
}

# The user may not reach the build folder (under /root, say): it gets copies of the program
# and its data, the test programs and the scripts, in a folder of its own.
wayland_rerun_as_user() {
    local script=$1
    shift
    if ! id -u "$wayland_test_user" >/dev/null 2>&1; then
        if ! useradd --system --user-group --no-create-home --home-dir /nonexistent \
            --shell /usr/sbin/nologin "$wayland_test_user"; then
            echo "SKIP: no unprivileged user to run sway as ($wayland_test_user cannot be made)"
            return 77
        fi
    fi
    local copy status
    copy=$(mktemp -d "${TMPDIR:-/tmp}/tiv-wl-copy-XXXXXX")
    mkdir -p "$copy/build/tests" "$copy/build/bench" "$copy/build/bin" "$copy/build/share" "$copy/home"
    # The program and its data, laid out as in the build tree (bin/ beside share/tiv-purlex/).
    cp "$TIV_BIN" "$copy/build/bin/"
    cp -a "$(dirname "$TIV_BIN")/../share/tiv-purlex" "$copy/build/share/"
    # The program proper, which bin/tiv-purlex loads when no instance answers.
    if [ -d "$(dirname "$TIV_BIN")/../libexec/tiv-purlex" ]; then
        mkdir -p "$copy/build/libexec"
        cp -a "$(dirname "$TIV_BIN")/../libexec/tiv-purlex" "$copy/build/libexec/"
    fi
    cp -a "$(dirname "$script")" "$copy/e2e"
    cp "$(dirname "${BASH_SOURCE[0]}")"/*.sh "$copy/e2e/"
    local program
    for program in tests/tst_tivwaylandclipboard tests/tst_tivclipboardcontract \
        tests/tiv_fakecompositor tests/tiv_wlowner tests/tiv_richowner \
        tests/tiv_remotekeys tests/tiv_wlcopy tests/tiv_fakeportal tests/tiv_xprobe \
        tests/tiv_wlflood \
        bench/bench_platform_wayland; do
        [ -x "${TIV_BUILD_DIR:-}/$program" ] && cp "$TIV_BUILD_DIR/$program" "$copy/build/$program"
    done
    chown -R "$wayland_test_user:" "$copy"
    chmod 755 "$copy"
    setpriv --reuid="$wayland_test_user" --regid="$wayland_test_user" --init-groups \
        env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME="$copy/home" \
        TIV_BIN="$copy/build/bin/$(basename "$TIV_BIN")" TIV_BUILD_DIR="$copy/build" \
        TIV_E2E_DIR="$copy/e2e" TMPDIR="$copy" \
        bash "$copy/e2e/$(basename "$script")" "$@"
    status=$?
    rm -rf "$copy"
    return $status
}

wayland_start_sway() {
    if [ "$(id -u)" = 0 ]; then
        echo "FAIL: refusing to run sway as root"
        exit 1
    fi
    wayland_runtime=$(mktemp -d "${TMPDIR:-/tmp}/tiv-wl-XXXXXX")
    chmod 700 "$wayland_runtime"
    cat >"$wayland_runtime/config" <<CONFIG
xwayland enable
exec sh -c 'printf "%s %s\\n" "\$WAYLAND_DISPLAY" "\$DISPLAY" >"$wayland_runtime/session.tmp" && mv "$wayland_runtime/session.tmp" "$wayland_runtime/session"'
CONFIG
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$wayland_runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway --config "$wayland_runtime/config" >"$wayland_runtime/sway.log" 2>&1 &
    wayland_sway_pid=$!
    local deadline=$((SECONDS + 15))
    while [ ! -s "$wayland_runtime/session" ]; do
        if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$wayland_sway_pid" 2>/dev/null; then
            echo "SKIP: sway did not start; its log:"
            tail -n 20 "$wayland_runtime/sway.log"
            wayland_session_stop
            exit 77
        fi
        sleep 0.1
    done
    local wayland x11
    read -r wayland x11 <"$wayland_runtime/session"
    # The socket by its whole path: the end-to-end helpers give each script a runtime folder of
    # its own.
    export XDG_RUNTIME_DIR="$wayland_runtime" WAYLAND_DISPLAY="$wayland_runtime/$wayland" \
        DISPLAY="$x11"
    if [ -z "$x11" ]; then
        echo "SKIP: sway started without XWayland"
        wayland_session_stop
        exit 77
    fi
}

wayland_session_stop() {
    if [ -n "${wayland_sway_pid:-}" ] && kill -0 "$wayland_sway_pid" 2>/dev/null; then
        kill "$wayland_sway_pid" 2>/dev/null
        wait "$wayland_sway_pid" 2>/dev/null
    fi
    wayland_sway_pid=""
    [ -n "${wayland_runtime:-}" ] && rm -rf "$wayland_runtime"
    wayland_runtime=""
}

# A copy by tiv_wlowner is made once it says "ready". An owner whose copy is converted at once
# may end before its line is looked at: the line is looked for once more then.
wayland_owner_ready() { # pid output-file
    local deadline=$((SECONDS + 5))
    until grep -q ready "$2" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$1" 2>/dev/null; then
            grep -q ready "$2" 2>/dev/null
            return
        fi
        sleep 0.05
    done
}
