#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Wayland clipboard through data-control in a private headless sway (as the Wayland
# end-to-end test starts it: run as root, as an unprivileged user of its own): reads of another
# program's copy and pastes of our writes, 1 KB / 1 MB / 10 MB, medians (REPEAT=n, default 7).
#
#   bash bench/clipboard_wayland.sh          (TIV_BUILD_DIR: the build, default build/)
here=$(cd "$(dirname "$0")" && pwd)
export TIV_BUILD_DIR=${TIV_BUILD_DIR:-$here/../build}
export TIV_BIN=${TIV_BIN:-$TIV_BUILD_DIR/bin/tiv-purlex}
# shellcheck source=../tests/e2e/wayland_session.sh
source "$here/../tests/e2e/wayland_session.sh" 2>/dev/null ||
    source "$TIV_E2E_DIR/wayland_session.sh"
wayland_session "$0" "$@"
trap wayland_session_stop EXIT
"$TIV_BUILD_DIR/bench/bench_platform_wayland"
