#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tiv Purlex and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The program needs an X11 display (XWayland on a Wayland desktop): say so before building.
case ${QT_QPA_PLATFORM:-xcb} in
xcb*)
    if [ -z "${DISPLAY:-}" ]; then
        echo "Tiv Purlex needs an X11 session: DISPLAY is not set" >&2
        exit 1
    fi
    # A local display ":N" is a socket in /tmp/.X11-unix; others are left to the program.
    number=${DISPLAY#:}
    number=${number%%.*}
    if [[ "$DISPLAY" == :* && ! -S "/tmp/.X11-unix/X$number" ]]; then
        echo "Tiv Purlex needs an X11 session: cannot open display \"$DISPLAY\"" >&2
        exit 1
    fi
    ;;
esac
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIV_BUILD_TESTS=OFF -DTIV_BUILD_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
# The program chooses its window system itself, as the installed one does.
exec build/bin/tiv-purlex "$@"
