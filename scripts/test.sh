#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets
# for a bounded time. Ends with one line counting what passed and failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Adds a ctest run's counts to the totals from its summary line.
passed=0
failed=0
count() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

bash scripts/build.sh release
(cd build && ctest --output-on-failure -j "$jobs") 2>&1 | tee "$logs/release.log"
count "$logs/release.log"

bash scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j "$jobs" -LE no-sanitizer) 2>&1 |
  tee "$logs/asan.log"
count "$logs/asan.log"

# The fuzz targets, for a bounded time (about a minute in all).
bash scripts/fuzz.sh

echo "tests: $passed passed, $failed failed"
