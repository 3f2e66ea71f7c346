#!/usr/bin/env bash
# Installs what is missing, builds Vandrel and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
vd_ensure_packages "${VD_BUILD_PACKAGES[@]}"
"$root/scripts/build.sh"
if [ -x "$root/build/app/vandrel" ]; then
  exec "$root/build/app/vandrel" "$@"
fi
exec "$root/build/tools/vandrel-demo" "$@"
