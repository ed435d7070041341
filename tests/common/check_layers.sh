#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The subsystems keep to their layers: a file under src/NAME includes another subsystem's header
# only when tiv_subsystem(NAME ... DEPENDS ...) in the CMake files names that subsystem, so what
# the public headers say each subsystem uses stays true.
#   check_layers.sh SOURCE_DIR
set -uo pipefail
root=${1:?source dir}


declare -A depends=()
while read -r name deps; do
    depends[$name]=" $deps "
done < <(cat "$root/CMakeLists.txt" "$root/src/platform/CMakeLists.txt" |
    sed -n 's/^tiv_subsystem(\([a-z]*\)\(.*\))$/\1 \2/p' |
    awk '{ printf "%s", $1; d = 0; for (i = 2; i <= NF; i++) { if ($i == "DEPENDS") d = 1; else if (d && $i ~ /^tiv_/) printf " %s", substr($i, 5); else if ($i ~ /^[A-Z_]+$/) d = 0 } print "" }')

[ "${#depends[@]}" -ge 8 ] || { echo "FAIL: found only ${#depends[@]} subsystems"; exit 1; }
failures=0
for name in "${!depends[@]}"; do
    while IFS=: read -r file used; do
        [ "$used" = "$name" ] && continue
        [[ -n "${depends[$used]+set}" ]] || continue # not a subsystem (e.g. a backend folder)
        [[ "${depends[$name]}" == *" $used "* ]] && continue
        echo "FAIL: ${file#"$root"/} includes $used, which $name does not depend on"
        failures=$((failures + 1))
    done < <(grep -rHoE '#include "[a-z]+/' "$root/src/$name" --include='*.h' --include='*.cpp' |
        sed -E 's|^([^:]*):#include "([a-z]+)/$|\1:\2|')
done
[ "$failures" = 0 ] && echo "every subsystem includes only what it depends on"
exit $((failures > 0))
