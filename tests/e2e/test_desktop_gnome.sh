#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a headless GNOME (gnome-shell, mutter), which offers no data-control: the clipboard checks of desktop_lib.sh on this desktop.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=desktop_lib.sh
source "$here/desktop_lib.sh"
desktop_way='using the XWayland clipboard, to which GNOME hands every copy'
desktop_x11_copy=any
desktop_copier_tool=wlcopy
desktop_portal=
desktop_screenshots=gnome
desktop_test gnome "$0" "$@"
