#!/usr/bin/env bash
# Rewrites every tests/render/golden/NAME.trace from the built yoxrender:
# `yoxrender --metrics fixed --trace -` with the arguments of NAME.args, if
# any, on NAME.yox. Review each changed trace line by line against the
# layout rules before committing it: a golden trace is the expectation, not
# a record of what the code happens to do.
#   scripts/regen-golden.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
yoxrender=$build/bin/yoxrender
if [ ! -x "$yoxrender" ]; then
  echo "regen-golden: $yoxrender not found; build first (scripts/build.sh)" >&2
  exit 1
fi
for document in tests/render/golden/*.yox; do
  name=${document%.yox}
  args=()
  if [ -f "$name.args" ]; then read -r -a args < "$name.args"; fi
  "$yoxrender" --metrics fixed --trace - "${args[@]}" "$document" > "$name.trace"
  echo "regen-golden: $name.trace"
done
git --no-pager diff --stat -- tests/render/golden 2>/dev/null || true
