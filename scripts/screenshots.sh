#!/usr/bin/env bash
# Renders the README's pictures of the sample documents with yoxrender.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build}/bin/yoxrender
mkdir -p docs
"$bin" --size 512x728 -o docs/tour.png examples/tour.yox
"$bin" --size 512x728 --scroll 64 -o docs/tour-headings.png examples/tour.yox
"$bin" --size 512x728 --scroll 100 -o docs/long.png examples/long.yox
