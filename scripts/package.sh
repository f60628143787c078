#!/usr/bin/env bash
# Builds the Debian package from this tree, as it is, and leaves in dist/
# the program's package (yoxview_VERSION_ARCH.deb), its debug symbols
# (yoxview-dbgsym_VERSION_ARCH.deb), the build's .changes and .buildinfo, and
# its log (.build). The set-up installs what the build needs first. The tree
# is copied to a temporary directory and built there, so nothing is written
# into it but dist/; during the build the tests that need no display run.
#   scripts/package.sh
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES reach the build (nocheck, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh package

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
work=$(mktemp -d "${TMPDIR:-/tmp}/yoxview-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
source="$work/yoxview-$version"
mkdir "$source"

# The tree's own files, tracked or new, without build trees and dist/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard --deduplicate |
    while IFS= read -r -d '' name; do
      [ -e "$name" ] && printf '%s\0' "$name"
    done | tar -c --null -T - -f - | tar -x -C "$source"
else
  tar -c --exclude='./build*' --exclude=./dist -f - . | tar -x -C "$source"
fi

# dist/ holds this build's files alone: those of an earlier build of this
# package go first, so that a failed build leaves none to be taken for its
# own; nothing else there is touched.
mkdir -p dist
rm -f dist/yoxview_*.deb dist/yoxview-dbgsym_*.deb dist/yoxview_*.changes \
  dist/yoxview_*.buildinfo dist/yoxview_*.build

log="$work/yoxview_${version}_$arch.build"
DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
export DEB_BUILD_OPTIONS
echo "package: building yoxview $version for $arch (log: dist/${log##*/})"
started=$SECONDS
if ! (cd "$source" && dpkg-buildpackage -b --no-sign) >"$log" 2>&1; then
  cp "$log" dist/
  tail -n 60 "$log" >&2
  echo "package: the build failed; its log is dist/${log##*/}" >&2
  exit 1
fi

mv "$work"/yoxview*_"$version"_*.deb "$work"/yoxview_"$version"_*.changes \
  "$work"/yoxview_"$version"_*.buildinfo "$log" dist/
echo "package: built in $((SECONDS - started)) s:"
(cd "$root/dist" && ls -1 yoxview*_"$version"_*)
