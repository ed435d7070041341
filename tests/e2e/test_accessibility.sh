#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a screen reader meets it, on the desktop's real accessibility bus (AT-SPI, read
# with Debian's pyatspi through tools/a11yreader.py), in French, English and German:
#  - every control on the header and the settings page has its role, its name in the interface's
#    language and its state: the icons named by what they do, the switch a check box (not
#    checked), the case choice radio buttons named by their labels (the first one checked), the
#    slider with its value and the time as shown ("1,25 sec"), the pop-up labelled by its label,
#    the list and the text area named by their labels;
#  - the switch is toggled and the slider moved through their accessible action and value, each
#    raising its accessibility event, and the settings saved at the end are those;
#  - the text page's text is read whole through the text interface, and so is the notice that
#    a copy is too large (an owner announcing 4 GB), with the reader's limit as German writes it;
#  - no page shows a control without a name that a screen reader would have to read (only
#    separators and containers go without); the pictures are images named by what they show;
#  - Tab moves the focus through the settings page in reading order;
#  - the custom controls' own test runs on X11, where Qt passes accessibility events on.
#
# Needs TIV_BIN, TIV_BUILD_DIR (tests/tiv_hostileowner) and an X server in DISPLAY with a window
# manager, dbus-daemon, at-spi2-core and the system's python3 with python3-pyatspi (bash
# scripts/deps.sh --test installs them); exits 77 (skipped) without a display.
source "$(dirname "$0")/lib.sh"
e2e_setup accessibility
hostile="${TIV_BUILD_DIR:-}/tests/tiv_hostileowner"
[ -x "$hostile" ] || {
    echo "FAIL: $hostile is not built"
    exit 1
}
for tool in dbus-daemon dbus-send xdotool /usr/bin/python3; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (bash scripts/deps.sh --test installs it)"
        exit 1
    }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || {
    echo "FAIL: the system's python3 has no pyatspi (bash scripts/deps.sh --test installs it)"
    exit 1
}

# A private session bus, and on it the accessibility bus a desktop session starts (Qt connects
# to it only once it is there).
bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || {
    echo "FAIL: dbus-daemon did not start"
    exit 1
}
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
export DBUS_SESSION_BUS_ADDRESS
trap 'kill "$bus_pid" 2>/dev/null; e2e_cleanup' EXIT
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || {
    echo "FAIL: the accessibility bus (at-spi2-core) does not start"
    exit 1
}
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

reader() { /usr/bin/python3 "$TIV_E2E_DIR/tools/a11yreader.py" "$pid" "$@" 2>"$work/reader.err"; }

# The line of the tree for a role and name (ROLE|NAME|STATES|DESCRIPTION|VALUE).
tree_line() { # role name
    grep -F -- "$1|$2|" "$work/tree" | head -n1
}

# Reads the tree into $work/tree; true when a line starts with the text given.
tree_shows() { # start
    reader tree >"$work/tree" && grep -qF -- "$1" "$work/tree"
}

expect_control() { # what role name states [description [value]]
    local got
    got=$(tree_line "$2" "$3")
    if [ -z "$got" ]; then
        fail "$1: no $2 named '$3' (tree: $(cut -d'|' -f1,2 "$work/tree" | tr '\n' ' '))"
        return
    fi
    local states description value
    IFS='|' read -r _ _ states description value <<<"$got"
    [ "$states" = "$4" ] || fail "$1: $2 '$3' has states '$states', expected '$4'"
    [ -z "${5+set}" ] || [ "$description" = "$5" ] ||
        fail "$1: $2 '$3' reads '$description', expected '$5'"
    [ -z "${6+set}" ] || [ "$value" = "$6" ] || fail "$1: $2 '$3' has value '$value', expected '$6'"
}

# Every showing control on the page has a name, but for separators and containers.
expect_all_named() { # what
    local nameless
    nameless=$(reader nameless) || {
        fail "$1: no tree: $(cat "$work/reader.err")"
        return
    }
    [ -z "$nameless" ] || fail "$1: controls without a name (role|parent): $(tr '\n' ' ' <<<"$nameless")"
}

# One language per row: LANG, LANGUAGE, then the texts a screen reader must read.
#   quit|texts|about|settings|switch|no|upper|lower|title|display time|time shown|time shown at
#   12 steps|help|list|area|clear|keys label
rows=(
    "fr_FR.UTF-8|fr|Quitter l'application|Textes prédéfinis|A propos de Tiv Purlex|Réglages|Convertir automatiquement tous les textes copiés|Non|MAJUSCULE|minuscule|Chaque 1er En Majuscule|Durée d'affichage après une conversion|1,25 sec|3,00 sec|Aide sur les textes prédéfinis|Configuration des textes prédéfinis|Texte par défaut|Vider le presse-papiers|Sélection de la combinaison des touches"
    "en_US.UTF-8|en|Quit the application|Predefined texts|About Tiv Purlex|Settings|Automatically convert every copied text|No|UPPERCASE|lowercase|Capitalize Each Word|Display time after a conversion|1.25 sec|3.00 sec|Help on the predefined texts|Configure the predefined texts|Default text|Clear the clipboard|Choose the key combination"
    "de_DE.UTF-8|de|Programm beenden|Vordefinierte Texte|Über Tiv Purlex|Einstellungen|Alle kopierten Texte automatisch umwandeln|Nein|GROSSSCHRIFT|kleinschrift|Jedes Wort Groß|Anzeigedauer nach einer Umwandlung|1,25 Sek.|3,00 Sek.|Hilfe zu den vordefinierten Texten|Konfiguration der vordefinierten Texte|Standardtext|Zwischenablage leeren|Auswahl der Tastenkombination"
)

for row in "${rows[@]}"; do
    IFS='|' read -r lang language quit texts about settings switch no upper lower title \
        displayTime shown shown12 help list area clear keysLabel <<<"$row"
    e2e_data_home "$work/data-$language"
    LANG=$lang LANGUAGE=$language LC_ALL= e2e_start
    if ! e2e_wait_visible 30; then
        fail "$language: no window"
        continue
    fi
    e2e_wait_active 10

    # The header, on the information page shown at start.
    reader tree >"$work/tree" || fail "$language: no tree: $(cat "$work/reader.err")"
    expect_control "$language, header" "push button" "$quit" "focusable,enabled" ""
    expect_control "$language, header" "push button" "$texts" "focusable,enabled" ""
    expect_control "$language, header" "push button" "$about" "focusable,enabled" ""
    expect_control "$language, header" "push button" "$settings" "focusable,enabled" ""
    # The picture of the keys, named by them.
    expect_control "$language, information" image "ctrl+shift" "enabled" ""
    expect_all_named "$language, information page"

    # The settings button pressed as a screen reader presses it.
    reader act "push button" "$settings" Press object:state-changed:checked ||
        fail "$language: pressing '$settings': $(cat "$work/reader.err")"
    # The page shows once the window has grown to its height.
    e2e_wait_for 10 "$language: the settings page" tree_shows "check box|$switch|"
    expect_control "$language, settings" "push button" "$settings" "checked,focusable,enabled" ""
    expect_control "$language, settings" "check box" "$switch" "focusable,enabled"
    expect_control "$language, settings" "radio button" "$no" "checked,focusable,enabled"
    for name in "$upper" "$lower" "$title"; do
        expect_control "$language, settings" "radio button" "$name" "focusable,enabled"
    done
    expect_control "$language, settings" slider "$displayTime" "focusable,enabled" "$shown" 5
    expect_control "$language, settings" "push button" "$help" "focusable,enabled" ""
    expect_control "$language, settings" tree "$list" "focusable,enabled"
    expect_control "$language, settings" text "$area" "focusable,editable,enabled"
    # Qt names a pop-up by its entry on Linux; the label comes through the labelled-by relation.
    combo=$(grep '^combo box|' "$work/tree" | head -n1)
    [[ "$combo" == "combo box|ctrl+shift|"* ]] || fail "$language: pop-up reads '$combo'"
    got=$(reader label "combo box" "ctrl+shift")
    [ "$got" = "$keysLabel" ] || fail "$language: the pop-up is labelled '$got', not '$keysLabel'"
    [ "$(grep -c '^separator|' "$work/tree")" = 2 ] ||
        fail "$language: the settings page's frame and line are not its two separators"
    expect_all_named "$language, settings page"

    # Worked through the bus: the switch's toggle, the slider's value; each announced.
    reader act "check box" "$switch" Toggle object:state-changed:checked ||
        fail "$language: toggling the switch: $(cat "$work/reader.err")"
    reader set slider "$displayTime" 12 object:property-change:accessible-value ||
        fail "$language: setting the slider: $(cat "$work/reader.err")"
    reader tree >"$work/tree"
    expect_control "$language, after" "check box" "$switch" "checked,focusable,enabled"
    expect_control "$language, after" slider "$displayTime" "focusable,enabled" "$shown12" 12

    # Tab in reading order through the page, from the pop-up.
    order=()
    for _ in 1 2 3 4 5 6 7 8 9 10 11; do
        xdotool key Tab
        sleep 0.2
        order+=("$(reader focused)")
    done
    joined=$(printf '%s;' "${order[@]}")
    expected="push button|$quit;push button|$texts;push button|$about;push button|$settings;combo box|ctrl+shift;check box|$switch;radio button|$no;slider|$displayTime;push button|$help;tree|$list;text|$area;"
    [ "$joined" = "$expected" ] || fail "$language: Tab order $joined, expected $expected"

    # The other pages, asked for as from a later start.
    "$TIV_BIN" --about >/dev/null 2>&1
    # The page shows once the window has grown to its height; its logo is named.
    e2e_wait_for 10 "$language: the about page and its logo" tree_shows "image|Tiv Purlex|"
    expect_all_named "$language, about page"
    "$TIV_BIN" --texts >/dev/null 2>&1
    # The default texts' names are the same in every language.
    e2e_wait_for 10 "$language: the buttons page" tree_shows "push button|Mail body EN|"
    expect_all_named "$language, buttons page"

    # The settings worked through the bus are the ones saved.
    e2e_wait_for 10 "$language: the program's handler of SIGTERM" e2e_catches TERM
    e2e_stop || continue
    [ "$(e2e_value_of "$config" SwitchCopy)" = "  <true/>" ] ||
        fail "$language: SwitchCopy saved as $(e2e_value_of "$config" SwitchCopy)"
    [ "$(e2e_value_of "$config" ShowTime)" = "  <integer>12</integer>" ] ||
        fail "$language: ShowTime saved as $(e2e_value_of "$config" ShowTime)"
    echo "ok: $language: read, worked and saved; Tab: ${joined//push button|/}"
done

# The text page: a converted text, read whole through the text interface; the clear button
# named in the interface's language.
e2e_data_home "$work/data-text"
LANG=de_DE.UTF-8 LANGUAGE=de LC_ALL= e2e_start
if e2e_wait_visible 30; then
    converted=$(printf 'Erste Zeile\nzweite Zeile 😀')
    printf '%s' "$converted" | xclip -selection clipboard -i
    "$TIV_BIN" --convert >/dev/null 2>&1
    got=$(reader text label "$converted")
    [ "$got" = "$converted" ] || fail "text page: the text reads '$got': $(cat "$work/reader.err")"
    reader tree >"$work/tree"
    expect_control "text page" "push button" "Zwischenablage leeren" "focusable,enabled" ""
    expect_all_named "text page"

    # A copy larger than the reader takes: the panel says so, with the limit.
    "$hostile" incr-claim-4gb >"$work/owner.out" &
    owner=$!
    e2e_wait_for 5 "the owner announcing 4 GB" grep -qx "owner ready" "$work/owner.out"
    "$TIV_BIN" --convert >/dev/null 2>&1
    notice="Nichts wurde umgewandelt: Der kopierte Text ist zu groß (mehr als 256 MiB)."
    got=$(reader text label "$notice")
    [ "$got" = "$notice" ] || fail "text page: a copy too large reads '$got': $(cat "$work/reader.err")"
    kill "$owner" 2>/dev/null
    wait "$owner" 2>/dev/null
    e2e_stop
else
    fail "text page: no window"
fi

# The controls' own test on X11, where the events reach the bridge.
e2e_qt_test tst_tivcontrolaccess 120 || fail "the controls' accessibility test on X11"
e2e_finish
