#!/usr/bin/env bash
# Builds the core and its libFuzzer targets with clang 14 under the address
# and undefined-behaviour sanitizers (into build-fuzz/), then runs each
# target from its seeds for a bounded time. Fails on any finding.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 25)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-25}
out="$root/build-fuzz"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DVD_BUILD_APP=OFF -DVD_BUILD_TESTS=OFF -DVD_BUILD_BENCH=OFF -DVD_BUILD_FUZZ=ON >/dev/null
cmake --build "$out" -j "$(nproc)" --target fuzz_cli_dispatch fuzz_archive_import
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for name in cli_dispatch archive_import; do
  case $name in cli_dispatch) seeds=cli ;; archive_import) seeds=archive ;; esac
  corpus="$out/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzz_$name: ${seconds}s"
  # New inputs go to the corpus in build-fuzz/; the seeds stay as checked in.
  # A sealed input costs a key derivation (50,000 SHA-256 rounds), so the
  # per-input limit leaves room for a loaded machine; a real hang still ends
  # the run.
  log="$out/fuzz-$name.log"
  set +e
  "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="$out/crash-$name-" -print_final_stats=1 "$corpus" "$root/fuzz/seeds/$seeds" >"$log" 2>&1
  rc=$?
  set -e
  grep -E "^(Done|stat::number_of_executed_units)" "$log" || true
  if [ "$rc" -ne 0 ]; then
    tail -n 80 "$log"
    echo "fuzz_$name: a finding (exit $rc); the input is in $out/crash-$name-*" >&2
    exit 1
  fi
done
