#!/usr/bin/env bash
# Listens to Orca while a blind user reads the real yoxview with the
# design's keys: a private session bus, its accessibility bus, an X server
# of the test's own, Orca speaking into its debug log only, and the viewer,
# all stopped by their process ids at the end.
#
#   orca_test.sh YOXVIEW YOXRENDER DOCUMENT
set -euo pipefail

case_name=orca
yoxview=${1:?yoxview}
yoxrender=${2:?yoxrender}
document=${3:?document}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/yoxview-orca.XXXXXX")
viewer_pid=
orca_pid=
source "$here/../testing/servers.sh"

end_cleanly

runtime_dir
start_xserver 1024x768
start_session_bus
start_accessibility_bus
start_orca

QT_QPA_PLATFORM=xcb tied "$yoxview" "$document" >"$work/viewer.out" 2>"$work/viewer.err" &
viewer_pid=$!

# Debian's python3, which has pyatspi; not whatever python3 is first on PATH.
/usr/bin/python3 "$here/orca_listener.py" "$yoxrender" "$document" "$orca_log" \
  "$work/transcript" || fail "what Orca said is not what the page shows"
kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended"
kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended"
# Qt hands every key to the screen reader first and waits a while for its
# answer; on a loaded machine Orca can be slower than that, and Qt says so
# before it lets the key through. Anything else is a fault.
if grep -v "^QSpiApplication::keyEventError" "$work/viewer.err" | grep -q .; then
  fail "the viewer wrote to standard error"
fi
cat "$work/transcript"
echo "ok ($case_name)"
