#!/usr/bin/env bash
# Reads the real yoxview from outside as a screen reader does: through
# AT-SPI ("accessibility": the objects, the page's text, attributes, caret
# and events), or by listening to Orca itself while the design's keys move
# through the document ("orca"). A private session bus, its accessibility
# bus, an X server of the test's own, Orca where the case wants it, and the
# viewer, all stopped by their process ids at the end.
#
#   accessibility_test.sh accessibility|orca YOXVIEW YOXRENDER DOCUMENT
set -euo pipefail

case_name=${1:?case}
yoxview=${2:?yoxview}
yoxrender=${3:?yoxrender}
document=${4:?document}
here=$(cd "$(dirname "$0")" && pwd)
case "$case_name" in
  accessibility) reader=page_reader.py ;;
  orca) reader=orca_listener.py ;;
  *)
    echo "usage: accessibility_test.sh accessibility|orca YOXVIEW YOXRENDER DOCUMENT" >&2
    exit 2
    ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/yoxview-a11y.XXXXXX")
viewer_pid=
orca_pid=
source "$here/../testing/servers.sh"

end_cleanly

runtime_dir
start_xserver 1024x768
start_session_bus
start_accessibility_bus
heard=()
if [ "$case_name" = orca ]; then
  start_orca
  heard=("$orca_log")
fi

QT_QPA_PLATFORM=xcb tied "$yoxview" "$document" >"$work/viewer.out" 2>"$work/viewer.err" &
viewer_pid=$!

# Debian's python3, which has pyatspi; not whatever python3 is first on PATH.
/usr/bin/python3 "$here/$reader" "$yoxrender" "$document" "${heard[@]}" "$work/transcript" ||
  fail "the reader's checks failed"
kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended"
[ -z "$orca_pid" ] || kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended"
# Qt hands every key to the screen reader first and waits a while for its
# answer; on a loaded machine Orca can be slower than that, and Qt says so
# before it lets the key through. Anything else is a fault.
if grep -v "^QSpiApplication::keyEventError" "$work/viewer.err" | grep -q .; then
  fail "the viewer wrote to standard error"
fi
cat "$work/transcript"
echo "ok ($case_name)"
