#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The count of ordinary key presses from XInput 2 raw key events on the test display: letters,
# shortcuts and modifiers sent through XTEST, and where a hold of modifiers began. The cases live
# in the Qt test tst_tivx11rawkeys, which skips itself on the offscreen platform of the unit run;
# here it runs on xcb.
#
# Needs TIV_BUILD_DIR and an X server in DISPLAY, plus xdotool; exits 77 (skipped) without a
# display.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

e2e_need_display
if ! command -v xdotool >/dev/null; then
    echo "FAIL: xdotool is not installed"
    exit 1
fi
trap 'xdotool keyup ctrl shift alt super 2>/dev/null' EXIT
e2e_qt_test tst_tivx11rawkeys 120 || exit 1
echo "PASS"
