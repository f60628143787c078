#!/usr/bin/env bash
# Reads the real yoxview from outside through AT-SPI, as a screen reader
# does: a private session bus, its accessibility bus, an X server of the
# test's own and the viewer, all stopped by their process ids at the end.
#
#   accessibility_test.sh YOXVIEW YOXRENDER DOCUMENT
set -euo pipefail

case_name=accessibility
yoxview=${1:?yoxview}
yoxrender=${2:?yoxrender}
document=${3:?document}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/yoxview-a11y.XXXXXX")
viewer_pid=
source "$here/../testing/servers.sh"

end_cleanly

runtime_dir
start_xserver 1024x768
start_session_bus
start_accessibility_bus

QT_QPA_PLATFORM=xcb tied "$yoxview" "$document" >"$work/viewer.out" 2>"$work/viewer.err" &
viewer_pid=$!

# Debian's python3, which has pyatspi; not whatever python3 is first on PATH.
/usr/bin/python3 "$here/page_reader.py" "$yoxrender" "$document" "$work/transcript" ||
  fail "the reader's checks failed"
kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended"
if [ -s "$work/viewer.err" ]; then
  fail "the viewer wrote to standard error"
fi
cat "$work/transcript"
echo "ok ($case_name)"
