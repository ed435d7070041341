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

if [ -z "${DISPLAY:-}" ] || ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: no X server in DISPLAY"
    exit 77
fi
test_bin="${TIV_BUILD_DIR:-}/tests/tst_tivx11rawkeys"
if [ ! -x "$test_bin" ]; then
    echo "FAIL: $test_bin is not built"
    exit 1
fi

data_home=$(mktemp -d)
log="$data_home/test.log"
trap 'rm -rf "$data_home"; xdotool keyup ctrl shift alt super 2>/dev/null' EXIT
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data_home" LC_ALL=C.UTF-8 timeout 120 "$test_bin" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ]; then
    echo "FAIL: tst_tivx11rawkeys exited with $status"
    exit 1
fi
# A run that skipped its cases (wrong platform) proves nothing.
if ! grep -Eq '^Totals: [1-9][0-9]* passed, 0 failed, 0 skipped' "$log"; then
    echo "FAIL: the cases did not all run"
    exit 1
fi
echo "PASS"
