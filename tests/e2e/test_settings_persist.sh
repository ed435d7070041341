#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The four settings survive a run of the program: it loads them from the configuration file into
# the settings page when it starts and writes them back when it ends (SIGTERM closes the window
# the normal way). Numbers written as doubles come back as integers, an absent key comes back
# with its default, and the kinds are those of the settings: integers and a Boolean.
# At start-up, what a killed save left beside the file goes; files of other names stay.
source "$(dirname "$0")/lib.sh"
e2e_setup persist

# The value line that follows a key's line in the configuration file.
value_of() { # key
    awk -v key="  <key>$1</key>" 'found { print; exit } $0 == key { found = 1 }' "$config"
}

expect() { # key line what
    local got
    got=$(value_of "$1")
    [ "$got" = "$2" ] || fail "$3: $1 is '${got:-absent}', expected '$2'"
}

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

# A save killed half-way, and two files that only look like one.
printf 'half a save' >"$config.tivsave-Ab12Cd"
printf 'kept' >"$config.tivsave-Ab12C"
printf 'kept' >"$config.backup"

for run in 1 2; do
    e2e_start
    if ! e2e_wait_visible 20; then
        fail "run $run: no window"
        continue
    fi
    [ ! -e "$config.tivsave-Ab12Cd" ] || fail "run $run: the unfinished save is still there"
    for other in "$config.tivsave-Ab12C" "$config.backup"; do
        [ "$(cat "$other" 2>/dev/null)" = kept ] || fail "run $run: $(basename "$other") was touched"
    done
    e2e_wait_for 10 "run $run: the program's handler of SIGTERM" e2e_catches TERM
    e2e_stop || continue
    expect ConvertCase '  <integer>2</integer>' "run $run"
    expect ShowTime '  <integer>12</integer>' "run $run"
    expect SwitchCopy '  <false/>' "run $run"
    expect KeysSelection '  <integer>2</integer>' "run $run"
done
e2e_finish
