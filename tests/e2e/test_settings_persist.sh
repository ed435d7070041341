#!/usr/bin/env bash
# The four settings survive a run of the program: it loads them from the configuration file into
# the settings page when it starts and writes them back when it ends (SIGTERM closes the window
# the normal way). Numbers written as doubles come back as integers, an absent key comes back
# with its default, and the kinds are those of the settings: integers and a Boolean.
#
# Needs TIV_BIN (the program) and an X server in DISPLAY with a window manager; exits 77
# (skipped) without a display.
set -uo pipefail

if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: no DISPLAY"
    exit 77
fi
if ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: the X server on $DISPLAY does not answer"
    exit 77
fi
if [ -z "${TIV_BIN:-}" ] || [ ! -x "$TIV_BIN" ]; then
    echo "FAIL: TIV_BIN is not set to the program (${TIV_BIN:-unset})"
    exit 1
fi

window_timeout=20 # seconds until the window must be there
exit_timeout=15   # seconds until the program must have ended after the signal

work=$(mktemp -d "${TMPDIR:-/tmp}/tiv-e2e-persist.XXXXXX")
pid=""
# shellcheck disable=SC2317 # called by the trap
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# True when the process has a mapped window titled "Tiv Purlex".
has_window() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Tiv Purlex$' 2>/dev/null); do
        [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$pid" ] && return 0
    done
    return 1
}

# The value line that follows a key's line in the configuration file.
value_of() { # file key
    awk -v key="  <key>$2</key>" 'found { print; exit } $0 == key { found = 1 }' "$1"
}

# Starts the program on a data folder, waits for its window, ends it with SIGTERM and checks
# that it exited with status 0.
run_once() { # data_home log
    local data_home=$1 log=$2
    QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$data_home" "$TIV_BIN" >"$log" 2>&1 &
    pid=$!
    local deadline=$((SECONDS + window_timeout))
    until has_window; do
        if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            fail "the program showed no window within ${window_timeout}s"
            sed 's/^/    /' "$log"
            return 1
        fi
        sleep 0.2
    done
    # Let the event loop run with its signal handlers in place.
    sleep 0.5
    kill -TERM "$pid"
    deadline=$((SECONDS + exit_timeout))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "the program did not end within ${exit_timeout}s of SIGTERM"
            return 1
        fi
        sleep 0.1
    done
    local status=0
    wait "$pid" || status=$?
    pid=""
    if [ "$status" != 0 ]; then
        fail "exit status $status after SIGTERM, expected 0"
        sed 's/^/    /' "$log"
        return 1
    fi
    return 0
}

# Checks one entry of the file; prints nothing when it matches.
expect() { # file key line what
    local got
    got=$(value_of "$1" "$2")
    if [ "$got" != "$3" ]; then
        fail "$4: $2 is '${got:-absent}', expected '$3'"
        return 1
    fi
    return 0
}

home="$work/home"
config="$home/MorvaneSoftware/Purlex/Configurations.plist"
mkdir -p "$(dirname "$config")"
# ConvertCase and ShowTime as a file from a first run holds them; SwitchCopy and KeysSelection
# are absent and take their defaults.
cat >"$config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!--Morvane Software configuration file-->
<!--tiv-purlex version 1.7 (60)-->
<plist version="1.0">
<dict>
  <key>ConvertCase</key>
  <integer>2</integer>
  <key>ShowTime</key>
  <double>12</double>
</dict>
</plist>
EOF

for run in 1 2; do
    if run_once "$home" "$work/run$run.log"; then
        ok=0
        expect "$config" ConvertCase '  <integer>2</integer>' "run $run" || ok=1
        expect "$config" ShowTime '  <integer>12</integer>' "run $run" || ok=1
        expect "$config" SwitchCopy '  <false/>' "run $run" || ok=1
        expect "$config" KeysSelection '  <integer>2</integer>' "run $run" || ok=1
        if [ "$ok" = 0 ]; then
            echo "ok: run $run: the four settings kept, as integers and a Boolean"
        else
            sed 's/^/    /' "$config"
        fi
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
exit 0
