#!/usr/bin/env bash
# The Debian packages Vandrel needs to build, run and test. Both README commands
# source this file, so the lists cannot drift apart.

VD_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev libssl-dev libicu-dev nlohmann-json3-dev libcurl4-openssl-dev
  libsecret-1-dev libdeflate-dev libtesseract-dev tesseract-ocr-eng libzbar-dev libphonenumber-dev libcld2-dev
  libxcb1-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-xkb-dev
  libxcb-keysyms1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-shape0-dev libxcb-screensaver0-dev
  libxkbcommon-x11-dev
  qt6-base-dev qt6-declarative-dev qt6-image-formats-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-shapes
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
  qml6-module-qt5compat-graphicaleffects
  # What the views draw with at run time: the icon font, the GNOME or Xfce
  # theme's palette, and SVG application icons.
  fonts-materialdesignicons-webfont qt6-gtk-platformtheme libqt6svg6
)

# Only the test command needs these: a headless desktop, real clipboard
# clients, a keyring, and the test and benchmark frameworks.
VD_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth openbox xclip xdotool x11-utils dbus dbus-x11 gnome-keyring libsecret-tools qrencode
  x11-xkb-utils python3-gi gir1.2-gtk-3.0 x11-xserver-utils xcompmgr x11-apps trayer desktop-file-utils
  clang-14 libclang-rt-14-dev
)

# What the start command needs to run Vandrel on a virtual desktop when there
# is no display: the X server, a window manager, a session bus and a keyring,
# and the clients that show how to look at it.
VD_DESKTOP_PACKAGES=(
  xvfb xauth openbox dbus dbus-x11 gnome-keyring x11-utils x11-xkb-utils xclip xdotool
)

# Installs whatever of the given packages is missing; does nothing when all are present.
vd_ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
