# Shared by the desktop tests: starting the servers a case needs (an X
# server, a session bus, the accessibility bus, a Wayland compositor) and
# stopping each by its process id when the case ends, failed or not.
# Sourced; the caller sets `work` (a private directory) and `case_name`.

timeout_s=${timeout_s:-15}
server_pids=()

stop() {
  local pid=$1 tries=0
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 0
  kill "$pid" 2>/dev/null
  while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# The servers stop in the reverse order of their start.
stop_servers() {
  local i
  for ((i = ${#server_pids[@]} - 1; i >= 0; i--)); do stop "${server_pids[i]}" || true; done
  server_pids=()
}

# Runs in place of the background job's shell a command that dies with this
# script, even when the script is killed outright and cannot clean up.
tied() {
  if command -v setpriv >/dev/null; then
    exec setpriv --pdeathsig KILL "$@"
  fi
  exec "$@"
}

fail() {
  echo "FAIL ($case_name): $*" >&2
  local log
  for log in "$work"/*.err "$work"/*.log; do
    [ -s "$log" ] || continue
    echo "--- $(basename "$log"):" >&2
    tail -n 40 "$log" >&2
  done
  exit 1
}

# Runs the command until it succeeds, for at most the timeout.
wait_until() {
  local deadline=$((SECONDS + timeout_s))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

runtime_dir() {
  mkdir -p -m 700 "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime"
  export XDG_RUNTIME_DIR
}

start_xserver() {
  local size=$1
  : >"$work/display"
  tied Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xserver_pid=$!
  server_pids+=("$xserver_pid")
  wait_until test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

# A session bus of the test's own; the daemon forks, and says its pid.
start_session_bus() {
  dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1 \
    >"$work/bus" 2>"$work/bus.err" || fail "no session bus"
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus")
  server_pids+=("$(sed -n 2p "$work/bus")")
  export DBUS_SESSION_BUS_ADDRESS
}

# The process ids of the processes that `pid` started, and theirs.
descendants_of() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    descendants_of "$child"
  done
}

# The accessibility bus beside the session bus, switched on before any
# program starts (Qt asks whether it is on only at its start).
start_accessibility_bus() {
  tied /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >"$work/a11y.log" 2>&1 &
  a11y_launcher_pid=$!
  server_pids+=("$a11y_launcher_pid")
  a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null 2>&1
  }
  wait_until a11y_bus_up || fail "the accessibility bus did not start"
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null || fail "cannot switch accessibility on"
}

# Tells the programs that start from now on that a screen reader listens.
enable_screen_reader() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
    string:ScreenReaderEnabled variant:boolean:true >/dev/null ||
    fail "cannot switch the screen reader on"
}

# Orca 43 on the accessibility bus, its settings in a home of its own, and
# speech going nowhere but its debug log (`orca_log`), where it writes
# "SPEECH OUTPUT: '...'" for every utterance: the speech-dispatcher that it
# would start is a command that does not exist, at an address that nobody
# serves. Orca is started as /usr/bin/orca starts it, but without that
# script's check for another Orca of the same user, which ends any other
# Orca on the machine (--replace) or refuses to start beside one, and with
# its log written line by line, so that a test reads each utterance as soon
# as Orca says it.
start_orca() {
  orca_log=$work/orca.debug
  mkdir -p "$work/orca-home"
  enable_screen_reader
  HOME=$work/orca-home XDG_CONFIG_HOME=$work/orca-home/config \
    XDG_DATA_HOME=$work/orca-home/data XDG_CACHE_HOME=$work/orca-home/cache \
    SPEECHD_CMD=$work/no-speech-dispatcher SPEECHD_ADDRESS=unix_socket:$work/no-speechd.sock \
    tied /usr/bin/python3 -c '
import sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)
from orca import orca
manager = orca.getSettingsManager()
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
' "$orca_log" >"$work/orca.log" 2>&1 &
  orca_pid=$!
  wait_until grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$orca_log" 2>/dev/null ||
    fail "Orca did not start"
}

# The launcher's own bus daemon and the registry it started stop after it.
stop_accessibility_bus() {
  [ -n "${a11y_launcher_pid:-}" ] || return 0
  local pids pid
  pids=$(descendants_of "$a11y_launcher_pid")
  stop "$a11y_launcher_pid"
  for pid in $pids; do stop "$pid" || true; done
}

# A Wayland compositor with no outputs but a virtual screen, drawing in
# software; --debug lets the test take screenshots and read the scene.
start_weston() {
  # A name of its own each time: a killed weston leaves its socket behind.
  weston_starts=$((${weston_starts:-0} + 1))
  local size=$1 socket="yoxview-test-$$-$weston_starts"
  tied weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
    --width="${size%x*}" --height="${size#*x}" --socket="$socket" \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  server_pids+=("$weston_pid")
  wait_until test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston did not start"
  WAYLAND_DISPLAY=$socket
  export WAYLAND_DISPLAY
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

# Ends a server under its clients, as a crash or the end of a session
# would: the signal (TERM, KILL, ...) goes to the server's process id, the
# test waits for it to end, and it is no longer one of those to stop.
kill_server() {
  local pid=$1 signal=$2 i
  kill "-$signal" "$pid" 2>/dev/null || fail "cannot send SIG$signal to server $pid"
  wait_until process_ended "$pid" || fail "server $pid did not end on SIG$signal"
  wait "$pid" 2>/dev/null || true
  for i in "${!server_pids[@]}"; do
    [ "${server_pids[i]}" != "$pid" ] || unset 'server_pids[i]'
  done
  server_pids=("${server_pids[@]}")
}

# Kills the display server under the viewer (`viewer_pid`) and expects the
# end of a lost display: status 1 (the caller's expect_exit) and, on the
# viewer's standard error, only the line that names the display.
expect_display_lost() {
  local pid=$1 signal=$2 display=$3 line
  kill_server "$pid" "$signal"
  expect_exit 1
  line="yoxview: the connection to the display \"$display\" was lost"
  [ "$(cat "$work/viewer.err")" = "$line" ] ||
    fail "standard error is not the one line \"$line\""
}

# When the case ends, however it ends (a driver's timeout included), the
# viewer (`viewer_pid`, if one runs), Orca (`orca_pid`) and every server
# stop and the case's directory goes.
end_cleanly() {
  trap 'stop "${viewer_pid:-}" || true; stop "${orca_pid:-}" || true; stop_accessibility_bus || true; stop_servers; rm -rf "$work"' EXIT
  trap 'exit 143' TERM INT HUP
}
