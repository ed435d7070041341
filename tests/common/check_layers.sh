#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The subsystems keep to their layers:
#  - a file under src/NAME includes another subsystem's header only when
#    tiv_subsystem(NAME ... DEPENDS ...) in the CMake files names that subsystem, so what the
#    public headers say each subsystem uses stays true;
#  - no include circle: taking a class's header and source as one, no file reaches itself
#    through the files it includes (a factory that knows the backends lives in a file of its own);
#  - the platform's backends (x11/, wayland/, unix/, dummy/) are the platform's own: no other
#    subsystem includes their headers (the entry points, src/*.cpp, put the parts together);
#  - config and strings use Qt Core alone, and their libraries link only it.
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

# Include circles. Each file stands for its class (its name without .h or .cpp); a quoted include
# names a file under src/ or beside the including one.
edges=$(cd "$root/src" && find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort |
    while read -r file; do
        dir=$(dirname "$file")
        sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
            if [ -f "$included" ]; then target=$included
            elif [ -f "$dir/$included" ]; then target=$dir/$included
            else continue; fi
            [ "${file%.*}" != "${target%.*}" ] && echo "${file%.*} ${target%.*}"
        done
    done)
if ! loops=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
    echo "FAIL: include circle: these files reach themselves through what they include:"
    printf '%s\n' "$loops" | sed -n 's/^tsort: \([a-z][^:]*\)$/    \1/p' | sort -u
    failures=$((failures + 1))
fi

# The backends stay inside the platform layer: no other subsystem reaches them. (The program's
# entry points beside the subsystems, src/*.cpp, put the parts together and may.)
while IFS= read -r hit; do
    echo "FAIL: ${hit#"$root"/} reaches a platform backend; only src/platform may"
    failures=$((failures + 1))
done < <(grep -rHnE '#include "platform/(x11|wayland|unix|dummy)/' "$root"/src/*/ \
    --include='*.h' --include='*.cpp' | grep -v "^$root/src/platform/")

# Qt Core alone for the configuration and the interface texts.
for name in config strings; do
    if ! cat "$root/CMakeLists.txt" | grep -qE "^tiv_subsystem\($name( .*)? QT Core( |\))"; then
        echo "FAIL: tiv_subsystem($name ...) does not say QT Core: it would link Qt's GUI"
        failures=$((failures + 1))
    fi
done

[ "$failures" = 0 ] && echo "every subsystem includes only what it depends on, no include circles, backends private, config and strings on Qt Core"
exit $((failures > 0))
