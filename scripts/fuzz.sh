#!/usr/bin/env bash
# Builds the two fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each for a bounded
# time on a fresh corpus seeded from the sample and golden documents. Nothing
# is written into the source tree: the corpus lives in a temporary directory
# and a crashing input is kept in build-fuzz/fuzz-findings/, whose path is
# printed. Exits non-zero on a finding.
#   YOX_FUZZ_SECONDS  seconds per target (default 28)
#   YOX_FUZZ_CXX      the compiler (default: the clang++ of the clang-N
#                     package that scripts/setup.sh installs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-fuzz"
seconds=${YOX_FUZZ_SECONDS:-28}
findings="$build/fuzz-findings"
cxx=${YOX_FUZZ_CXX:-clang++-$(grep -oE '\<clang-[0-9]+\>' scripts/setup.sh | head -n 1 | cut -d- -f2)}
if ! command -v "$cxx" >/dev/null; then
  echo "fuzz: no $cxx; scripts/setup.sh installs it" >&2
  exit 1
fi
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=$cxx cmake -S . -B "$build" "${generator[@]}" -DYOX_BUILD_FUZZ=ON \
    -DYOX_WITH_QT=OFF -DYOX_BUILD_TESTS=OFF -DYOX_BUILD_BENCH=OFF -DYOX_WERROR=ON >/dev/null
fi
if ! cmake --build "$build" -j "$jobs" --target yox_render_fuzzer yox_tag_fuzzer \
    >"$build/fuzz-build.log" 2>&1; then
  cat "$build/fuzz-build.log" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/yox-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"
documents=(examples/*.yox tests/render/golden/*.yox)

# A render input is a 7-byte header (client width, height and thumb
# position, little-endian 16-bit each, then a flag byte) and the document.
seed_render() {
  local corpus=$1 i=0 doc header
  for doc in "${documents[@]}"; do
    for header in '\x90\x01\x2c\x01\x00\x00\x07' '\x50\x00\x28\x00\x03\x00\x00' \
                  '\x00\x02\xd8\x02\x28\x00\x00'; do
      { printf "$header"; cat "$doc"; } >"$corpus/seed-$i"
      i=$((i + 1))
    done
  done
}

# A tag input is the index of the tag text, then the document.
seed_tag() {
  local corpus=$1 i=0 doc tag
  for doc in "${documents[@]}"; do
    { printf '\x01'; cat "$doc"; } >"$corpus/seed-$i"
    i=$((i + 1))
  done
  for tag in 'COLOR $0000FF>' 'COLOR K 1E9>' 'COLOR K &HFF>' 'FONT T>' 'H3>x' \
             '/H>rest\r\nnext' 'LINE>' 'STRIKE>' '<>' '/COLOR>'; do
    printf '\x00%b' "$tag" >"$corpus/seed-$i"
    i=$((i + 1))
  done
}

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
  local name=$1 max_len=$2 corpus="$work/$1" log="$work/$1.log"
  mkdir -p "$corpus"
  "seed_$name" "$corpus"
  local before
  before=$(date +%s)
  if ! "$build/bin/yox_${name}_fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=10 -max_len="$max_len" -dict=fuzz/yox.dict \
      -artifact_prefix="$findings/$name-" -print_final_stats=1 "$corpus" \
      >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    local crash
    crash=$(grep -o "Test unit written to .*" "$log" | tail -n 1 | sed 's/^Test unit written to //')
    echo "fuzz: $name found a fault; the input is ${crash:-in $findings}" >&2
    echo "fuzz: keep it as tests/robust/fuzz_regressions/$name-NAME.bin" >&2
    exit 1
  fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  echo "fuzz: $name: ${runs:-?} inputs in $(($(date +%s) - before)) s, no finding"
}

run_target render 65542
run_target tag 4096
