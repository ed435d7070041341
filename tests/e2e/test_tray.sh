#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The tray icon in the real program, shown through a StatusNotifierItem to a stand-in tray
# (tools/sniwatcher.py on a private session bus):
#  - the item registers with the program's icon (its 48-pixel picture);
#  - its menu holds Convert now, Predefined texts, Restore the original, Automatic conversion,
#    Start at login,
#    Settings, About and Quit, in that order;
#  - each menu item does what it says, and a left click brings the panel to the front, and
#    fades it out again while it is shown;
#  - "Automatic conversion" turns the setting on and off: copies convert by themselves, the
#    check mark follows, and the choice is saved as the switch's is;
#  - "Start at login" writes the user's autostart entry (under XDG_CONFIG_HOME) that starts this
#    program, and removes it again.
#
# Needs TIV_BIN and an X server in DISPLAY with a window manager, plus dbus-daemon, the system's
# python3 with python3-gi, xdotool and xclip; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup tray
for tool in dbus-daemon /usr/bin/python3; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (bash scripts/deps.sh --test installs it)"
        exit 1
    }
done

# A private session bus, gone with the test.
bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
    echo "FAIL: dbus-daemon did not start"
    exit 1
}
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
export DBUS_SESSION_BUS_ADDRESS
tray_pid=""
tray_fd=""
trap 'kill "$tray_pid" "$bus_pid" 2>/dev/null; e2e_cleanup' EXIT

# The stand-in tray, started once the bus runs; commands go in through a pipe.
start_tray() {
    [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null
    [ -n "$tray_fd" ] && exec {tray_fd}>&-
    rm -f "$work/tray.in"
    mkfifo "$work/tray.in"
    exec {tray_fd}<>"$work/tray.in"
    : >"$work/tray.out"
    /usr/bin/python3 "$TIV_E2E_DIR/tools/sniwatcher.py" <&"$tray_fd" >"$work/tray.out" 2>"$work/tray.err" &
    tray_pid=$!
    wait_tray_line '^ready$' 10 || {
        fail "the stand-in tray did not start"
        sed 's/^/    /' "$work/tray.err"
        return 1
    }
}

wait_tray_line() { # pattern seconds
    local deadline=$((SECONDS + $2))
    until grep -q "$1" "$work/tray.out"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# Sends a command to the tray; its answer line ("ok ..." or "error ...") goes to stdout.
tray() { # command...
    local before
    before=$(grep -cE '^(ok|error)' "$work/tray.out")
    echo "$*" >&"$tray_fd"
    local deadline=$((SECONDS + 10))
    until [ "$(grep -cE '^(ok|error)' "$work/tray.out")" -gt "$before" ]; do
        [ "$SECONDS" -lt "$deadline" ] || {
            echo "error no answer"
            return 1
        }
        sleep 0.05
    done
    grep -E '^(ok|error)' "$work/tray.out" | tail -1
}

window_height() {
    local w
    w=$(e2e_window) || return 1
    e2e_geometry "$w" | awk '{ print $4 }'
}

# Starts the program beside a fresh tray and waits until its item has registered.
start_with_tray() { # label
    start_tray || return 1
    e2e_data_home "$work/data-$1"
    e2e_write_config integer ConvertCase 1
    e2e_start
    e2e_wait_visible 20 || {
        fail "$1: no window"
        sed 's/^/    /' "$work/program.log"
        return 1
    }
    wait_tray_line '^registered ' 10 || {
        fail "$1: no tray item registered"
        sed 's/^/    /' "$work/program.log"
        return 1
    }
}

# The panel is out of sight, as while the user works elsewhere.
let_fade() {
    e2e_unfocus
    e2e_wait_hidden 20 || fail "$1: the panel did not fade out to begin with"
}

# ---- The item: icon and menu ------------------------------------------------------------------

if start_with_tray item; then
    # Qt sends the sizes up to 64 pixels (and a 22-pixel one for small trays).
    answer=$(tray icon)
    [[ "$answer" == ok* && " $answer " == *" 48x48 "* ]] || fail "the item's icon has no 48x48 picture: $answer"
    tray labels >/dev/null
    labels=$(grep '^label ' "$work/tray.out" | cut -d' ' -f2-)
    expected=$'Convertir maintenant\nTextes prédéfinis\nRétablir l\'original\nConversion automatique\nLancer à l\'ouverture de session\nPréférences...\nA propos de Tiv Purlex\nQuitter l\'application'
    [ "$labels" = "$expected" ] || fail "the menu's items: $(tr '\n' '|' <<<"$labels")"
    e2e_stop
fi

# ---- Each menu item, and the left click ---------------------------------------------------------

# what | tray command | what must follow
while IFS='|' read -r what command check; do
    start_with_tray "$what" || continue
    let_fade "$what"
    printf 'Mixed Case Text' | xclip -selection clipboard -i >/dev/null 2>&1
    e2e_wait_for 5 "$what: the clipboard to hold the text" e2e_clip_text_is 'Mixed Case Text'
    answer=$(tray "$command")
    [ "$answer" = ok ] || fail "$what: the tray answered $answer"
    case $check in
    converted)
        e2e_poll 5 e2e_clip_text_is "MIXED CASE TEXT" ||
            fail "$what: the clipboard was not converted"
        e2e_wait_visible 5 || fail "$what: the panel did not show the result"
        ;;
    front)
        e2e_wait_active 5 || fail "$what: the panel is not the active window"
        ;;
    toggle)
        e2e_wait_active 5 || fail "$what: the panel is not the active window"
        answer=$(tray activate)
        [ "$answer" = ok ] || fail "$what: the tray answered $answer"
        e2e_wait_hidden 10 || fail "$what: a second click did not fade the shown panel out"
        ;;
    settings)
        e2e_wait_active 5 || fail "$what: the panel is not the active window"
        e2e_poll 5 e2e_window_size_is 600 400 ||
            fail "$what: the settings page is not shown (height $(window_height))"
        ;;
    ended)
        deadline=$((SECONDS + 10))
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then
            fail "$what: the program did not end"
        else
            wait "$pid"
            status=$?
            pid=""
            [ "$status" = 0 ] || fail "$what: the program ended with status $status"
            grep -q '<key>ConvertCase</key>' "$config" 2>/dev/null || fail "$what: the settings were not saved"
        fi
        ;;
    esac
    [ -n "$pid" ] && e2e_stop
done <<'TABLE'
Convert now|click Convertir maintenant|converted
Predefined texts|click Textes prédéfinis|front
Settings|click Préférences...|settings
About|click A propos de Tiv Purlex|front
left click|activate|toggle
Quit|click Quitter l'application|ended
TABLE

# ---- Automatic conversion ----------------------------------------------------------------------

checked() { # label: 1 or 0 as the tray shows it
    local answer
    answer=$(tray checked "$1")
    [[ "$answer" == "ok "* ]] || {
        fail "no check item \"$1\": $answer"
        return 1
    }
    echo "${answer#ok }"
}

if start_with_tray automatic; then
    let_fade automatic
    [ "$(checked 'Conversion automatique')" = 0 ] || fail "automatic conversion is checked at start"
    [ "$(tray click 'Conversion automatique')" = ok ] || fail "automatic: the click was refused"
    [ "$(checked 'Conversion automatique')" = 1 ] || fail "automatic conversion is not checked after the click"
    # A copy now converts by itself (upper case, as configured).
    printf 'Copied by hand' | xclip -selection clipboard -i >/dev/null 2>&1
    e2e_poll 10 e2e_clip_text_is "COPIED BY HAND" || fail "automatic: a copy was not converted"
    [ "$(tray click 'Conversion automatique')" = ok ] || fail "automatic: the second click was refused"
    [ "$(checked 'Conversion automatique')" = 0 ] || fail "automatic conversion is still checked"
    printf 'Left alone' | xclip -selection clipboard -i >/dev/null 2>&1
    sleep 1
    e2e_clip_text_is 'Left alone' || fail "automatic: a copy was converted after turning it off"
    # On again, then saved at quit as the settings page's switch is.
    tray click 'Conversion automatique' >/dev/null
    e2e_stop
    [ "$(e2e_value_of "$config" SwitchCopy)" = "  <true/>" ] ||
        fail "automatic: the choice was not saved (SwitchCopy: $(e2e_value_of "$config" SwitchCopy))"
fi

# ---- Start at login -----------------------------------------------------------------------------

export XDG_CONFIG_HOME="$work/config"
entry="$XDG_CONFIG_HOME/autostart/com.morvanesoftware.purlex.desktop"
if start_with_tray login; then
    [ "$(checked "Lancer à l'ouverture de session")" = 0 ] || fail "start at login is checked at start"
    [ "$(tray click "Lancer à l'ouverture de session")" = ok ] || fail "login: the click was refused"
    e2e_poll 5 test -f "$entry" || fail "login: no autostart entry at $entry"
    [ "$(checked "Lancer à l'ouverture de session")" = 1 ] || fail "start at login is not checked"
    if [ -f "$entry" ]; then
        exec_line=$(awk -F= '$1 == "Exec" { sub(/^Exec=/, ""); print; exit }' "$entry")
        [ "$exec_line" = "$(readlink -f "$TIV_BIN")" ] ||
            fail "login: the entry runs \"$exec_line\", not the program $(readlink -f "$TIV_BIN")"
        if command -v desktop-file-validate >/dev/null; then
            out=$(desktop-file-validate "$entry" 2>&1) || fail "login: the entry is not valid: $out"
        fi
    fi
    [ "$(tray click "Lancer à l'ouverture de session")" = ok ] || fail "login: the second click was refused"
    e2e_poll 5 test ! -e "$entry" || fail "login: the autostart entry is still there"
    [ "$(checked "Lancer à l'ouverture de session")" = 0 ] || fail "start at login is still checked"
    e2e_stop
fi

e2e_finish
