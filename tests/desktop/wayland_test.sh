#!/usr/bin/env bash
# Runs the real yoxview as a native Wayland client under a headless weston
# of the test's own, and checks it from the compositor's side: the scene
# that weston reports, its screenshots, and the exit status.
#
#   wayland_test.sh CASE YOXVIEW YOXRENDER DOCUMENT
set -euo pipefail

case_name=${1:?case}
yoxview=${2:?yoxview}
yoxrender=${3:?yoxrender}
document=${4:?document}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/yoxview-wayland.XXXXXX")
viewer_pid=
source "$here/../testing/servers.sh"

end_cleanly

# Only Wayland: an X display left in the environment must not be the one
# the viewer uses.
unset DISPLAY QT_QPA_PLATFORM
runtime_dir

start_viewer() {
  tied "$yoxview" "$@" >"$work/viewer.out" 2>"$work/viewer.err" &
  viewer_pid=$!
}

scene() { weston-debug scene-graph 2>/dev/null; }

# "x1 y1 x2 y2 ox1 oy1 ox2 oy2": where weston shows the viewer's toplevel
# with this title, and its opaque part; nothing while there is none.
toplevel() {
  scene | awk -v title="$1" -v pid="$viewer_pid" '
    /^\tView / {
      found = index($0, "role xdg_toplevel, PID " pid ",") &&
              index($0, "top-level window '\''" title "'\''")
      next
    }
    found && /position:/ { gsub(/[(),>-]/, " "); p = $2 " " $3 " " $4 " " $5 }
    found && /opaque:/ { gsub(/[(),>:-]/, " "); print p, $2, $3, $4, $5; exit }'
}

has_toplevel() { [ -n "$(toplevel "$1")" ]; }

screenshot() {
  rm -rf "$work/shots"
  mkdir "$work/shots"
  (cd "$work/shots" && weston-screenshooter >/dev/null 2>&1) || return 1
  local shot
  shot=$(ls "$work/shots"/*.png 2>/dev/null | head -n1)
  [ -n "$shot" ] && mv "$shot" "$work/$1.png"
}

# A screenshot once the screen has stopped changing.
settled_screenshot() {
  local previous='' current deadline=$((SECONDS + timeout_s))
  while :; do
    screenshot screen || fail "weston-screenshooter failed"
    current=$(md5sum <"$work/screen.png")
    [ "$current" = "$previous" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "the screen did not settle"
    previous=$current
    sleep 0.3
  done
}

viewer_ended() { ! kill -0 "$viewer_pid" 2>/dev/null; }

expect_exit() {
  local expected=$1 status=0
  wait_until viewer_ended || fail "the viewer did not end"
  wait "$viewer_pid" || status=$?
  viewer_pid=
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

case_first_page() {
  local geometry x1 y1 x2 y2 ox1 oy1 ox2 oy2
  start_weston 1024x768
  start_viewer "$document"
  wait_until has_toplevel "The YOX-Viewer" ||
    fail "no native toplevel \"The YOX-Viewer\" from the viewer"
  read -r x1 y1 x2 y2 ox1 oy1 ox2 oy2 <<<"$(toplevel "The YOX-Viewer")"
  # The size rule: half the screen's width, its height less the margins of
  # 20 above and below; the place is the compositor's.
  geometry="$((x2 - x1))x$((y2 - y1))"
  [ "$geometry" = "512x728" ] || fail "the toplevel is $geometry, expected 512x728"
  echo "toplevel \"The YOX-Viewer\": $geometry at $x1,$y1 (placed by weston)"
  settled_screenshot
  /usr/bin/python3 "$here/page_on_screen.py" "$work/screen.png" "$ox1" "$oy1" "$ox2" "$oy2" \
    "$yoxrender" "$document" "$work" || fail "the first page differs from yoxrender's"
  kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended"
  [ ! -s "$work/viewer.err" ] || fail "the viewer wrote to standard error"
}

# Weston's headless screen has no keyboard to type Return on: the box's
# default button is pressed through the accessibility bus instead.
case_missing_file() {
  start_session_bus
  start_accessibility_bus
  start_weston 1024x768
  start_viewer "$work/no-such-file.yox"
  wait_until has_toplevel "Error" || fail "no error box"
  has_toplevel "The YOX-Viewer" || fail "no main window behind the box"
  /usr/bin/python3 "$here/error_box.py" "yoxview Runtime Error -002" ||
    fail "the box could not be answered"
  expect_exit 254
}

# With an X display there as well, as on a desktop that runs Xwayland: the
# viewer still comes to weston natively.
case_beside_x() {
  start_xserver 1024x768
  start_weston 1024x768
  start_viewer "$document"
  wait_until has_toplevel "The YOX-Viewer" || fail "the viewer did not come to weston"
  if xdotool search --name '^The YOX-Viewer$' >/dev/null 2>&1; then
    fail "the viewer made an X window"
  fi
}

# The compositor ended under the viewer, with its window or with an error
# box shown: one line that says the display was lost (Qt's platform says
# it from two threads at once), status 1, no crash.
case_display_killed() {
  local signal state
  for signal in TERM KILL; do
    for state in window error_box; do
      echo "SIG$signal to weston under the $state" >&2
      start_weston 1024x768
      case $state in
        window) start_viewer "$document"; wait_until has_toplevel "The YOX-Viewer" ;;
        error_box) start_viewer "$work/no-such-file.yox"; wait_until has_toplevel "Error" ;;
      esac || fail "the viewer did not show its $state"
      expect_display_lost "$weston_pid" "$signal" "$WAYLAND_DISPLAY"
      stop_servers
    done
  done
}

case "$case_name" in
  first_page) case_first_page ;;
  beside_x) case_beside_x ;;
  missing_file) case_missing_file ;;
  display_killed) case_display_killed ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
