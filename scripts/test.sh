#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Tiv Purlex and runs every test: formatting, unit and widget tests (offscreen),
# end-to-end tests against the real program on a private X server (Xvfb + openbox), the
# unit tests again under AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer,
# and a bounded fuzz run of the configuration reader.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh --test
jobs=$(nproc)

echo "== formatting"
bad=$(git ls-files '*.cpp' '*.h' 2>/dev/null | xargs -r clang-format --dry-run -Werror 2>&1 | grep -c 'error:' || true)
if [ "$bad" != "0" ]; then
    git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror
    exit 1
fi

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"

# A private X server with a window manager for the tests that need a display.
display=""
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/tmp/tiv-xvfb.log 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 2
DISPLAY="$display" openbox >/tmp/tiv-openbox.log 2>&1 &
wm_pid=$!
sleep 1

echo "== tests"
(cd build && DISPLAY="$display" ctest --output-on-failure --parallel "$jobs" --timeout 600)

echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTIV_SANITIZE=ON -DTIV_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan --parallel "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure --parallel "$jobs" --label-regex unit --timeout 600)

if [ -d tests/fuzz ]; then
    echo "== fuzzing the configuration reader (bounded)"
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTIV_FUZZ=ON -DTIV_BUILD_TESTS=OFF \
        -DTIV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build build-fuzz --parallel "$jobs" --target fuzz_tivconfig
    mkdir -p build-fuzz/corpus
    cp -n tests/fuzz/corpus/* build-fuzz/corpus/ 2>/dev/null || true
    build-fuzz/tests/fuzz/fuzz_tivconfig -max_total_time=60 -max_len=65536 -timeout=10 \
        build-fuzz/corpus
fi
echo "== all tests passed"
