#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A configuration file that cannot be saved, or is far too large to be one, is told to the user
# (on the panel, and the same line on standard error) once, in the user's language, as soon as
# the program starts; the file is left exactly as it was, through the whole run and the save at
# the end. One row per way of failing:
#   read-only   the folder is on a read-only file system (a tmpfs remounted read-only, as root;
#               otherwise a folder without write permission)
#   full        the folder is on a small tmpfs filled to the last byte (root only)
#   dangling    the file's path is a symbolic link that leads nowhere
#   too-large   a 70 MiB (sparse) file: not read, not replaced, the defaults run
#
# Needs TIV_BIN, an X server in DISPLAY and xdotool; exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup save-notice

mounts=()
unmount_all() {
    local m
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
    mounts=()
}
trap 'unmount_all; e2e_cleanup' EXIT

can_mount=0
if [ "$(id -u)" = 0 ]; then
    mkdir -p "$work/probe"
    if mount -t tmpfs -o size=64k tmpfs "$work/probe" 2>/dev/null; then
        umount "$work/probe"
        can_mount=1
    fi
fi

write_file() { # path
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<plist version="1.0">' '<dict>' \
        '  <key>ShowTime</key>' '  <integer>12</integer>' '</dict>' '</plist>' >"$1"
}

# language  case  notice pattern (grep -E)
rows=(
    "fr read-only lecture seule"
    "de full Datenträger.*voll"
    "en dangling is not a plain file"
    "fr too-large dépasse 64 Mio"
)
for row in "${rows[@]}"; do
    read -r language case pattern <<<"$row"
    e2e_data_home "$work/$case"
    folder="$XDG_DATA_HOME/MorvaneSoftware/Purlex"
    mkdir -p "$folder"
    target="$config"
    case "$case" in
    read-only)
        if [ "$can_mount" = 1 ]; then
            mount -t tmpfs -o size=64k tmpfs "$folder" && mounts+=("$folder")
            write_file "$config"
            mount -o remount,ro "$folder"
        elif [ "$(id -u)" != 0 ]; then
            write_file "$config"
            chmod 555 "$folder"
        else
            echo "skip: read-only row (root without mount)"
            continue
        fi
        ;;
    full)
        if [ "$can_mount" != 1 ]; then
            echo "skip: full-disk row (needs root and tmpfs mounts)"
            continue
        fi
        mount -t tmpfs -o size=32k tmpfs "$folder" && mounts+=("$folder")
        write_file "$config"
        dd if=/dev/zero of="$folder/filler" bs=1k 2>/dev/null
        ;;
    dangling)
        target="$work/nowhere/Configurations.plist"
        ln -s "$target" "$config"
        ;;
    too-large)
        write_file "$config"
        truncate -s 70M "$config"
        ;;
    esac
    before=$(ls -l --time-style=+%s.%N "$config" 2>/dev/null; [ -f "$config" ] && md5sum <"$config")

    LANGUAGE=$language LANG=$language.UTF-8 LC_ALL= e2e_start
    if ! e2e_wait_visible 30; then
        fail "$case: no window"
        cat "$work/program.log"
        unmount_all
        continue
    fi
    e2e_wait_for 10 "$case: the notice ($pattern)" grep -Eq "tiv-purlex: .*$pattern" "$work/program.log"
    e2e_wait_for 10 "$case: the handler of SIGTERM" e2e_catches TERM
    if [ "$case" = too-large ]; then
        echo "figure: too-large file: the program's peak memory" \
            "$(awk '/^VmHWM/ { print $2, $3 }' "/proc/$pid/status")"
    fi
    e2e_stop TERM
    after=$(ls -l --time-style=+%s.%N "$config" 2>/dev/null; [ -f "$config" ] && md5sum <"$config")
    [ "$before" = "$after" ] || fail "$case: the file changed: $before -> $after"
    notices=$(grep -c '^tiv-purlex: ' "$work/program.log")
    [ "$notices" = 1 ] || fail "$case: $notices notices instead of one: $(cat "$work/program.log")"
    leftovers=$(find "$folder" -name '*.tivsave-*' | wc -l)
    [ "$leftovers" = 0 ] || fail "$case: $leftovers temporary files left"
    [ "$case" = dangling ] && [ ! -e "$target" ] && [ -L "$config" ] ||
        [ "$case" != dangling ] || fail "dangling: the link was replaced or followed"
    echo "ok: $case ($language): told once, the file left as it was"
    unmount_all
done
e2e_finish
