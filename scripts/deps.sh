#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages needed to build, run and test Tiv Purlex, when missing.
# Safe to run again. Uses sudo for apt-get when not run as root.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    qt6-qpa-plugins libgl-dev
    libx11-dev libxcb1-dev libx11-xcb-dev libxfixes-dev libxcb-xfixes0-dev libxcb-xkb-dev libxcb-xinput-dev
    libwayland-dev libgumbo-dev libhunspell-dev zlib1g-dev
    fonts-dejavu-core qt6-translations-l10n
)
if [ "${1:-}" = "--test" ]; then
    packages+=(xvfb xauth x11-utils x11-xserver-utils openbox xdotool xclip xcompmgr imagemagick clang libclang-rt-14-dev
               clang-format python3 python3-gi dbus hunspell-fr hunspell-en-us hunspell-de-de man-db
               at-spi2-core python3-pyatspi gir1.2-atspi-2.0
               desktop-file-utils appstream dpkg-dev file librsvg2-bin lintian
               sway wl-clipboard xwayland i3-wm foot libxcb-record0-dev libxcb-shape0-dev
               gnome-shell kwin-wayland xdg-desktop-portal-kde qtwayland5 qt6-wayland wayland-utils)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
