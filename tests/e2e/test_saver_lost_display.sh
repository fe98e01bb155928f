#!/usr/bin/env bash
# Losing the X display ends the program within a second, with a nonzero exit code and one
# line on standard error, in both modes: the X server going away, the client killed from
# outside (xdotool windowkill), the saver window destroyed (xdotool windowclose).
set -u
. "$(dirname "$0")/common.sh"

e2e_fresh_windir
e2e_profile
err=$E2E_WORK/stderr

# ends HOW PID: the program must end within 1 s of HOW with a nonzero code and one line.
ends() {
    local lines
    e2e_exit_ms "$2" 3
    local took=$E2E_EXIT_MS rc=$E2E_EXIT_RC
    echo "$1: ended after $took ms with exit code $rc"
    [ "$rc" != 124 ] || e2e_fail "$1: still running after 3 s"
    [ "$took" -le 1000 ] || e2e_fail "$1: took $took ms"
    [ "$rc" != 0 ] || e2e_fail "$1: exit code 0"
    lines=$(wc -l <"$err")
    [ "$lines" = 1 ] || e2e_fail "$1: $lines lines on standard error: $(cat "$err")"
}

# A fresh X server for each case: the last one was killed, or is what the case kills.
fresh_display() {
    e2e_kill_xvfb
    e2e_start_xvfb 640x480
}

fresh_display
e2e_start_saver 2>"$err"
saver=$E2E_PID
sleep 0.3
e2e_kill_xvfb
ends "the saver, X server killed" "$saver"

fresh_display
e2e_start "$MARIVELLE_BIN" /c 2>"$err"
dialog=$E2E_PID
e2e_dialog_window >/dev/null || e2e_fail "no configuration dialog appeared"
sleep 0.3
e2e_kill_xvfb
ends "the configuration dialog, X server killed" "$dialog"

for how in windowkill windowclose; do
    fresh_display
    e2e_start_saver 2>"$err"
    saver=$E2E_PID
    sleep 0.3
    id=$("${XPROBE:?XPROBE must name the tests X client}" top | cut -d' ' -f1)
    xdotool "$how" "$id"
    ends "the saver, xdotool $how" "$saver"
done
echo "PASS"
