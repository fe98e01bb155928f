#!/usr/bin/env bash
# One saver per user and display, whatever its profile directory: a second one exits 0 at
# once without a window; the settings dialog still opens beside the saver.
set -u
. "$(dirname "$0")/common.sh"
: "${XPROBE:?XPROBE must name the tests X client}"

e2e_start_xvfb 640x480
e2e_fresh_windir
e2e_profile
first_windir=$MARIVELLE_WINDIR
e2e_start_saver
saver=$E2E_PID
saver_window=$("$XPROBE" top)

e2e_fresh_windir
e2e_profile
rc=0
timeout 5 "$MARIVELLE_BIN" /s || rc=$?
[ "$rc" = 0 ] || e2e_fail "a second saver with another profile directory exited with $rc"
[ "$("$XPROBE" top)" = "$saver_window" ] || e2e_fail "the second saver changed the screen"

MARIVELLE_WINDIR=$first_windir
e2e_start "$MARIVELLE_BIN" /c
dialog=$E2E_PID
e2e_dialog_window >/dev/null || e2e_fail "the settings dialog did not open beside the saver"
_e2e_running "$saver" || e2e_fail "the saver ended when the settings dialog opened"
kill -TERM "$dialog"
echo "PASS"
