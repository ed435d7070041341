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
#    abandons their read at once, and a slow owner's text arrives later as a change;
#  - the clipboard contract that every backend keeps, run against the X11 reader.
# The cases live in the Qt test tst_tivx11clipboard, which skips itself on the offscreen
# platform of the unit run; here it runs on xcb.
#
# Needs TIV_BUILD_DIR and an X server in DISPLAY, plus xclip; exits 77 (skipped) without a
# display.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

e2e_need_display
if ! command -v xclip >/dev/null; then
    echo "FAIL: xclip is not installed"
    exit 1
fi
e2e_qt_test tst_tivx11clipboard 300 'Waiting for selection request' || exit 1
# The same cases as every other backend (tst_tivclipboardcontract), here against the X11 reader.
e2e_qt_test tst_tivclipboardcontract 300 'Cannot set X11 selection owner' || exit 1
echo "PASS"
