#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the Debian package
# and its checks, the Release build (warnings that only -O3 shows are errors
# there too), the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets for
# a bounded time. Every suite runs even when an earlier one fails; the last
# line counts the tests of all of them, and the status is non-zero if any
# suite failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

passed=0
failed=0
broken=()

# Adds a ctest run's counts to the totals from its summary line; a run
# without one (its build failed) counts as a broken suite.
count() {
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    return 1
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
}

# suite NAME COMMAND...: runs one suite, keeps its output, notes a failure.
suite() {
  local name=$1
  shift
  echo "== $name"
  if ! "$@" 2>&1 | tee "$logs/$name.log"; then
    broken+=("$name")
  fi
}

ctest_in() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

suite release-build bash scripts/build.sh release
suite release ctest_in build -LE package
count "$logs/release.log" || true

# The Debian package, built once from this tree (its display-free tests run
# inside that build), then checked as a user's machine gets it: lintian, an
# install and purge, and the two desktops' thumbnail services through it.
# The checks install it in a private mount namespace, which needs root.
if [ "$(id -u)" -eq 0 ]; then
  suite package-build bash scripts/package.sh
  suite package ctest_in build -L package
  count "$logs/package.log" || true
else
  echo "== package: not run: its tests lay the package over /usr in a private mount" \
    "namespace, which needs root (CI runs as root)"
fi

# The viewer in the browser: its site in build-web/, and its tests in
# headless Chromium.
suite web-build bash scripts/web.sh build
suite web ctest_in build-web
count "$logs/web.log" || true

# What a user builds from the README: Release, at -O3, with warnings as
# errors, so that a warning only the optimiser finds is found here first.
suite optimised-build cmake -S . -B build-optimised -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DYOX_WERROR=ON
suite optimised-compile cmake --build build-optimised -j "$jobs"

suite asan-build bash scripts/build.sh asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
suite asan ctest_in build-asan -LE no-sanitizer
count "$logs/asan.log" || true

# The fuzz targets, for a bounded time (about a minute in all).
suite fuzz bash scripts/fuzz.sh

if [ ${#broken[@]} -gt 0 ]; then
  echo "failed suites: ${broken[*]}"
  # A suite that failed without a test count (a build) counts as one failed
  # test, so that the closing line never reads as a clean run.
  for name in "${broken[@]}"; do
    case "$name" in
      release | package | web | asan) grep -qE 'tests passed, [0-9]+ tests? failed' "$logs/$name.log" ||
        failed=$((failed + 1)) ;;
      *) failed=$((failed + 1)) ;;
    esac
  done
fi
echo "tests: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
