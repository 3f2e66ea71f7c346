#!/usr/bin/env bash
# Installs what is missing, builds everything with tests and runs them all
# inside a throwaway desktop session (Xvfb, openbox, D-Bus, keyring).
# Extra arguments go to ctest, e.g. scripts/test.sh -L x11
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
vd_ensure_packages "${VD_BUILD_PACKAGES[@]}" "${VD_TEST_PACKAGES[@]}"
"$root/scripts/build.sh" --tests
cd "$root/build"
exec "$root/scripts/desktop-session.sh" ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
