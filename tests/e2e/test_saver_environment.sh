#!/usr/bin/env bash
# The saver and its surroundings: no display means a one-line message and exit 0; too few
# file descriptors to use one means the real cause and exit 1; SIGTERM ends it at once.
set -u
. "$(dirname "$0")/common.sh"

e2e_fresh_windir
e2e_profile
err=$(mktemp) && E2E_DIRS+=("$err")
# No display named, and one whose server has gone (the number the server itself chose, so no
# other server is guessed into).
e2e_start_xvfb 640x480
gone=$DISPLAY
e2e_kill_xvfb
for how in "-u DISPLAY" "DISPLAY=$gone"; do
    rc=0
    env -u WAYLAND_DISPLAY $how timeout 10 "$MARIVELLE_BIN" /s 2>"$err" || rc=$?
    [ "$rc" = 0 ] || e2e_fail "without a display ($how) the saver exited with $rc"
    [ "$(wc -l <"$err")" = 1 ] || e2e_fail "without a display ($how) the saver printed: $(cat "$err")"
    grep -q "no display available" "$err" || e2e_fail "the message does not say that no display is available: $(cat "$err")"
done

e2e_start_xvfb 640x480
# Too few file descriptors to reach the display is the program's own failure, not an absent
# display: the real cause, and exit 1. Four leave none for the X connection; five leave one
# for it, but not the two that SDL holds.
for fds in 4 5; do
    rc=0
    # Only the standard three open, as a login shell would pass them on.
    (for fd in /proc/$BASHPID/fd/*; do
        fd=${fd##*/}
        [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    ulimit -n "$fds" && exec "$MARIVELLE_BIN" /s) 2>"$err" || rc=$?
    [ "$rc" = 1 ] || e2e_fail "with $fds file descriptors the saver exited with $rc: $(cat "$err")"
    [ "$(wc -l <"$err")" = 1 ] || e2e_fail "with $fds file descriptors the saver printed: $(cat "$err")"
    grep -q "Too many open files" "$err" || e2e_fail "with $fds file descriptors the saver said: $(cat "$err")"
    grep -q "no display available" "$err" && e2e_fail "with $fds file descriptors the saver said no display"
done

e2e_start_saver
saver=$E2E_PID
kill -TERM "$saver"
rc=0
e2e_wait_exit "$saver" 2 || rc=$?
[ "$rc" != 124 ] || e2e_fail "SIGTERM did not end the saver within 2 s"
echo "PASS"
