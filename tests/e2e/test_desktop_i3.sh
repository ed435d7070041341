#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on an X server with i3: the clipboard checks of desktop_lib.sh on this desktop.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=desktop_lib.sh
source "$here/desktop_lib.sh"
desktop_way="Clipboard through the X server's selections"
desktop_x11_copy=any
desktop_copier_tool=
desktop_portal=
desktop_test i3 "$0" "$@"
