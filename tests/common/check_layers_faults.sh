#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers check finds each kind of fault it is there for: every row below puts one fault into
# a copy of the sources and expects the check to fail naming it; the copy as it is must pass.
#   check_layers_faults.sh SOURCE_DIR
set -uo pipefail
root=${1:?source dir}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy() {
    rm -rf "$work/tree" && mkdir -p "$work/tree" &&
        cp -r "$root/src" "$root/CMakeLists.txt" "$work/tree/"
}

failures=0
copy
if ! bash "$here/check_layers.sh" "$work/tree" >"$work/out" 2>&1; then
    echo "FAIL: the sources as they are do not pass:"
    cat "$work/out"
    failures=$((failures + 1))
fi

# name | the fault (a shell command run in the copy) | what the check must say
while IFS='|' read -r name fault expected; do
    copy
    (cd "$work/tree" && eval "$fault")
    if bash "$here/check_layers.sh" "$work/tree" >"$work/out" 2>&1; then
        echo "FAIL: $name: the check passed"
        failures=$((failures + 1))
    elif ! grep -qF -- "$expected" "$work/out"; then
        echo "FAIL: $name: the check did not say \"$expected\":"
        cat "$work/out"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
done <<'ROWS'
a circle of two headers|echo '#include "config/tivsettings.h"' >>src/config/tivconfig.h; echo '#include "config/tivconfig.h"' >>src/config/tivsettings.h|include circle
a circle through a source file|echo '#include "tivclipboard.h"' >>src/conversion/tivcase.h; echo '#include "conversion/tivcase.h"' >>src/conversion/tivclipboard.cpp|conversion/tivcase
the interface including a backend|echo '#include "wayland/tivwaylandclipboard.h"' >>src/platform/tivclipboardreader.cpp|include circle
another subsystem reaching a backend|echo '#include "platform/x11/tivx11clipboard.h"' >>src/conversion/tivcase.cpp|reaches a platform backend
a subsystem it does not depend on|echo '#include "window/tivmain.h"' >>src/texts/tivrecords.cpp|includes window
config linking Qt's GUI|sed -i 's/tiv_subsystem(config QT Core)/tiv_subsystem(config)/' CMakeLists.txt|tiv_subsystem(config
ROWS
[ "$failures" = 0 ] && echo "PASS"
exit $((failures > 0))
