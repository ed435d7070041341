#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installation: `cmake --install` into a fresh prefix lays out exactly the documented files (the
# command bin/tiv-purlex and the program it loads, libexec/tiv-purlex/tiv-purlex.so, its
# Info.plist under share/tiv-purlex, the menu entry, the AppStream file, the icons, the login
# entry, the manual page, the copyright file and the change log), no bundle folders and nothing
# else from the build tree; the desktop files and the AppStream file
# validate and agree with each other; the manual page and the change log are compressed
# reproducibly; the installed command answers --help and --version without a display; --version,
# the manual page, the AppStream file, the change log and the package all state one version; the
# Debian package holds the same files under /usr, depends on the Qt runtime, is built hardened,
# and lintian finds no error or warning in it. Then the installed program, reached through a
# symbolic link on a desktop that calls itself Wayland, chooses the xcb platform itself, its
# window appears, and the version it writes into its configuration file comes from the installed
# Info.plist.
#
# Needs TIV_BUILD_DIR (a configured and built tree). The start needs an X server in DISPLAY with
# a window manager: without one the checks before it still run, then the test exits 77
# (skipped). The package is built only when cpack and dpkg-shlibdeps are there.
set -uo pipefail

if [ -z "${TIV_BUILD_DIR:-}" ] || [ ! -f "$TIV_BUILD_DIR/cmake_install.cmake" ]; then
    echo "FAIL: TIV_BUILD_DIR is not set to a configured build tree (${TIV_BUILD_DIR:-unset})"
    exit 1
fi
for tool in desktop-file-validate appstreamcli file lintian readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is missing (bash scripts/deps.sh --test installs it)"
        exit 1
    fi
done

app_id=com.morvanesoftware.purlex
window_timeout=20 # seconds until the window must be there
exit_timeout=15   # seconds until the program must have ended after SIGTERM

work=$(mktemp -d "${TMPDIR:-/tmp}/tiv-e2e-install.XXXXXX")
prefix="$work/prefix"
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
indent() { sed 's/^/    /'; }

# The value of a key in a desktop file's [Desktop Entry] group.
desktop_value() { # file key
    awk -F= -v key="$2" '/^\[/ { group = $0 } group == "[Desktop Entry]" && $1 == key {
        sub(/^[^=]*=/, ""); print; exit }' "$1"
}

# --- The installed files ---------------------------------------------------------------------

if ! cmake --install "$TIV_BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1; then
    echo "FAIL: cmake --install failed"
    indent <"$work/install.log"
    exit 1
fi

{
    echo "bin/tiv-purlex"
    echo "libexec/tiv-purlex/tiv-purlex.so"
    echo "share/tiv-purlex/Info.plist"
    echo "share/applications/$app_id.desktop"
    echo "share/metainfo/$app_id.metainfo.xml"
    for size in 48 128 256; do echo "share/icons/hicolor/${size}x$size/apps/$app_id.png"; done
    echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    echo "share/tiv-purlex/autostart/tiv-purlex.desktop"
    echo "share/man/man1/tiv-purlex.1.gz"
    echo "share/man/en/man1/tiv-purlex.1.gz"
    echo "share/man/de/man1/tiv-purlex.1.gz"
    echo "share/doc/tiv-purlex/copyright"
    echo "share/doc/tiv-purlex/changelog.Debian.gz"
} | sort >"$work/expected.txt"

(cd "$prefix" && find . \( -type f -o -type l \) -printf '%P\n') | sort >"$work/installed.txt"
if diff -u "$work/expected.txt" "$work/installed.txt" >"$work/layout.diff"; then
    echo "ok: the install holds exactly the expected $(wc -l <"$work/expected.txt") files"
else
    fail "the installed files differ from the layout (- missing, + unexpected)"
    tail -n +3 "$work/layout.diff" | grep '^[-+]' | indent
fi
# No bundle folders, not even empty ones.
bundle_dirs=$(cd "$prefix" && find . -type d \( -name Contents -o -name MacOS -o -name Resources \
    \) -printf '%P\n')
[ -z "$bundle_dirs" ] || fail "bundle folders are installed: $bundle_dirs"
# The command is the program itself, not a script that starts it.
[ -x "$prefix/bin/tiv-purlex" ] || fail "bin/tiv-purlex is not executable"
kind=$(file -b "$prefix/bin/tiv-purlex")
[[ "$kind" == ELF* ]] || fail "bin/tiv-purlex is not the program but: $kind"
if ! cmp -s "$TIV_BUILD_DIR/share/tiv-purlex/Info.plist" "$prefix/share/tiv-purlex/Info.plist"; then
    fail "the installed Info.plist differs from the built one"
fi

# --- Desktop entries, AppStream file, icons ---------------------------------------------------

menu_entry="$prefix/share/applications/$app_id.desktop"
login_entry="$prefix/share/tiv-purlex/autostart/tiv-purlex.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"

for entry in "$menu_entry" "$login_entry"; do
    [ -f "$entry" ] || continue
    if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
        echo "ok: desktop-file-validate ${entry#"$prefix"/}"
    else
        fail "desktop-file-validate ${entry#"$prefix"/}"
        echo "$out" | indent
    fi
    # Both start the installed command, show the installed icon and are not switched off.
    exec_line=$(desktop_value "$entry" Exec)
    command_name=${exec_line%% *}
    [ -x "$prefix/bin/$command_name" ] || fail "${entry#"$prefix"/}: Exec=$exec_line is not an installed command"
    icon=$(desktop_value "$entry" Icon)
    for size in 48x48 128x128 256x256; do
        [ -f "$prefix/share/icons/hicolor/$size/apps/$icon.png" ] ||
            fail "${entry#"$prefix"/}: no $size icon named \"$icon\""
    done
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "${entry#"$prefix"/}: no scalable icon named \"$icon\""
    [ "$(desktop_value "$entry" Hidden)" != true ] || fail "${entry#"$prefix"/} is hidden"
    [ "$(desktop_value "$entry" Name)" = "Tiv Purlex" ] || fail "${entry#"$prefix"/}: Name is not \"Tiv Purlex\""
done

if [ -f "$metainfo" ]; then
    if out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1); then
        echo "ok: appstreamcli validate --no-net --strict"
    else
        fail "appstreamcli validate"
        echo "$out" | indent
    fi
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the AppStream id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the AppStream file does not launch $app_id.desktop"
    [ "$(grep -c '<caption>' "$metainfo")" -gt 0 ] || fail "the AppStream screenshots have no captions"
fi

for size in 48 128 256; do
    png="$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
    [ -f "$png" ] || continue
    kind=$(file -b "$png")
    [[ "$kind" == "PNG image data, $size x $size,"* ]] ||
        fail "the ${size}x$size icon is not a $size×$size PNG: $kind"
done

# --- Manual page, licence, change log, command line --------------------------------------------

# gzip -9n: no file name and no time stamp in the header, so the package builds the same each
# time (byte 3 is the flags, bytes 4 to 7 the time, byte 8 the compression level: 2 is best).
man_pages=(share/man/man1/tiv-purlex.1.gz share/man/en/man1/tiv-purlex.1.gz share/man/de/man1/tiv-purlex.1.gz)
for gz in "${man_pages[@]}" share/doc/tiv-purlex/changelog.Debian.gz; do
    [ -f "$prefix/$gz" ] || continue
    header=$(od -An -tu1 -N9 "$prefix/$gz" | tr -s ' ' | sed 's/^ //')
    [[ "$header" == "31 139 8 0 0 0 0 0 2" ]] || fail "$gz is not compressed with gzip -9n (header: $header)"
done
# The manual page in French (man1, as the program speaks French to languages it does not have),
# English and German: each without groff warnings (UTF-8 read as man reads it), each describing
# every option, in its own language.
for entry in "man1 NOM" "en/man1 NAME" "de/man1 BEZEICHNUNG"; do
    read -r dir heading <<<"$entry"
    page="$prefix/share/man/$dir/tiv-purlex.1.gz"
    [ -f "$page" ] || continue
    man_warnings=$(zcat "$page" | LC_ALL=C.UTF-8 MANWIDTH=80 groff -k -man -Tutf8 -ww -z 2>&1)
    [ -z "$man_warnings" ] || fail "the manual page in $dir has groff warnings: $man_warnings"
    man_text=$(zcat "$page" | groff -k -man -Tutf8 2>/dev/null | col -b)
    for option in --convert --texts --settings --about --quit --help --version; do
        [[ "$man_text" == *"$option"* ]] || fail "the manual page in $dir does not describe $option"
    done
    [[ "$man_text" == *"$heading"* ]] || fail "the manual page in $dir has no $heading section"
done
# man finds the page of the reader's locale, and the French one for any other.
if command -v man >/dev/null; then
    for entry in "de_DE.UTF-8 de/man1" "en_US.UTF-8 en/man1" "fr_FR.UTF-8 man1" "es_ES.UTF-8 man1"; do
        read -r locale dir <<<"$entry"
        found=$(MANPATH="$prefix/share/man" man -L "$locale" -w tiv-purlex 2>&1)
        [ "$found" = "$prefix/share/man/$dir/tiv-purlex.1.gz" ] ||
            fail "man in the locale $locale finds \"$found\", not the page in $dir"
    done
fi
copyright="$prefix/share/doc/tiv-purlex/copyright"
if [ -f "$copyright" ]; then
    head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in Debian's machine-readable format"
    grep -qx 'License: GPL-3.0+' "$copyright" || fail "the copyright file does not grant GPL-3.0+"
fi
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "the AppStream file does not state the project licence GPL-3.0-or-later"
# The installed command answers --help and --version without any display.
for option in --help --version; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$prefix/bin/tiv-purlex" "$option" 2>&1)
    status=$?
    [ "$status" = 0 ] && [ -n "$out" ] || fail "tiv-purlex $option without a display: status $status, \"$out\""
done

# ... in the language the window would speak: the first of the user's languages it has, French
# when none.
for entry in "LANGUAGE=de:fr Aufruf:" "LANGUAGE=es:en Usage:" "LANG=de_AT.UTF-8 Aufruf:" \
    "LANG=es_ES.UTF-8 Usage :" "LC_ALL=en_GB.UTF-8 Usage:"; do
    setting=${entry%% *}
    expected=${entry#* }
    out=$(env -u DISPLAY -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "$setting" timeout 10 \
        "$prefix/bin/tiv-purlex" --help 2>&1 | head -1)
    [[ "$out" == "$expected"* ]] || fail "tiv-purlex --help with $setting starts \"$out\", not \"$expected\""
done

# --- One version everywhere --------------------------------------------------------------------

# --version shows "<short> (<build>)"; the manual page's footer says the same; the package and the
# AppStream release say "<short>+<build>" (Debian revision -1 on the package and its change log).
version_text=$(env -u DISPLAY timeout 10 "$prefix/bin/tiv-purlex" --version 2>/dev/null)
version_text=${version_text#Tiv Purlex }
if [[ "$version_text" =~ ^([0-9]+\.[0-9]+(\.[1-9][0-9]*)?)\ \(([0-9]+)\)$ ]]; then
    package_version="${BASH_REMATCH[1]}+${BASH_REMATCH[3]}"
    echo "ok: --version says $version_text"
else
    fail "--version does not say \"Tiv Purlex <short> (<build>)\": \"$version_text\""
    package_version="(none)"
fi
man_footer=$(zcat "$prefix/share/man/man1/tiv-purlex.1.gz" | awk '$1 == ".TH" { print }')
[[ "$man_footer" == *"\"Tiv Purlex $version_text\""* ]] ||
    fail "the manual page does not say version $version_text: $man_footer"
release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1)
[ "$release" = "<release version=\"$package_version\"" ] ||
    fail "the AppStream file's newest release is not $package_version: $release"
changelog_head=$(zcat "$prefix/share/doc/tiv-purlex/changelog.Debian.gz" | head -1)
[[ "$changelog_head" == "tiv-purlex ($package_version-1) "* ]] ||
    fail "the change log does not start with version $package_version-1: $changelog_head"

# --- The Debian package ------------------------------------------------------------------------

if command -v cpack >/dev/null && command -v dpkg-shlibdeps >/dev/null && command -v dpkg-deb >/dev/null &&
    [ -f "$TIV_BUILD_DIR/CPackConfig.cmake" ]; then
    if cpack --config "$TIV_BUILD_DIR/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1; then
        deb=$(find "$work/deb" -maxdepth 1 -name 'tiv-purlex_*.deb' | head -1)
    else
        deb=""
    fi
    if [ -z "$deb" ]; then
        fail "cpack -G DEB made no package"
        indent <"$work/cpack.log"
    else
        dpkg-deb -c "$deb" >"$work/contents.txt"
        # Files and links in the package, as paths under /usr.
        awk '$1 !~ /^d/ { path = $6; sub(/^\.\/usr\//, "", path); print path }' \
            "$work/contents.txt" | sort >"$work/packaged.txt"
        if diff -u "$work/expected.txt" "$work/packaged.txt" >"$work/package.diff"; then
            echo "ok: the package holds exactly the expected files under /usr"
        else
            fail "the package's files differ from the layout under /usr (- missing, + unexpected)"
            tail -n +3 "$work/package.diff" | grep '^[-+]' | indent
        fi
        if ! awk '$6 !~ /^\.\/(usr\/|$)/ { outside = 1 } END { exit outside }' "$work/contents.txt"; then
            fail "the package holds files outside /usr"
        fi
        depends=$(dpkg-deb -f "$deb" Depends)
        for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libgumbo1; do
            [[ ", $depends" == *", $needed "* || ", $depends," == *", $needed,"* ]] ||
                fail "the package does not depend on $needed (Depends: $depends)"
        done
        [ "$(dpkg-deb -f "$deb" Package)" = tiv-purlex ] || fail "the package is not named tiv-purlex"
        [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "the package's section is not utils"
        deb_version=$(dpkg-deb -f "$deb" Version)
        [ "$deb_version" = "$package_version-1" ] ||
            fail "the package's version is $deb_version, not $package_version-1"
        for field in Maintainer Description Version; do
            [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
        done
        grep -q '^-rwxr-xr-x .* \./usr/bin/tiv-purlex$' "$work/contents.txt" ||
            fail "/usr/bin/tiv-purlex is not packaged as an executable"
        maintainer=$(dpkg-deb -f "$deb" Maintainer)
        [[ "$maintainer" =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\>$ ]] ||
            fail "the maintainer \"$maintainer\" is not \"Name <address>\""
        echo "Debian package $(basename "$deb"), Depends: $depends"

        # Hardened as Debian builds: read-only relocations bound at start, checked buffers.
        mkdir -p "$work/unpacked"
        dpkg-deb -x "$deb" "$work/unpacked"
        # The command and the program it loads.
        for binary in "$work/unpacked/usr/bin/tiv-purlex" "$work/unpacked/usr/libexec/tiv-purlex/tiv-purlex.so"; do
            # (Read whole first: grep -q would stop readelf early, which pipefail counts as failure.)
            segments=$(readelf -lW "$binary")
            dynamic=$(readelf -dW "$binary")
            symbols=$(readelf -W --dyn-syms "$binary")
            name=${binary#"$work/unpacked"}
            grep -q GNU_RELRO <<<"$segments" || fail "$name has no RELRO segment"
            grep -Eq 'FLAGS.*BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$name is not linked with -z now"
            grep -q '__stack_chk_fail@' <<<"$symbols" || fail "$name is not built with stack protection"
        done
        # _FORTIFY_SOURCE shows in the binary only where a call's buffer size is unknown at
        # compile time, which the program may not have: check that the build asks for it.
        grep -q -- '-D_FORTIFY_SOURCE=2' "$TIV_BUILD_DIR/CMakeFiles/tiv-purlex.dir/flags.make" ||
            fail "the program is not compiled with -D_FORTIFY_SOURCE=2"

        # lintian: no error and no warning. Informational and pedantic tags are printed only.
        lintian --display-level '>=pedantic' --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>/dev/null
        echo "lintian $(lintian --version | awk '{ print $2 }') on $(basename "$deb"):"
        if [ -s "$work/lintian.txt" ]; then indent <"$work/lintian.txt"; else echo "    (no tags)"; fi
        # The one warning left is expected: the first Debian revision of a package closes the
        # bug that asked for it in Debian's archive, and this package is not in the archive.
        if grep -E '^[EW]: ' "$work/lintian.txt" |
            grep -v '^W: tiv-purlex: initial-upload-closes-no-bugs ' >"$work/lintian-bad.txt"; then
            fail "lintian reports errors or warnings"
            indent <"$work/lintian-bad.txt"
        fi
    fi
else
    echo "note: cpack, dpkg-shlibdeps or dpkg-deb missing: the package is not checked"
fi

# --- Starting the installed program ------------------------------------------------------------

if [ -z "${DISPLAY:-}" ] || ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "SKIP: no X server in DISPLAY: the installed program is not started"
    [ "$failures" -gt 0 ] && exit 1
    exit 77
fi

# The version must come from the installed Info.plist: give that copy a version of its own.
sed -i -e '/<key>CFBundleVersion<\/key>/{n;s|<string>.*</string>|<string>2.5.1.3.4321</string>|}' \
    -e '/<key>CFBundleShortVersionString<\/key>/{n;s|<string>.*</string>|<string>2.5.1</string>|}' \
    "$prefix/share/tiv-purlex/Info.plist"
expected_comment='<!--tiv-purlex version 2.5.1 (4321)-->'

# Started by name through a link in another folder, from yet another folder, with no platform
# chosen on a desktop that calls itself Wayland (where Qt would try Wayland first): the program
# must find its data and choose xcb itself.
mkdir -p "$work/path" "$work/data"
ln -s "$prefix/bin/tiv-purlex" "$work/path/tiv-purlex"
(cd / && exec env -u QT_QPA_PLATFORM XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=tiv-no-such-display \
    XDG_DATA_HOME="$work/data" PATH="$work/path:$PATH" tiv-purlex >"$work/run.log" 2>&1) &
pid=$!

# True once the process shows a window titled "Tiv Purlex"; false when it does not in time or
# ends first.
wait_for_window() {
    local deadline=$((SECONDS + window_timeout))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        xdotool search --onlyvisible --pid "$pid" --name '^Tiv Purlex$' >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}

if ! wait_for_window; then
    if kill -0 "$pid" 2>/dev/null; then
        fail "the installed program showed no window titled \"Tiv Purlex\" within ${window_timeout}s"
    else
        fail "the installed program ended without showing its window"
    fi
    indent <"$work/run.log"
else
    echo "ok: the installed program shows its window"
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null)
    [ "$exe" = "$(readlink -f "$prefix/bin/tiv-purlex")" ] ||
        fail "the command ran $exe, not the installed program"
    # The platform plugins the program loaded: xcb only, no attempt at Wayland first.
    plugins=$(grep -o 'platforms/libq[a-z-]*\.so' "/proc/$pid/maps" 2>/dev/null | sort -u | tr '\n' ' ')
    [[ "$plugins" == *libqxcb.so* && "$plugins" != *wayland* ]] ||
        fail "the program did not choose the xcb platform itself (plugins loaded: $plugins)"
fi

if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    deadline=$((SECONDS + exit_timeout))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        fail "the installed program did not end within ${exit_timeout}s of SIGTERM"
    else
        status=0
        wait "$pid" || status=$?
        pid=""
        [ "$status" = 0 ] || fail "the installed program ended with status $status after SIGTERM"
    fi
fi

config="$work/data/MorvaneSoftware/Purlex/Configurations.plist"
if [ ! -f "$config" ]; then
    fail "the installed program wrote no configuration file"
    indent <"$work/run.log"
elif [ "$(sed -n 3p "$config")" != "$expected_comment" ]; then
    fail "the configuration file's version line is \"$(sed -n 3p "$config")\", expected \"$expected_comment\""
else
    echo "ok: the version comes from the installed Info.plist"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
exit 0
