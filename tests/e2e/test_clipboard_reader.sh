#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own X11 clipboard reader against real clipboard owners on the test display:
#  - xclip owners of 1 KB and 10 MB, and an owner sending 10 MB in INCR pieces, are read whole;
#  - an owner stopped with SIGSTOP (and one that stops in the middle of its INCR pieces) is given
#    up after the one-second bound and not asked again; a new owner afterwards is read at once;
#  - the owner going away is noticed at once;
#  - the program's own plain-text write is read back in-process, holds even right after another
#    program's copy, and offers other programs text targets only;
#  - misbehaving owners (tiv_hostileowner: silent, endless INCR, a property that keeps growing,
#    INCR claiming 4 GB, wrong types and formats, malformed target lists) cannot make a read
#    outlast its deadline, hold more than its cap, or take data that is not text.
#  - none of them holds the window's thread longer than the read's 50 ms wait, dropping the reader
#    abandons their read at once, and a slow owner's text arrives later as a change.
# The cases live in the Qt test tst_tivx11clipboard, which skips itself on the offscreen
# platform of the unit run; here it runs on xcb.
#
# Needs TIV_BUILD_DIR and an X server in DISPLAY, plus xclip; exits 77 (skipped) without a
# display.
set -uo pipefail

if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: no DISPLAY"
    exit 77
fi
if ! timeout 5 xdpyinfo >/dev/null 2>&1 && ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: the X server on $DISPLAY does not answer"
    exit 77
fi
if ! command -v xclip >/dev/null; then
    echo "FAIL: xclip is not installed"
    exit 1
fi
test_bin="${TIV_BUILD_DIR:-}/tests/tst_tivx11clipboard"
if [ ! -x "$test_bin" ]; then
    echo "FAIL: $test_bin is not built"
    exit 1
fi

data_home=$(mktemp -d)
log="$data_home/test.log"
trap 'rm -rf "$data_home"' EXIT
QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data_home" LC_ALL=C.UTF-8 timeout 300 "$test_bin" >"$log" 2>&1
status=$?
grep -v 'Waiting for selection request' "$log"
if [ "$status" -ne 0 ]; then
    echo "FAIL: tst_tivx11clipboard exited with $status"
    exit 1
fi
# A run that skipped its cases (wrong platform) proves nothing.
if ! grep -Eq '^Totals: [1-9][0-9]* passed, 0 failed, 0 skipped' "$log"; then
    echo "FAIL: the cases did not all run"
    exit 1
fi
echo "PASS"
