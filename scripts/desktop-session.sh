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
# The password creates the login keyring of this HOME and unlocks it. It must
# not be empty: gnome-keyring then creates no login keyring, and the first
# store asks for a password on a prompt nobody answers. Tests that lock the
# keyring unlock it again with this password.
export VD_KEYRING_PASSWORD=vandrel-test
printf '%s' "$VD_KEYRING_PASSWORD" | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$VD_DESKTOP_LOG/keyring.log" 2>&1 &
keyring=$!
keyring_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 1 100); do
  keyring_up && break
  sleep 0.05
done
keyring_up || echo "desktop-session: the keyring did not come up (see $VD_DESKTOP_LOG/keyring.log)" >&2
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
set +e
"$@"
rc=$?
kill $wm $keyring 2>/dev/null
wait $wm $keyring 2>/dev/null
exit $rc
