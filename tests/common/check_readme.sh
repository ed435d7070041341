#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's commands work as they stand: sway bindings use no variable that a fresh sway
# config does not define, and no command in a shell block starts with sudo, which a root shell
# may not have (the text says where sudo goes).
set -uo pipefail
readme=${1:?the source folder}/README.md
failures=0

# Every bindsym in the text, inline or in a block.
while IFS= read -r line; do
    if [[ "$line" =~ bindsym\ +\$ ]]; then
        echo "FAIL: a sway binding uses a variable: $line"
        failures=$((failures + 1))
    fi
done < <(grep -o 'bindsym [^`]*' "$readme")

# Command lines inside ```sh blocks.
awk '/^```sh/ { inside = 1; next } /^```/ { inside = 0 } inside && /^[[:space:]]*sudo / { print }' \
    "$readme" | while IFS= read -r line; do
    echo "FAIL: a command needs sudo, which a root shell may not have: $line"
    exit 1
done || failures=$((failures + 1))

[ "$failures" -eq 0 ] && echo "ok: the README's sway bindings and shell commands"
exit $((failures > 0))
