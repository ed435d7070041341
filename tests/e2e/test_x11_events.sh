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

if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: no DISPLAY"
    exit 77
fi
if ! timeout 5 xdpyinfo >/dev/null 2>&1 && ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: the X server on $DISPLAY does not answer"
    exit 77
fi
for tool in xclip xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed"
        exit 1
    fi
done
test_bin="${TIV_BUILD_DIR:-}/tests/tst_tivx11events"
if [ ! -x "$test_bin" ]; then
    echo "FAIL: $test_bin is not built"
    exit 1
fi

data_home=$(mktemp -d)
log="$data_home/test.log"
trap 'rm -rf "$data_home"' EXIT
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data_home" LC_ALL=C.UTF-8 timeout 300 "$test_bin" >"$log" 2>&1
status=$?
cat "$log"
if [ "$status" -ne 0 ]; then
    echo "FAIL: tst_tivx11events exited with $status"
    exit 1
fi
# A run that skipped its cases (wrong platform) proves nothing.
if ! grep -Eq '^Totals: [1-9][0-9]* passed, 0 failed, 0 skipped' "$log"; then
    echo "FAIL: the cases did not all run"
    exit 1
fi
echo "PASS"
