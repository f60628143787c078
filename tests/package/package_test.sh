#!/usr/bin/env bash
# The built Debian package as a user's machine gets it.
#   package_test.sh CASE DIST VERSION
# DIST holds what scripts/package.sh built (YOX_PACKAGE_DIR overrides it).
# Cases:
#   lintian        lintian, with every tag shown, finds nothing but the
#                  tags kept below
#   install_purge  apt-get installs the package, the desktop's databases
#                  learn of it, and dpkg --purge leaves no file of it
#   tumbler        Xfce's thumbnail service, over D-Bus, draws both flavours
#   gnome_factory  GNOME's thumbnail factory draws them in its sandbox
# All but lintian run as root in a private mount namespace whose /usr (and,
# for the install, /var and /etc) is an overlay: the machine's own files are
# never changed. Exits 77 (skipped) when the package or root is missing.
set -uo pipefail
case_name=$1
dist=${YOX_PACKAGE_DIR:-$2}
version=$3
here=$(cd "$(dirname "$0")" && pwd)
arch=$(dpkg-architecture -q DEB_HOST_ARCH 2>/dev/null || dpkg --print-architecture)
deb="$dist/yoxview_${version}_$arch.deb"
python=/usr/bin/python3  # Debian's own, where gi lives

skip() {
  echo "SKIP ($case_name): $*"
  exit 77
}
[ -f "$deb" ] || skip "no $deb: scripts/package.sh builds it"

# The lintian tags that are kept, each with the reason. None so far.
kept_tags=()

lintian_case() {
  local out tag
  out=$(lintian --allow-root --info --display-info --pedantic --display-experimental \
    "$dist/yoxview_${version}_$arch.changes" 2>&1)
  echo "lintian on yoxview_${version}_$arch.changes:"
  echo "${out:-(nothing)}"
  while read -r tag; do
    [ -n "$tag" ] || continue
    local known=0 k
    for k in "${kept_tags[@]}"; do [ "$k" = "$tag" ] && known=1; done
    [ "$known" -eq 1 ] || { echo "FAIL ($case_name): tag $tag"; exit 1; }
  done < <(sed -nE 's/^[EWIPX]: [^ ]+: ([^ ]+).*/\1/p' <<<"$out" | sort -u)
}

if [ "$case_name" = lintian ]; then
  lintian_case
  exit 0
fi
case "$case_name" in
  install_purge | tumbler | gnome_factory) ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac
[ "$(id -u)" -eq 0 ] ||
  skip "needs root: the package is installed over an overlay of /usr in a private mount namespace"

# Once inside the namespace, the case runs there; its mounts vanish with it.
if [ -z "${YOX_IN_NAMESPACE:-}" ]; then
  YOX_IN_NAMESPACE=1 exec unshare --mount --propagation private -- bash "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/yox-package-XXXXXX")
. "$here/../testing/servers.sh"
end_cleanly

# /usr as after an install: the package's files over the machine's.
overlay_package_usr() {
  dpkg-deb -x "$deb" "$work/package" || fail "cannot unpack $deb"
  mount -t overlay overlay -o "lowerdir=$work/package/usr:/usr" /usr ||
    fail "cannot lay the package over /usr"
}

# A session of the test's own: home, cache and data directories that only it
# sees, and the system's data under /usr only.
private_session() {
  mkdir -p "$work/home" "$work/cache" "$work/config" "$work/data"
  export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
  export XDG_DATA_HOME="$work/data" XDG_DATA_DIRS=/usr/share PATH=/usr/bin:/bin
  runtime_dir
  start_session_bus
  document="$work/docs/tour.yox"
  mkdir -p "$work/docs"
  cp /usr/share/doc/yoxview/examples/tour.yox "$document"
}

tumbler_case() {
  overlay_package_usr
  private_session
  local tumblerd
  tumblerd=/usr/lib/$(dpkg-architecture -q DEB_HOST_MULTIARCH 2>/dev/null ||
    gcc -print-multiarch)/tumbler-1/tumblerd
  [ -x "$tumblerd" ] || fail "no tumblerd (scripts/setup.sh package installs tumbler)"
  tied "$tumblerd" >"$work/tumbler.log" 2>&1 &
  server_pids+=($!)
  tumbler_up() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.thumbnails.Thumbnailer1 \
      2>/dev/null | grep -q true
  }
  wait_until tumbler_up || fail "tumbler did not take its name on the bus"
  "$python" "$here/thumbnail_service.py" tumbler "$document" normal large ||
    fail "tumbler's thumbnails"
}

gnome_case() {
  overlay_package_usr
  private_session
  command -v bwrap >/dev/null || fail "no bwrap: the factory would run the thumbnailer unsandboxed"
  "$python" "$here/thumbnail_service.py" gnome "$document" normal large ||
    fail "GNOME's thumbnails"
}

# Every file that the machine's /usr, /var and /etc gain or change through
# the install goes to upper layers of the test's own.
overlay_system() {
  local tree
  for tree in usr var etc; do
    mkdir -p "$work/upper/$tree" "$work/work/$tree"
    mount -t overlay overlay \
      -o "lowerdir=/$tree,upperdir=$work/upper/$tree,workdir=$work/work/$tree" "/$tree" ||
      fail "cannot lay an overlay over /$tree"
  done
}

install_purge_case() {
  overlay_system
  export DEBIAN_FRONTEND=noninteractive
  local paths path before=() dirs_before
  mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' |
    grep -v '^$')
  for path in "${paths[@]}"; do [ -e "$path" ] && before+=("$path"); done
  dirs_before=" ${before[*]} "

  apt-get install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
    fail "apt-get install: $(tail -n 20 "$work/install.log")"
  [ "$(dpkg-query -W -f='${Status}' yoxview)" = "install ok installed" ] || fail "not installed"
  for path in "${paths[@]}"; do [ -e "$path" ] || fail "$path not installed"; done
  /usr/bin/yoxrender --thumbnail 64 -o "$work/page.png" /usr/share/doc/yoxview/examples/tour.yox ||
    fail "the installed yoxrender does not draw"
  # PDF and SVG pages come from the module that the package installs under
  # the library directory.
  /usr/bin/yoxrender -o "$work/page.pdf" /usr/share/doc/yoxview/examples/tour.yox ||
    fail "the installed yoxrender does not write PDF pages through its module"
  # The triggers of the databases that the desktop reads ran.
  [ -f /usr/share/mime/text/x-yox.xml ] || fail "the MIME database has no text/x-yox"
  grep -q '^text/x-yox=.*org.yoxview.Viewer.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not open text/x-yox with the viewer"
  grep -aq org.yoxview.Viewer /usr/share/icons/hicolor/icon-theme.cache ||
    fail "the icon cache has no org.yoxview.Viewer"

  dpkg --purge yoxview >"$work/purge.log" 2>&1 || fail "dpkg --purge: $(cat "$work/purge.log")"
  dpkg-query -W -f='${Status}' yoxview 2>/dev/null | grep -q installed && fail "still installed"
  for path in "${paths[@]}"; do
    if [ -e "$path" ] && [[ $dirs_before != *" $path "* ]]; then fail "$path left behind"; fi
  done
  # Nothing else of it anywhere that the install wrote: no file named after
  # it, and no database that still lists it. Its name stays only in the
  # package managers' logs, in dpkg's copy of its database from before the
  # purge, and in man-db's index: its trigger never drops entries, the daily
  # mandb run does, and after that run whatis knows none of it.
  local left
  left=$(cd "$work/upper" && find . -iname '*yox*' -not -path './var/log/*' | sort)
  [ -z "$left" ] || fail "left behind: $left"
  left=$(cd "$work/upper" && grep -rlai 'yoxview' . --exclude-dir=log |
    grep -vxF -e ./var/lib/dpkg/status-old -e ./var/cache/man/index.db | sort)
  [ -z "$left" ] || fail "still naming yoxview: $left"
  mandb --quiet >"$work/mandb.log" 2>&1 || fail "mandb: $(cat "$work/mandb.log")"
  if whatis yoxview yoxrender >"$work/whatis.log" 2>&1; then
    fail "man-db still knows: $(cat "$work/whatis.log")"
  fi
  echo "installed $(wc -l <<<"$(printf '%s\n' "${paths[@]}")") paths and purged them"
}

case "$case_name" in
  install_purge) install_purge_case ;;
  tumbler) tumbler_case ;;
  gnome_factory) gnome_case ;;
esac
