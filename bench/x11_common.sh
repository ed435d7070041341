# SPDX-License-Identifier: GPL-3.0-or-later
# Shared set-up of the X11 clipboard benchmarks (sourced by bench/*.sh).
#
# They drive the built program on an X server: the one in DISPLAY when it answers, otherwise a
# private Xvfb with openbox that ends with the benchmark. They need a build with the tests and
# benchmarks (the program, tests/tiv_richowner and bench/bench_platform_x11probe) in
# TIV_BUILD_DIR (default: build/ in the source tree), plus xdotool and xclip.
# shellcheck shell=bash

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TIV_BUILD_DIR:-$bench_root/build}
export TIV_BIN="$build/bin/tiv-purlex"
export TIV_RICHOWNER="$build/tests/tiv_richowner"
probe="$build/bench/bench_platform_x11probe"
for needed in "$TIV_BIN" "$TIV_RICHOWNER" "$probe"; do
    if [ ! -x "$needed" ]; then
        echo "missing $needed: build first (cmake --build ${build#"$bench_root"/})" >&2
        exit 1
    fi
done

bench_xvfb=""
bench_wm=""
if [ -z "${DISPLAY:-}" ] || ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    for n in $(seq 150 199); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            export DISPLAY=":$n"
            break
        fi
    done
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    bench_xvfb=$!
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    bench_wm=$!
    sleep 1
fi

# The end-to-end helpers start the program and the clipboard owners.
# shellcheck source=../tests/e2e/lib.sh
source "$bench_root/tests/e2e/lib.sh"
e2e_setup "bench-$(basename "$0" .sh)"
bench_cleanup() {
    e2e_cleanup
    [ -n "$bench_wm" ] && kill "$bench_wm" 2>/dev/null
    [ -n "$bench_xvfb" ] && kill "$bench_xvfb" 2>/dev/null
    return 0
}
trap bench_cleanup EXIT

# Stops the benchmark when a step it relies on failed.
bench_require() { # what-failed
    if [ "$failures" -gt 0 ]; then
        echo "benchmark stopped: $1" >&2
        exit 1
    fi
}

# A text of about this many bytes of UTF-8 (accents, Greek, digits) in whole lines.
bench_text() { # bytes file
    local line='Lorem ipsum dolor sit amet, été straße ΟΔΟΣ 0123456789, consectetur elit.'
    local per lines
    per=$(printf '%s\n' "$line" | wc -c)
    lines=$((($1 + per / 2) / per))
    yes "$line" | head -n "$((lines > 0 ? lines : 1))" >"$2"
}

# The same text as HTML, one paragraph a line.
bench_html() { # text-file html-file
    { printf '<html><body>'; sed 's|.*|<p><b>&</b></p>|' "$1"; printf '</body></html>'; } >"$2"
}

# Milliseconds between two times given as seconds (with decimals).
bench_ms() { # start end
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

# Order statistics of numbers on standard input: "n min p50 p95 max mean" (nearest rank).
bench_stats() {
    sort -g | awk '{ v[NR] = $1; s += $1 }
        END {
            if (NR == 0) { print "0 - - - - -"; exit }
            p50 = int(0.50 * NR + 0.999999); p95 = int(0.95 * NR + 0.999999)
            printf "%d %.1f %.1f %.1f %.1f %.1f\n", NR, v[1], v[p50], v[p95], v[NR], s / NR
        }'
}

bench_median() {
    bench_stats | awk '{ print $3 }'
}
