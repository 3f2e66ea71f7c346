#!/usr/bin/env bash
# Configures and builds into build/. Usage: scripts/build.sh [--tests]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVD_BUILD_TESTS=$tests -DVD_BUILD_BENCH=$tests >/dev/null
cmake --build "$root/build" -j "$(nproc)"
