#!/usr/bin/env bash
# Configures and builds one build tree: build/ (default) or, with "asan",
# build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer, or, with
# "web", build-web/ for the browser. Warnings are errors here, as in CI. The
# tree is configured again whenever the options below differ from the ones
# it was configured with.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
case "$kind" in
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) dir=build-asan; flags=(-DYOX_SANITIZE=ON -DYOX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
  # The viewer in the browser and its site (scripts/web.sh).
  web) dir=build-web; flags=(--toolchain cmake/emscripten.cmake) ;;
  *) echo "usage: scripts/build.sh [release|asan|web]" >&2; exit 2 ;;
esac
flags+=(-DYOX_WERROR=ON)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
wanted="${generator[*]} ${flags[*]}"
stamp="$dir/yox-configured-with"
if [ ! -f "$dir/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
  cmake -S . -B "$dir" "${generator[@]}" "${flags[@]}" >/dev/null
  printf '%s' "$wanted" >"$stamp"
fi
cmake --build "$dir" -j "$(nproc)"
