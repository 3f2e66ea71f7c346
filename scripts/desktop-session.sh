#!/usr/bin/env bash
# Runs a command inside a throwaway desktop: a fresh HOME, Xvfb on a free
# display, the openbox window manager (so EWMH properties exist), a D-Bus
# session and an unlocked gnome-keyring. Everything is torn down afterwards.
# Usage: scripts/desktop-session.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${VD_DESKTOP_INNER:-}" ]; then
  scratch=$(mktemp -d /tmp/vandrel-desktop.XXXXXX)
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  display=""
  for n in $(seq 90 190); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$scratch"' EXIT
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.05
  done
  export VD_DESKTOP_INNER=1 DISPLAY="$display" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
  export XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
  export XDG_CACHE_HOME="$scratch/home/.cache"
  export QT_QPA_PLATFORM=xcb VD_DESKTOP_LOG="$scratch"
  set +e
  dbus-run-session -- "$0" "$@"
  rc=$?
  set -e
  exit $rc
fi

# Inside the D-Bus session.
openbox >"$VD_DESKTOP_LOG/openbox.log" 2>&1 &
wm=$!
# An empty password creates and unlocks the login keyring of this HOME.
eval "$(printf '' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
set +e
"$@"
rc=$?
kill $wm 2>/dev/null
pkill -u "$(id -u)" -f "gnome-keyring-daemon.*$XDG_RUNTIME_DIR" 2>/dev/null
exit $rc
