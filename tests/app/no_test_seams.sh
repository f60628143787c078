#!/usr/bin/env bash
# Neither program holds code that only tests call: the seams of the testing
# target, and the headless host's scripted input, which the tests drive.
#   no_test_seams.sh PROGRAM...
set -euo pipefail
seams='testing::|HeadlessHost::(pressKey|chooseMenuItem|resize|requestClose|scroll|dragThumb|acknowledgeMessageBox|answerFileChooser|messageBoxTexts|fileChooserRequests|window)\('
status=0
for program in "$@"; do
  if found=$(nm -C "$program" | grep -E "$seams"); then
    echo "$program holds what only tests call:" >&2
    echo "$found" >&2
    status=1
  fi
done
exit "$status"
