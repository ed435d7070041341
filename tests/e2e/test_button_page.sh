#!/usr/bin/env bash
# The predefined texts in the real program:
#  - the button page: button 2 puts the German default text on the clipboard, byte for byte with
#    its final line feed, as plain text only (no text/html target);
#  - records read from the configuration file survive a run byte for byte (accented letters and
#    line feeds included), and a file value "|" overrides a default;
#  - editor edits made with the mouse and keyboard (dragging row 3 to the top, typing a text)
#    reach the file when the program ends.
#
# Needs TIV_BIN (the program) and an X server in DISPLAY with a window manager, plus xdotool and
# xclip; exits 77 (skipped) without a display.
set -uo pipefail

if [ -z "${DISPLAY:-}" ]; then
    echo "SKIP: no DISPLAY"
    exit 77
fi
if ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: the X server on $DISPLAY does not answer"
    exit 77
fi
if ! command -v xclip >/dev/null; then
    echo "FAIL: xclip is not installed"
    exit 1
fi
if [ -z "${TIV_BIN:-}" ] || [ ! -x "$TIV_BIN" ]; then
    echo "FAIL: TIV_BIN is not set to the program (${TIV_BIN:-unset})"
    exit 1
fi

window_timeout=20 # seconds until the window must be there
exit_timeout=15   # seconds until the program must have ended after the signal

# Places inside the window (window coordinates), from the window's fixed layout.
grid_button=(544 14)     # header button of the button page
settings_button=(584 14) # header button of the settings page
clip_button_2=(108 77)   # second predefined-text button (index 1)
detail_area=(445 300)    # text area of the editor
# Rows of the editor list: the list's top edge is at 225; below its one-point frame comes the
# header, then rows of equal height. These two follow the default font of the test desktop.
list_x=180
list_rows_top=244
row_height=14

work=$(mktemp -d "${TMPDIR:-/tmp}/tiv-e2e-buttons.XXXXXX")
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

b64() { printf '%s' "$1" | base64 -w0; }
record() { printf '%s|%s' "$(b64 "$1")" "$(b64 "$2")"; }

# The value line that follows a key's line in the configuration file.
value_of() { # file key
    awk -v key="  <key>$2</key>" 'found { print; exit } $0 == key { found = 1 }' "$1"
}

# Starts the program on a data folder and waits for its window; sets pid, win, wx and wy.
start_program() { # data_home log
    QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$1" "$TIV_BIN" >"$2" 2>&1 &
    pid=$!
    win=""
    local deadline=$((SECONDS + window_timeout)) id
    while [ -z "$win" ] && [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$pid" 2>/dev/null || break
        for id in $(timeout 2 xdotool search --sync --onlyvisible --name '^Tiv Purlex$' 2>/dev/null); do
            if [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$pid" ]; then
                win=$id
                break
            fi
        done
    done
    if [ -z "$win" ]; then
        fail "the program showed no window within ${window_timeout}s"
        sed 's/^/    /' "$2"
        return 1
    fi
    # A window that is not activated fades out after two seconds.
    xdotool windowactivate "$win" 2>/dev/null
    local X Y
    eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^[XY]=')"
    wx=$X
    wy=$Y
}

click_at() { # x y in window coordinates
    xdotool mousemove "$((wx + $1))" "$((wy + $2))"
    sleep 0.1
    xdotool click 1
}

# Ends the program with SIGTERM (which closes the window the normal way) and waits for it.
stop_program() {
    kill -TERM "$pid" 2>/dev/null
    local deadline=$((SECONDS + exit_timeout))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail "the program did not end within ${exit_timeout}s of SIGTERM"
            kill -KILL "$pid" 2>/dev/null
            break
        fi
        sleep 0.1
    done
    wait "$pid" 2>/dev/null
    pid=""
}

write_config() { # file, then key/value pairs of string entries
    local file=$1
    shift
    mkdir -p "$(dirname "$file")"
    {
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
            '<!--Morvane Software configuration file-->' \
            '<!--tiv-purlex version 1.7 (60)-->' '<plist version="1.0">' '<dict>'
        while [ $# -ge 2 ]; do
            printf '  <key>%s</key>\n  <string>%s</string>\n' "$1" "$2"
            shift 2
        done
        printf '%s\n' '</dict>' '</plist>'
    } >"$file"
}

check_value() { # case file key expected
    local got
    got=$(value_of "$2" "$3")
    if [ "$got" != "  <string>$4</string>" ]; then
        fail "$1: $3 is '${got# }', expected '<string>$4</string>'"
        return 1
    fi
}

# Texts with accents are written as their UTF-8 bytes, whatever the shell's locale.
german_text=$'Sehr geehrter Herr xx,\n\nVielen Dank f\xc3\xbcr Ihre E-Mail.\n\n\n\nMit freundlichen Gr\xc3\xbc\xc3\x9fen\n<Ihr Name)\n'
english_record=$(record 'Mail body EN' $'Hello,\n\nThank you for your E-Mail.\n\n\n\nBest regards,\n<your name>\n')
french_record=$(record 'Corps de courrier FR' $'Bonjour,\n\nMerci pour votre email.\n\n\n\nMeilleures salutations,\n<votre nom>\n')

# ---- The button page puts the German default text on the clipboard ----
home="$work/buttons"
mkdir -p "$home"
if start_program "$home" "$work/buttons.log"; then
    # The button page, from the header (the key combination's double press shows it too).
    click_at "${grid_button[@]}"
    sleep 0.5
    printf 'before' | xclip -selection clipboard -i 2>/dev/null
    sleep 0.2
    click_at "${clip_button_2[@]}"
    sleep 0.5
    printf '%s' "$german_text" >"$work/expected.txt"
    timeout 5 xclip -selection clipboard -o >"$work/clipboard.txt" 2>/dev/null
    timeout 5 xclip -selection clipboard -o -t TARGETS >"$work/targets.txt" 2>/dev/null
    if ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
        fail "button 2: the clipboard does not hold the German default text"
        echo "    expected:"
        od -c "$work/expected.txt" | sed 's/^/    /'
        echo "    got:"
        od -c "$work/clipboard.txt" | sed 's/^/    /'
    else
        echo "ok: button 2 puts the German default text on the clipboard, byte for byte"
    fi
    if grep -qi 'html' "$work/targets.txt"; then
        fail "button 2: the clipboard offers a rich format"
        sed 's/^/    /' "$work/targets.txt"
    elif ! grep -qx 'text/plain\|UTF8_STRING' "$work/targets.txt"; then
        fail "button 2: the clipboard offers no plain text"
        sed 's/^/    /' "$work/targets.txt"
    else
        echo "ok: the clipboard offers plain text only"
    fi
    stop_program
fi

# ---- Records from the file survive a run byte for byte ----
home="$work/kept"
config="$home/MorvaneSoftware/Purlex/Configurations.plist"
button5=$(record $'Gr\xc3\xbc\xc3\x9fe' $'Zeile \xc3\xa9\xc3\xa8\n\nEnde\n')
write_config "$config" Button2 '|' Button5 "$button5"
if start_program "$home" "$work/kept.log"; then
    sleep 0.5
    stop_program
    problems=0
    check_value "kept" "$config" Button5 "$button5" || problems=1
    check_value "kept" "$config" Button2 '|' || problems=1
    check_value "kept" "$config" Button1 "$english_record" || problems=1
    check_value "kept" "$config" Button3 "$french_record" || problems=1
    if grep -q '<key>Button4</key>' "$config"; then
        fail "kept: a slot nobody touched was written"
        problems=1
    fi
    if [ "$problems" = 0 ]; then
        echo "ok: records from the file kept byte for byte, \"|\" overrides the default"
    else
        sed 's/^/    /' "$config"
    fi
fi

# ---- Editor: drag row 3 to the top, type a text into row 7 ----
home="$work/editor"
config="$home/MorvaneSoftware/Purlex/Configurations.plist"
write_config "$config" Button2 '|' Button5 "$button5"
if start_program "$home" "$work/editor.log"; then
    click_at "${settings_button[@]}"
    sleep 1 # the window grows to the settings page's height
    # Drag row 3 by its middle to the upper part of row 1: it lands above row 1.
    xdotool mousemove "$((wx + list_x))" "$((wy + list_rows_top + row_height * 5 / 2))"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    for dy in 30 26 22 18 14 10 6 4 3; do
        xdotool mousemove "$((wx + list_x))" "$((wy + list_rows_top + dy))"
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5 # the slots follow 20 ms after the drop
    # Row 7 (slot 7, no key so far): select it and type into the text area.
    click_at "$list_x" "$((list_rows_top + row_height * 13 / 2))"
    sleep 0.2
    click_at "${detail_area[@]}"
    sleep 0.2
    xdotool type --delay 50 'Hi'
    sleep 0.3
    stop_program
    problems=0
    check_value "editor" "$config" Button1 "$french_record" || problems=1
    check_value "editor" "$config" Button2 "$english_record" || problems=1
    check_value "editor" "$config" Button3 '|' || problems=1
    check_value "editor" "$config" Button4 '' || problems=1
    check_value "editor" "$config" Button5 "$button5" || problems=1
    check_value "editor" "$config" Button7 "|$(b64 Hi)" || problems=1
    check_value "editor" "$config" Button15 '' || problems=1
    if [ "$problems" = 0 ]; then
        echo "ok: editor reorder and typed text reach the file"
    else
        sed 's/^/    /' "$config"
    fi
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
exit 0
