#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a flood of clipboard owners costs the program: with automatic conversion on, another
# program (tiv_clipboardflood) takes the clipboard RATE times a second (default 1000) for SECONDS
# seconds (default 5); prints the program's CPU share of one core meanwhile (user + system time
# from /proc/PID/stat), then whether the copy made right after the flood is still converted.
#
#   DISPLAY=:N bash bench/clipboard_flood.sh [RATE] [SECONDS]   (TIV_BUILD_DIR: default build/)
here=$(cd "$(dirname "$0")" && pwd)
export TIV_BUILD_DIR=${TIV_BUILD_DIR:-$here/../build}
export TIV_BIN=${TIV_BIN:-$TIV_BUILD_DIR/bin/tiv-purlex}
export TIV_E2E_DIR=${TIV_E2E_DIR:-$here/../tests/e2e}
export TIV_RICHOWNER=${TIV_RICHOWNER:-$TIV_BUILD_DIR/tests/tiv_richowner}
rate=${1:-1000}
seconds=${2:-5}
# shellcheck source=../tests/e2e/lib.sh
source "$TIV_E2E_DIR/lib.sh"
e2e_setup clipboard_flood

cpu_ticks() { # pid: utime + stime
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

e2e_data_home "$work/flood"
e2e_write_config bool SwitchCopy true
e2e_start
e2e_wait_visible || fail "no window appeared"
e2e_settle
before=$(cpu_ticks "$pid")
started=$EPOCHREALTIME
"$TIV_BUILD_DIR/tests/tiv_clipboardflood" "$rate" "$seconds" >"$work/flood.out"
ended=$EPOCHREALTIME
after=$(cpu_ticks "$pid")
awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v a="$started" -v b="$ended" \
    -v rate="$rate" -v takes="$(awk '/^done/ { print $2 }' "$work/flood.out")" \
    'BEGIN { printf "%s owner changes (%d a second) in %.1f s: the program used %.1f %% of a core\n", takes, rate, b - a, 100 * t / hz / (b - a) }'

e2e_settle
printf 'after the flood' >"$work/last.txt"
printf '<p>after <b>the</b> flood</p>' >"$work/last.html"
if e2e_owner_start last --text-file "$work/last.txt" --html-file "$work/last.html"; then
    if e2e_owner_wait_lost last 5; then
        echo "the copy right after the flood: converted"
    else
        fail "the copy right after the flood was not converted within 5 s"
    fi
    e2e_owner_stop last
fi
e2e_stop
e2e_finish
