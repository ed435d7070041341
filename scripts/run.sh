#!/usr/bin/env bash
# Builds Tiv Purlex and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIV_BUILD_TESTS=OFF -DTIV_BUILD_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
# The program watches modifier keys through the X server, so it runs on xcb (XWayland on a
# Wayland desktop).
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
exec build/tiv-purlex/Contents/MacOS/tiv-purlex "$@"
