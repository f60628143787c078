#!/usr/bin/env bash
# Runs the real yoxview in an X server of its own (Xvfb, no window manager)
# and checks it from outside with the X tools, as a user would see it.
#
#   xserver_test.sh CASE YOXVIEW XCLOSE
#
# Every wait is bounded; the X server and the viewer are stopped by their
# process ids when the case ends, failed or not.
set -euo pipefail

case_name=${1:?case}
yoxview=${2:?yoxview}
xclose=${3:?xclose}

timeout_s=10
work=$(mktemp -d "${TMPDIR:-/tmp}/yoxview-xserver.XXXXXX")
viewer_pid=
# The dialogs keep their settings here, not in the user's own.
export XDG_CONFIG_HOME=$work/config
# The helpers that start the servers and stop them by their process ids.
source "$(dirname "$0")/../testing/servers.sh"

end_cleanly

start_viewer() {
  mkdir -m 700 "$work/runtime" 2>/dev/null || true
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
    tied "$yoxview" "$@" >"$work/viewer.out" 2>"$work/viewer.err" &
  viewer_pid=$!
}

# The id of the one visible window with exactly this title.
window_named() {
  { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | head -n1
}

window_shown() { [ -n "$(window_named "$1")" ]; }
window_hidden() { [ -z "$(window_named "$1")" ]; }

find_window() {
  wait_until window_shown "$1" || fail "no window \"$1\""
  window_named "$1"
}

wait_gone() {
  wait_until window_hidden "$1" || fail "window \"$1\" is still shown"
}

focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || fail "cannot focus window $1"
}

# Asked anew on every call, so that a wait sees the focus change.
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

viewer_ended() { ! kill -0 "$viewer_pid" 2>/dev/null; }

expect_exit() {
  local expected=$1 status
  wait_until viewer_ended || fail "the viewer did not end"
  status=0
  wait "$viewer_pid" || status=$?
  viewer_pid=
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

# A picture of the window (or of a part: WxH+X+Y) as one hash.
picture() {
  local id=$1 crop=${2:-}
  local file="$work/shot.ppm"
  import -silent -window "$id" "ppm:$file" 2>/dev/null || return 1
  if [ -n "$crop" ]; then
    identify -format '%#' "${file}[$crop]"
  else
    identify -format '%#' "$file"
  fi
}

# Colours in a part of the window: 1 for an empty page.
colours() {
  local file="$work/colours.ppm"
  if import -silent -window "$1" "ppm:$file" 2>/dev/null; then
    identify -format '%k' "${file}[$2]"
  else
    echo 0
  fi
}

# The picture once it has stopped changing.
settled_picture() {
  local id=$1 crop=${2:-} previous='' current='' deadline=$((SECONDS + timeout_s))
  previous=$(picture "$id" "$crop") || previous=
  while :; do
    sleep 0.15
    current=$(picture "$id" "$crop") || current=
    if [ -n "$current" ] && [ "$current" = "$previous" ]; then
      echo "$current"
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "the picture did not settle"
    previous=$current
  done
}

picture_is() { [ "$(picture "$1" "${3:-}")" = "$2" ]; }
picture_is_not() { local p; p=$(picture "$1" "${3:-}") && [ -n "$p" ] && [ "$p" != "$2" ]; }

expect_picture() {
  wait_until picture_is "$1" "$2" "${4:-}" || fail "$3: the picture is not the expected one"
}

expect_new_picture() {
  wait_until picture_is_not "$1" "$2" "${4:-}" || fail "$3: the picture did not change"
  settled_picture "$1" "${4:-}"
}

geometry_of() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y "," w "x" h}'
}

geometry_is() { [ "$(geometry_of "$1")" = "$2" ]; }

# The region of the client area that holds text: below the menu bar, left
# of the scroll bar.
page_region() {
  local w=$1 h=$2
  echo "$((w - 40))x$((h - 60))+0+40"
}

page_has_text() { [ "$(colours "$1" "$2")" -gt 2 ]; }

key() {
  xdotool key --clearmodifiers "$@" 2>/dev/null || fail "xdotool key $*"
}

# Documents.
write_short_document() {
  # shellcheck disable=SC2016  # the dollar signs are the document's own
  printf '%s\r\n' \
    '<H1>The YOX-Viewer</H>' \
    'Plain text, <B>bold</B>, <I>italic</I>, <UL>underlined</UL> and <STRI>struck</STR>.' \
    '<COLOR $0000FF>Red text <COLOR K $FFFF00>on yellow' \
    '<LINE>' \
    '<FONT R>Times New Roman <FONT T>Courier New' >"$work/short.yox"
}

write_long_document() {
  local i
  for ((i = 1; i <= 300; i++)); do
    if ((i % 25 == 1)); then
      printf '<H2>Section %d</H>\r\n' $((i / 25 + 1))
    fi
    printf 'Line %d of a long document, <B>numbered</B> so that every page differs.\r\n' "$i"
  done >"$work/long.yox"
}

write_paragraph_document() {
  local i words=
  for ((i = 1; i <= 60; i++)); do words+="word$i "; done
  printf '%s\r\n' "$words" "$words" "$words" >"$work/paragraph.yox"
}

# Cases.

case_startup() {
  local size=$1 expected=$2 close_by=$3 id width height name icon property
  start_xserver "$size"
  write_short_document
  start_viewer "$work/short.yox"
  id=$(find_window "The YOX-Viewer")
  [ "$(geometry_of "$id")" = "$expected" ] ||
    fail "window at $(geometry_of "$id"), expected $expected"
  for property in WM_NAME _NET_WM_NAME; do
    name=$(xprop -id "$id" "$property")
    [[ $name == *'= "The YOX-Viewer"' ]] || fail "$name"
  done
  icon=$(xprop -id "$id" _NET_WM_ICON)
  [[ $icon == *'Icon (32 x 32)'* ]] || fail "no 32 x 32 icon: ${icon:0:80}"
  width=${expected#*,*,}
  height=${width#*x}
  width=${width%x*}
  wait_until page_has_text "$id" "$(page_region "$width" "$height")" ||
    fail "the first page was not drawn"
  focus "$id"
  case $close_by in
    alt-f4) key alt+F4 ;;
    close-request) "$xclose" "$id" || fail "cannot send the close request" ;;
  esac
  expect_exit 0
}

case_navigation() {
  local id top next bottom line
  start_xserver 1024x768
  write_long_document
  start_viewer "$work/long.yox"
  id=$(find_window "The YOX-Viewer")
  wait_until page_has_text "$id" "$(page_region 512 728)" || fail "the first page was not drawn"
  focus "$id"
  top=$(settled_picture "$id")
  key Next
  next=$(expect_new_picture "$id" "$top" "Page Down")
  key Home
  expect_picture "$id" "$top" "Home after Page Down"
  key End
  bottom=$(expect_new_picture "$id" "$top" "End")
  [ "$bottom" != "$next" ] || fail "End shows the second page"
  key Home
  expect_picture "$id" "$top" "Home after End"
  key Down
  line=$(expect_new_picture "$id" "$top" "Down")
  key Up
  expect_picture "$id" "$top" "Up after Down"
  key Right
  expect_picture "$id" "$line" "Right, like Down"
  key Left
  expect_picture "$id" "$top" "Left, like Up"
  key Next
  expect_picture "$id" "$next" "Page Down again"
  key Prior
  expect_picture "$id" "$top" "Page Up"
  key alt+F4
  expect_exit 0
}

case_missing_file() {
  local id box
  start_xserver 1024x768
  start_viewer "$work/no-such-file.yox"
  id=$(find_window "The YOX-Viewer")
  box=$(find_window "Error")
  [ "$box" != "$id" ] || fail "the box is the main window"
  wait_until page_has_text "$box" "$(xwininfo -id "$box" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+0+0"}')" ||
    fail "the box shows nothing"
  focus "$box"
  key Return
  expect_exit 254
}

open_dialog() {
  local id=$1 dialog
  focus "$id"
  key alt+f
  sleep 0.2
  key o
  dialog=$(find_window "Open\\.\\.\\.")
  focus "$dialog"
  echo "$dialog"
}

case_open_dialog() {
  local id empty dialog loaded next
  start_xserver 1024x768
  write_long_document
  start_viewer
  id=$(find_window "The YOX-Viewer")
  empty=$(settled_picture "$id")
  [ "$(colours "$id" "$(page_region 512 728)")" -eq 1 ] || fail "the empty window shows text"

  dialog=$(open_dialog "$id")
  key Escape
  wait_gone "Open\\.\\.\\."
  expect_picture "$id" "$empty" "Escape before any document"
  viewer_ended && fail "the viewer ended after Escape"

  dialog=$(open_dialog "$id")
  xdotool type --delay 5 "$work/long.yox" 2>/dev/null || fail "cannot type the path"
  key Return
  wait_gone "Open\\.\\.\\."
  wait_until page_has_text "$id" "$(page_region 512 728)" || fail "the typed document was not shown"
  loaded=$(settled_picture "$id")
  focus "$id"
  key Next
  next=$(expect_new_picture "$id" "$loaded" "Page Down in the loaded document")

  dialog=$(open_dialog "$id")
  key Escape
  wait_gone "Open\\.\\.\\."
  expect_picture "$id" "$next" "Escape with a document"
  focus "$id"
  key alt+F4
  expect_exit 0
}

case_resize() {
  local id wide left_wide
  start_xserver 1024x768
  write_paragraph_document
  start_viewer "$work/paragraph.yox"
  id=$(find_window "The YOX-Viewer")
  wait_until page_has_text "$id" "$(page_region 512 728)" || fail "the first page was not drawn"
  wide=$(settled_picture "$id")
  left_wide=$(settled_picture "$id" "200x300+0+30")
  xdotool windowsize "$id" 300 728 2>/dev/null || fail "cannot resize"
  wait_until geometry_is "$id" "512,20,300x728" || fail "the window was not resized"
  # The same words, wrapped at the new width: the left part of the page is
  # laid out anew, not cut off.
  expect_new_picture "$id" "$left_wide" "narrower window" "200x300+0+30" >/dev/null
  xdotool windowsize "$id" 512 728 2>/dev/null || fail "cannot resize back"
  expect_picture "$id" "$wide" "the old width again"
  focus "$id"
  key alt+F4
  expect_exit 0
}

# A display that answers nobody: the viewer says so and ends at once,
# instead of letting Qt abort.
case_no_display() {
  local number=$((RANDOM % 1000 + 5000))
  while [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
  DISPLAY=":$number" start_viewer
  expect_exit 1
  grep -q "cannot open display \":$number\"" "$work/viewer.err" ||
    fail "no message about the display"
}

# Displays that cannot be used, each with one line that names it and a
# reason, and status 1: a port nobody listens on, a host that does not
# exist, a screen the server does not have, a server that refuses us.
expect_display_refused() {
  local display=$1 reason=$2 line
  DISPLAY=$display XAUTHORITY=$work/no-cookies start_viewer
  expect_exit 1
  line=$(cat "$work/viewer.err")
  [ "$(wc -l <"$work/viewer.err")" -eq 1 ] || fail "$display: more than one line: $line"
  [[ $line == "yoxview: cannot open display \"$display\": $reason"* ]] ||
    fail "$display: $line"
}

case_unusable_displays() {
  local port=6099 cookie
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  expect_display_refused "127.0.0.1:$((port - 6000))" "the server cannot be reached"
  expect_display_refused "nosuchhost.invalid:0" "the server cannot be reached"
  start_xserver 640x480
  expect_display_refused "$DISPLAY.5" "the server has no such screen"
  stop_servers
  # A server that asks for a cookie the viewer does not have.
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  XAUTHORITY=$work/server-cookies xauth -q add :0 . "$cookie" 2>/dev/null ||
    fail "cannot make a cookie"
  : >"$work/display"
  tied Xvfb -displayfd 3 -auth "$work/server-cookies" -screen 0 640x480x24 -nolisten tcp \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
  server_pids+=($!)
  wait_until test -s "$work/display" || fail "Xvfb did not start"
  expect_display_refused ":$(head -n1 "$work/display")" "the server refused the connection: "
}

case_unknown_host() {
  YOXVIEW_HOST=gtk start_viewer
  expect_exit 2
  grep -q 'accepted values: qt (the default), headless' "$work/viewer.err" ||
    fail "no list of the accepted values"
}

# Words that the toolkit would take for its own options are the document's
# name: the viewer shows its window and the box for a missing file, and
# ends as it does for one.
case_toolkit_words() {
  local id box
  start_xserver 1024x768
  start_viewer -platform foo.yox
  id=$(find_window "The YOX-Viewer")
  box=$(find_window "Error")
  focus "$box"
  key Return
  expect_exit 254
}

# A window destroyed by another client ends the viewer as Exit does.
case_window_destroyed() {
  local id
  start_xserver 1024x768
  write_short_document
  start_viewer "$work/short.yox"
  id=$(find_window "The YOX-Viewer")
  wait_until page_has_text "$id" "$(page_region 512 728)" || fail "the first page was not drawn"
  xdotool windowclose "$id" 2>/dev/null || fail "cannot destroy the window"
  expect_exit 0
  [ ! -s "$work/viewer.err" ] || fail "messages on standard error"
}

# With no window manager, the keyboard is the new window's at once: Alt+F
# opens the menu without a click or a focus from outside.
case_keys_at_once() {
  local id
  start_xserver 1024x768
  start_viewer
  id=$(find_window "The YOX-Viewer")
  wait_until has_keyboard "$id" ||
    fail "the window did not take the keyboard (it is $(xdotool getwindowfocus 2>&1), not $id)"
  key alt+f
  sleep 0.2
  key o
  focus "$(find_window "Open\\.\\.\\.")"
  key Escape
  wait_gone "Open\\.\\.\\."
  key alt+F4
  expect_exit 0
}

# A window grown past the memory there is for its pixels ends with one line
# and status 1 instead of showing nothing.
case_huge_window() {
  local id
  start_xserver 1024x768
  write_short_document
  mkdir -m 700 "$work/runtime" 2>/dev/null || true
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
    tied prlimit --as=1500000000 -- "$yoxview" "$work/short.yox" \
    >"$work/viewer.out" 2>"$work/viewer.err" &
  viewer_pid=$!
  id=$(find_window "The YOX-Viewer")
  wait_until page_has_text "$id" "$(page_region 512 728)" || fail "the first page was not drawn"
  xdotool windowsize "$id" 32767 32767 2>/dev/null || fail "cannot resize"
  expect_exit 1
  grep -q '^yoxview: image of .* too large: [0-9]* bytes$' "$work/viewer.err" ||
    fail "no message about the window's image"
}

# The X server ended under the viewer (killed, crashed, the session over),
# whatever the viewer shows at the time: one line that says so, status 1
# and no crash (a segmentation fault is 139, a sanitizer's abort 134).
display_killed_under() {
  local signal=$1 state=$2 id
  start_xserver 1024x768
  write_short_document
  case $state in
    error_box) start_viewer "$work/no-such-file.yox" ;;
    *) start_viewer "$work/short.yox" ;;
  esac
  id=$(find_window "The YOX-Viewer")
  case $state in
    window) wait_until page_has_text "$id" "$(page_region 512 728)" ||
      fail "$state: the first page was not drawn" ;;
    error_box) find_window "Error" >/dev/null ;;
    open_dialog) open_dialog "$id" >/dev/null ;;
  esac
  expect_display_lost "$xserver_pid" "$signal" "$DISPLAY"
  stop_servers
}

case_display_killed() {
  local signal state
  for signal in TERM KILL; do
    for state in window error_box open_dialog; do
      echo "SIG$signal to the X server under the $state" >&2
      display_killed_under "$signal" "$state"
    done
  done
}

shown_or_ended() { window_shown "The YOX-Viewer" || viewer_ended; }

# Under a resource limit the viewer either works or ends within seconds
# with one line that names the resource and status 1; it never hangs or
# dies by a signal. HOST is desktop (works: its window, the keyboard, the
# menu, the dialog, and the end by Alt+F4) or headless (works: the first
# page and the end with status 0, silently). The words after RESOURCE run
# the viewer (prlimit ... --); when `limited_uid` is set they switch to
# that user, who gets a runtime and a settings directory of its own. Sets
# `outcome` to works or ends; every wait is bounded, so a hang fails.
works_or_ends_clearly() {
  local host=$1 resource=$2 label id status dialog home=$work/limited
  shift 2
  label="$host, $*"
  rm -rf "$home"
  mkdir -p "$home"
  mkdir -m 700 "$home/runtime" "$home/config"
  if [ -n "${limited_uid:-}" ]; then
    chmod 711 "$work"
    chown -R "$limited_uid:$limited_uid" "$home"
  fi
  [ "$host" = headless ] || start_xserver 1024x768
  # Started with only the standard descriptors, whatever the caller holds,
  # so that the limits at the boundary mean the same everywhere.
  (
    for fd in /proc/self/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
    done
    if [ "$host" = headless ]; then export YOXVIEW_HOST=headless; fi
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$home/runtime" XDG_CONFIG_HOME="$home/config" \
      tied "$@" "$yoxview"
  ) </dev/null >"$work/viewer.out" 2>"$work/viewer.err" &
  viewer_pid=$!
  outcome=ends
  if [ "$host" = headless ]; then
    wait_until viewer_ended || fail "$label: the viewer did not end"
    status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=
    if [ "$status" -eq 0 ]; then
      [ ! -s "$work/viewer.err" ] || fail "$label: messages on standard error"
      outcome=works
    fi
  elif wait_until shown_or_ended && window_shown "The YOX-Viewer"; then
    id=$(window_named "The YOX-Viewer")
    wait_until has_keyboard "$id" || fail "$label: the window did not take the keyboard"
    key alt+f
    sleep 0.2
    key o
    dialog=$(find_window "Open\\.\\.\\.")
    focus "$dialog"
    key Escape
    wait_gone "Open\\.\\.\\."
    focus "$id"
    key alt+F4
    expect_exit 0
    outcome=works
  else
    viewer_ended || fail "$label: neither a window nor an end"
    status=0
    wait "$viewer_pid" || status=$?
    viewer_pid=
  fi
  if [ "$outcome" = ends ]; then
    [ "$status" -eq 1 ] || fail "$label: exit status $status, expected 1"
    [ "$(wc -l <"$work/viewer.err")" -eq 1 ] || fail "$label: not one line"
    grep -q "$resource" "$work/viewer.err" || fail "$label: no word of $resource"
  fi
  echo "$label: $outcome" >&2
  stop_servers
}

# Runs the table of cases HOST LIMIT OUTCOME (OUTCOME "any" where only a
# clear end or a working viewer counts) for one resource; the words that
# run the viewer are made from LIMIT by `limit_words`.
limit_table() {
  local resource=$1 host limit expected
  shift
  while read -r host limit expected; do
    [ -n "$host" ] || continue
    limit_words "$limit"
    works_or_ends_clearly "$host" "$resource" "${words[@]}"
    [ "$expected" = any ] || [ "$outcome" = "$expected" ] ||
      fail "$host, $limit: the viewer $outcome, expected: $expected"
  done <<<"$1"
}

case_descriptor_limits() {
  limit_words() { words=(prlimit "--nofile=$1" --); }
  # 64 free descriptors beyond the three standard ones are the least; a low
  # soft limit under a higher hard one is raised at start.
  limit_table "file descriptors" "
    desktop 8:8 any
    desktop 16:16 any
    desktop 17:17 any
    desktop 21:21 any
    desktop 66:66 ends
    desktop 67:67 works
    desktop 200:200 works
    desktop 16:200 works
    headless 66:66 ends
    headless 67:67 works"
}

case_address_space_limits() {
  limit_words() { words=(prlimit "--as=$(($1 * 1000000))" --); }
  # 1,000 MB is the least.
  limit_table "address space" "
    desktop 250 any
    desktop 500 any
    desktop 999 ends
    desktop 1000 works
    desktop 1500 works
    headless 999 ends
    headless 1000 works"
}

# The first N processors that the test may run on, as taskset takes them.
first_processors() {
  local n=$1 part cpu chosen=()
  local -a parts
  IFS=, read -ra parts <<<"$(awk '/^Cpus_allowed_list:/ {print $2}' /proc/self/status)"
  for part in "${parts[@]}"; do
    for ((cpu = ${part%-*}; cpu <= ${part#*-} && ${#chosen[@]} < n; cpu++)); do
      chosen+=("$cpu")
    done
  done
  [ "${#chosen[@]}" -eq "$n" ] || return 1
  (IFS=,; echo "${chosen[*]}")
}

# The limit of processes counts every process and thread of the real user,
# so its boundary holds only for a user who runs nothing else: as root, the
# viewer runs as a user id of its own that has no process. An ordinary
# user's count is not known, and only the limits below any count are tried.
case_thread_limits() {
  local all table
  all=$(nproc)
  if [ "$(id -u)" -eq 0 ]; then
    for _ in $(seq 1 50); do
      limited_uid=$((RANDOM % 20000 + 40000))
      pgrep -U "$limited_uid" >/dev/null || break
    done
    ! pgrep -U "$limited_uid" >/dev/null || fail "no user id without processes"
  fi
  # PROCESSORS:LIMIT. The viewer needs itself, four threads (the display's
  # event readers, the session bus, the file chooser) and one for drawing
  # per processor it may run on.
  limit_words() {
    local processors=${1%:*} limit=${1#*:}
    words=()
    [ -z "${limited_uid:-}" ] ||
      words=(setpriv "--reuid=$limited_uid" "--regid=$limited_uid" --clear-groups)
    words+=(taskset -c "$(first_processors "$processors")" prlimit "--nproc=$limit" --)
  }
  table="
    desktop 1:1 ends
    desktop 1:2 ends
    headless 1:1 ends"
  if [ -n "${limited_uid:-}" ]; then
    table+="
    desktop 1:5 ends
    desktop 1:6 works
    headless 1:5 ends
    headless 1:6 works"
    if [ "$all" -ge 2 ]; then
      table+="
    desktop 2:6 ends
    desktop 2:7 works
    desktop $all:$((all + 4)) ends
    desktop $all:$((all + 5)) works"
    fi
  else
    echo "not root: the limits at the boundary are left out" >&2
  fi
  limit_table "threads" "$table"
}

case "$case_name" in
  startup_1024) case_startup 1024x768 "512,20,512x728" alt-f4 ;;
  startup_640) case_startup 640x480 "320,20,320x440" close-request ;;
  navigation) case_navigation ;;
  missing_file) case_missing_file ;;
  open_dialog) case_open_dialog ;;
  resize) case_resize ;;
  no_display) case_no_display ;;
  unusable_displays) case_unusable_displays ;;
  unknown_host) case_unknown_host ;;
  toolkit_words) case_toolkit_words ;;
  window_destroyed) case_window_destroyed ;;
  keys_at_once) case_keys_at_once ;;
  huge_window) case_huge_window ;;
  display_killed) case_display_killed ;;
  descriptor_limits) case_descriptor_limits ;;
  address_space_limits) case_address_space_limits ;;
  thread_limits) case_thread_limits ;;
  *) fail "unknown case" ;;
esac
echo "ok ($case_name)"
