#!/usr/bin/env bash
# Installs what is missing, builds Vandrel and starts it on the desktop.
# Without a display (DISPLAY unset) it runs Vandrel on a virtual desktop of
# its own instead (scripts/desktop-session.sh: Xvfb, openbox, D-Bus and a
# keyring in a temporary HOME, all thrown away afterwards) until Ctrl+C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vandrel="$root/build/app/vandrel"

# Inside the virtual desktop: Vandrel in the background, so that a Ctrl+C
# reaching this script quits it the ordinary way before the desktop goes.
if [ -n "${VD_START_INNER:-}" ]; then
  "$vandrel" "$@" &
  app=$!
  echo $app >"$VD_START_PIDFILE"
  trap 'kill -TERM $app 2>/dev/null || true' TERM INT
  cat <<MSG
Vandrel is running on the virtual display $DISPLAY, with a HOME, history and
keyring of its own that are thrown away when it stops. To look at it, from
another terminal in $root:
  export DISPLAY=$DISPLAY
  echo "some text" | xclip -selection clipboard   # copy something
  xdotool key super+v                             # open the panel
  build/tools/vd-screenshot /tmp/vandrel.png      # and see it
Press Ctrl+C to stop.
MSG
  rc=0
  while kill -0 $app 2>/dev/null; do
    wait $app && rc=0 || rc=$?
  done
  # A quit by Ctrl+C is the ordinary end.
  [ $rc -eq 143 ] && rc=0
  exit $rc
fi

. "$root/scripts/packages.sh"
if [ -n "${DISPLAY:-}" ]; then
  vd_ensure_packages "${VD_BUILD_PACKAGES[@]}"
  [ -n "${VD_START_NO_BUILD:-}" ] || "$root/scripts/build.sh"
  exec "$vandrel" "$@"
fi

echo "DISPLAY is not set: there is no desktop to show Vandrel on, so it runs on a virtual one."
vd_ensure_packages "${VD_BUILD_PACKAGES[@]}" "${VD_DESKTOP_PACKAGES[@]}"
[ -n "${VD_START_NO_BUILD:-}" ] || "$root/scripts/build.sh"

# The desktop runs in a session of its own, so a Ctrl+C on this terminal
# reaches only this script; it hands the quit to Vandrel, and the desktop
# is torn down after Vandrel has closed its history.
unset VD_DESKTOP_INNER
pidfile=$(mktemp /tmp/vandrel-start.XXXXXX)
export VD_START_INNER=1 VD_START_PIDFILE="$pidfile"
setsid "$root/scripts/desktop-session.sh" "$root/scripts/start.sh" "$@" </dev/null &
session=$!
stop() {
  local app
  app=$(cat "$pidfile" 2>/dev/null || true)
  if [ -n "$app" ]; then kill -TERM "$app" 2>/dev/null || true; else kill -TERM -- "-$session" 2>/dev/null || true; fi
}
trap stop INT TERM
rc=0
while kill -0 $session 2>/dev/null; do
  wait $session && rc=0 || rc=$?
done
rm -f "$pidfile"
exit $rc
