#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# All three clipboard benchmarks against the real program under X11, one after the other:
# trigger latency, conversion beside an xclip pipeline, idle cost (about 5 minutes in all).
#
#   bash bench/clipboard_x11.sh              (TIV_BUILD_DIR: the build, default build/)
here=$(dirname "$0")
status=0
for bench in trigger_latency conversion_vs_xclip idle_cost; do
    bash "$here/$bench.sh" || status=1
    echo
done
exit "$status"
