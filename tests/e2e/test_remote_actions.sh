#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One instance and the remote actions, in the real program:
#  - --help, -h, --version, -v print and exit 0 without any display; a wrong option exits 2;
#    without a usable X display the program (and scripts/run.sh, before building) prints one
#    clear line and exits 1;
#  - a second start ends with 0 and leaves one process, whose panel comes to the front;
#  - each action (--convert, --texts, --settings, --about, --quit) works both when handed to a
#    running instance and when it has to start one first (--quit then starts nothing);
#  - after kill -9 the socket left behind does not stop the next start;
#  - a runtime folder that other users may enter is not used (and --quit says so, with 1).
#
# Needs TIV_BIN and an X server in DISPLAY with a window manager, plus xdotool, xclip and
# ImageMagick; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup remote
repo=$(cd "$TIV_E2E_DIR/../.." && pwd)

clip_button_2=(108 77) # second predefined-text button (index 1), window coordinates
german_first_line='Sehr geehrter Herr xx,'

# ---- Without a display, or without a window at all ----------------------------------------

# args | exit status | what the output starts with (the help in English: LANGUAGE=en)
while IFS='|' read -r args status start; do
    # shellcheck disable=SC2086 # the arguments are words
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LANGUAGE=en timeout 10 "$TIV_BIN" $args 2>&1)
    got=$?
    [ "$got" = "$status" ] || fail "tiv-purlex $args without a display: status $got, expected $status"
    [[ "$out" == "$start"* ]] || fail "tiv-purlex $args without a display printed: $out"
done <<'TABLE'
--help|0|Usage: tiv-purlex [ACTION]
-h|0|Usage: tiv-purlex [ACTION]
--version|0|Tiv Purlex 1.7 (60)
-v|0|Tiv Purlex 1.7 (60)
--convert --help|0|Usage: tiv-purlex [ACTION]
--frobnicate|2|tiv-purlex: unknown option "--frobnicate"
--convert --quit|2|tiv-purlex: give one action at a time
|1|Tiv Purlex needs an X11 session: DISPLAY is not set
--convert|1|Tiv Purlex needs an X11 session: DISPLAY is not set
TABLE

# A display that is set but cannot be opened: one line that names it.
for display in :229 nowhere:0; do
    out=$(DISPLAY=$display QT_QPA_PLATFORM=xcb timeout 10 "$TIV_BIN" 2>&1)
    got=$?
    expected="Tiv Purlex needs an X11 session: cannot open display \"$display\""
    [ "$got" = 1 ] || fail "DISPLAY=$display: status $got, expected 1"
    [ "$out" = "$expected" ] || fail "DISPLAY=$display printed: $out"
done

# scripts/run.sh says the same before it builds anything.
start=$SECONDS
out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 bash "$repo/scripts/run.sh" 2>&1)
got=$?
[ "$got" = 1 ] || fail "scripts/run.sh without a display: status $got, expected 1"
[ "$(printf '%s\n' "$out" | tail -1)" = "Tiv Purlex needs an X11 session: DISPLAY is not set" ] ||
    fail "scripts/run.sh without a display printed: $out"
[ $((SECONDS - start)) -lt 60 ] || fail "scripts/run.sh without a display took $((SECONDS - start)) s: it built first"

# ---- Helpers --------------------------------------------------------------------------------

program=$(readlink -f "$TIV_BIN")
# The program's processes of this test (this test's runtime folder), one id a line.
instances() {
    local p
    for p in $(pgrep -f "^$program" 2>/dev/null); do
        [ "$(readlink -f "/proc/$p/exe" 2>/dev/null)" = "$program" ] || continue
        grep -qxz "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" "/proc/$p/environ" 2>/dev/null && echo "$p"
    done
}

# A later start: runs to its end, which must come soon and with status 0.
later_start() { # args...
    local status
    QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" "$@" >"$work/later.log" 2>&1
    status=$?
    if [ "$status" != 0 ]; then
        fail "tiv-purlex $* beside the running one: status $status"
        sed 's/^/    /' "$work/later.log"
        return 1
    fi
}

window_height() {
    local w
    w=$(e2e_window) || return 1
    e2e_geometry "$w" | awk '{ print $4 }'
}

wait_height() { # height [seconds]
    local deadline=$((SECONDS + ${2:-5}))
    while [ "$SECONDS" -lt "$deadline" ]; do
        [ "$(window_height)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The window's pixels, as a digest: each page looks different. Taken once three pictures
# 100 ms apart agree (the page is drawn, the height animation over).
page_digest() {
    local w now same=0 last
    w=$(e2e_window) || return 1
    now=$(import -window "$w" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1)
    for _ in $(seq 50); do
        sleep 0.1
        last=$now
        now=$(import -window "$w" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1)
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && break
        else
            same=0
        fi
    done
    echo "$now"
}

# The clipboard's first line is the German default text's.
clip_holds_german() {
    [ "$(timeout 2 xclip -selection clipboard -o 2>/dev/null | head -1)" = "$german_first_line" ]
}

# The socket of the running instance is in place.
has_socket() { [ -n "$(find "$XDG_RUNTIME_DIR" -name 'tiv-purlex-*.socket' -type s)" ]; }

start_first() { # label [args]
    local label=$1
    shift
    e2e_data_home "$work/data-$label"
    e2e_write_config integer ConvertCase 1 # upper case: the saved case of --convert
    e2e_start "$@"
    if ! e2e_wait_visible 20; then
        fail "$label: no window"
        sed 's/^/    /' "$work/program.log"
        return 1
    fi
}

# ---- What each action must lead to ----------------------------------------------------------

check_convert() {
    local text
    for _ in $(seq 50); do
        text=$(timeout 2 xclip -selection clipboard -o 2>/dev/null)
        [ "$text" = "MIXED CASE TEXT" ] && break
        sleep 0.1
    done
    [ "$text" = "MIXED CASE TEXT" ] || fail "$1: the clipboard holds '$text', not the converted text"
    e2e_wait_visible 5 || fail "$1: the panel did not show the result"
    # Shown as after a key press: it goes again after the display time. (Just started, the
    # panel is in front and stays until the user clicks elsewhere.)
    [ "${2:-}" = started ] && e2e_unfocus
    e2e_wait_hidden 15 || fail "$1: the panel stayed after the display time"
}

check_texts() {
    e2e_wait_active 5 || fail "$1: the panel is not the active window"
    wait_height 200 || fail "$1: the button page is not 200 high"
    digests[texts]=$(page_digest)
    printf 'before' | xclip -selection clipboard -i >/dev/null 2>&1
    e2e_wait_for 5 "$1: the clipboard to hold 'before'" e2e_clip_text_is before
    e2e_activate
    e2e_click_at "${clip_button_2[@]}"
    e2e_poll 5 clip_holds_german ||
        fail "$1: button 2 of the button page did not put its text on the clipboard"
}

check_settings() {
    e2e_wait_active 5 || fail "$1: the panel is not the active window"
    wait_height 400 || fail "$1: the window did not grow to the settings page's 400"
    digests[settings]=$(page_digest)
}

check_about() {
    e2e_wait_active 5 || fail "$1: the panel is not the active window"
    wait_height 200 || fail "$1: the about page is not 200 high"
    digests[about]=$(page_digest)
}

check_quit() {
    local deadline=$((SECONDS + 10))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$1: the program is still running"
        return
    fi
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" = 0 ] || fail "$1: the program ended with status $status"
    [ -f "$config" ] && grep -q '<key>KeysSelection</key>' "$config" ||
        fail "$1: the settings were not saved"
    [ -z "$(instances)" ] || fail "$1: a process is left: $(instances)"
}

# ---- One instance -----------------------------------------------------------------------------

declare -A digests=()
if start_first twice; then
    digests[information]=$(page_digest)
    # The user works elsewhere and the panel fades out; then starts the program again.
    e2e_unfocus
    e2e_wait_hidden 20 || fail "second start: the first panel did not fade out to begin with"
    if later_start; then
        [ "$(instances)" = "$pid" ] || fail "second start: processes $(instances | tr '\n' ' '), expected only $pid"
        e2e_wait_active 5 || fail "second start: the first instance's panel did not come to the front"
    fi
    e2e_stop
fi

# ---- Each action, handed over and as the first start --------------------------------------------

# action | what must follow
while IFS='|' read -r action check; do
    # Handed to a running instance, whose panel has faded out while the user works elsewhere.
    if start_first "running$action"; then
        e2e_unfocus
        e2e_wait_hidden 20 || fail "$action: the panel did not fade out to begin with"
        printf 'Mixed Case Text' | xclip -selection clipboard -i >/dev/null 2>&1
        if later_start "$action"; then
            [ "$action" = --quit ] || [ "$(instances)" = "$pid" ] ||
                fail "$action: processes $(instances | tr '\n' ' '), expected only $pid"
            "$check" "$action handed over"
        fi
        [ -n "$pid" ] && e2e_stop
    fi
    # No instance yet: the action starts one (except --quit, which starts nothing).
    if [ "$action" = --quit ]; then
        out=$(QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" --quit 2>&1)
        status=$?
        [ "$status" = 0 ] || fail "--quit with nothing running: status $status"
        [ "$out" = "Tiv Purlex is not running." ] || fail "--quit with nothing running printed: $out"
        [ -z "$(instances)" ] || fail "--quit with nothing running started $(instances)"
        continue
    fi
    printf 'Mixed Case Text' | xclip -selection clipboard -i >/dev/null 2>&1
    if start_first "first$action" "$action"; then
        "$check" "$action as the first start" started
        e2e_stop
    fi
done <<'TABLE'
--convert|check_convert
--texts|check_texts
--settings|check_settings
--about|check_about
--quit|check_quit
TABLE

# Every page that an action asked for looked different from the others.
for a in information texts settings about; do
    [ -n "${digests[$a]:-}" ] || fail "no picture of the $a page was taken"
    for b in information texts settings about; do
        [[ "$a" < "$b" ]] || continue
        [ -n "${digests[$a]:-}" ] && [ "${digests[$a]}" = "${digests[$b]:-}" ] &&
            fail "the $a page and the $b page look the same"
    done
done

# ---- A runtime folder that others may enter is not used ------------------------------------------

open_folder="$work/open-runtime"
mkdir -m 755 "$open_folder"
out=$(XDG_RUNTIME_DIR=$open_folder QT_QPA_PLATFORM=xcb timeout 15 "$TIV_BIN" --quit 2>&1)
status=$?
[ "$status" = 1 ] || fail "--quit with an open runtime folder: status $status, expected 1"
[[ "$out" == *"$open_folder is open to other users"* ]] ||
    fail "--quit with an open runtime folder printed: $out"
# The program still runs, on its own, and leaves nothing in that folder.
saved_runtime=$XDG_RUNTIME_DIR
export XDG_RUNTIME_DIR=$open_folder
if start_first open-folder; then
    e2e_stop
fi
export XDG_RUNTIME_DIR=$saved_runtime
[ -z "$(ls -A "$open_folder")" ] || fail "files were made in the open runtime folder: $(ls -A "$open_folder")"

# ---- kill -9 leaves a stale socket that must not block the next start ---------------------------

if start_first crashed; then
    e2e_wait_for 10 "the instance's socket" has_socket
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=""
    socket=$(find "$XDG_RUNTIME_DIR" -name 'tiv-purlex-*.socket' | head -1)
    [ -S "$socket" ] || fail "after kill -9: no socket left behind to test with"
    if start_first after-crash; then
        [ "$(instances)" = "$pid" ] || fail "after kill -9: processes $(instances | tr '\n' ' ')"
        later_start --quit && check_quit "--quit after a crash"
    fi
fi

e2e_finish
