#!/usr/bin/env bash
# Signals and the running saver: the hang-up of the terminal that started it, a broken pipe
# and the signals programs send each other leave a protected saver running with both grabs
# held; the right password still ends it with 0. SIGTERM and SIGINT end it at once, SIGINT
# even though a background job of this script starts with SIGINT ignored.
set -u
. "$(dirname "$0")/common.sh"

e2e_start_xvfb 640x480
e2e_fresh_windir
e2e_password_profile Secret

# Its own session and process group, as a terminal's job gets: the signals go to the group.
e2e_start_saver setsid
saver=$E2E_PID
e2e_wait_grabbed
for sig in HUP PIPE USR1 USR2 ALRM; do
    kill -s "$sig" -- "-$saver" || e2e_fail "could not send SIG$sig to the saver's process group"
    e2e_expect_running "$saver" 0.3 "SIG$sig ended the saver"
    [ "$(e2e_pixel 1 1)" = "$E2E_BG_RGB" ] || e2e_fail "after SIG$sig the saver no longer covers the screen"
    e2e_wait_grabbed
done
xdotool key space
e2e_wait_captions 500 || e2e_fail "a key did not bring up the prompt after the signals"
xdotool type --delay 30 "Secret"
xdotool key Return
e2e_expect_exit "$saver" 0 "the right password did not end the saver after the signals"

for sig in TERM INT; do
    e2e_start_saver setsid
    saver=$E2E_PID
    kill -s "$sig" -- "-$saver"
    e2e_exit_ms "$saver" 3
    echo "SIG$sig: ended after $E2E_EXIT_MS ms with exit code $E2E_EXIT_RC"
    [ "$E2E_EXIT_RC" != 124 ] || e2e_fail "SIG$sig did not end the saver within 3 s"
    [ "$E2E_EXIT_MS" -le 1000 ] || e2e_fail "SIG$sig took $E2E_EXIT_MS ms to end the saver"
done
echo "PASS"
