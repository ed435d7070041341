#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own listener for modifier keys and clipboard owners on the test display:
#  - Ctrl, Shift, Alt (option) and Super (command), alone and together, pressed through XTEST, are
#    reported and read back from the last notice; letting go clears them;
#  - ordinary keys are not reported;
#  - another program's copy is reported, the program's own write is not.
# The cases live in the Qt test tst_tivx11events, which skips itself on the offscreen platform
# of the unit run; here it runs on xcb.
#
# Needs TIV_BUILD_DIR and an X server in DISPLAY, plus xclip and xdotool; exits 77 (skipped)
# without a display.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

e2e_need_display
if ! command -v xclip >/dev/null; then
    echo "FAIL: xclip is not installed"
    exit 1
fi
if ! command -v xdotool >/dev/null; then
    echo "FAIL: xdotool is not installed"
    exit 1
fi
e2e_qt_test tst_tivx11events 300 || exit 1
echo "PASS"
