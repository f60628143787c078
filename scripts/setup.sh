#!/usr/bin/env bash
# Installs, from Debian's packages, everything that building, running and
# testing yoxview need. Quiet and quick when everything is already there.
#   scripts/setup.sh [bench] [package]
# "bench" installs as well what only the benchmarks need, "package" what
# building the Debian package and its tests need.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxcb1-dev libxdamage-dev
  libcairo2-dev libspng-dev libfreetype-dev libfontconfig-dev libisal-dev
  fonts-liberation2 fontconfig
  python3-fonttools fonts-dejavu-core
  xvfb xauth xdotool x11-utils imagemagick
  desktop-file-utils shared-mime-info gtk-update-icon-cache libxml2-utils librsvg2-bin groff-base
  poppler-utils appstream bash-completion
  qt6-wayland weston dbus at-spi2-core python3-pyatspi orca
  clang-14 libclang-rt-14-dev
  # The viewer in the browser: its compiler, and the browser that its tests
  # (and yoxrender's peer benchmark) run in.
  emscripten chromium
)
for group in "$@"; do
  case "$group" in
    # The profilers that bench/RESULTS.md finds the causes with.
    bench) packages+=(linux-perf ltrace valgrind) ;;
    # The package's tools and checker, and the two thumbnail services that
    # the package's tests call.
    package) packages+=(debhelper dpkg-dev fakeroot lintian tumbler libglib2.0-bin
                        gir1.2-gnomedesktop-3.0 bubblewrap python3-gi) ;;
    *) echo "usage: scripts/setup.sh [bench] [package]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
