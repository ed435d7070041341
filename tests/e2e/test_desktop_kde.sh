#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a headless KDE Plasma (kwin_wayland) with its desktop portal: the clipboard checks of desktop_lib.sh on this desktop.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=desktop_lib.sh
source "$here/desktop_lib.sh"
desktop_way='data-control protocol (zwlr_data_control_manager_v1)'
desktop_x11_copy="x11 wayland"
desktop_copier_tool=wlowner
desktop_portal=kglobalaccel
desktop_screenshots=kde
desktop_test kde "$0" "$@"
