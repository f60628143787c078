#!/usr/bin/env bash
# Sets up, builds and opens a document (by default the sample tour) in the
# viewer. With no display it says so and renders the first page to a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release >/dev/null
doc=${1:-examples/tour.yox}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/yoxview "$doc"
fi
out=${doc%.yox}.png
out=build/$(basename "$out")
echo "No display found: rendering the first page of $doc to $out instead." >&2
exec build/bin/yoxrender -o "$out" "$doc"
