#!/usr/bin/env bash
# Neither mode keeps the desktop from going idle: the X server's idle time goes on counting
# and its own screen saver comes on while the saver or its dialog runs untouched. Neither
# leaves a process behind: with no session bus to be found, no dbus-launch or dbus-daemon
# is started for it.
set -u
. "$(dirname "$0")/common.sh"
: "${XPROBE:?XPROBE must name the tests X client}"

e2e_start_xvfb 640x480
e2e_fresh_windir
e2e_profile
unset DBUS_SESSION_BUS_ADDRESS

# Processes started with this test's display in their environment.
strays() {
    local pid
    for pid in $(pgrep -x dbus-launch) $(pgrep -x dbus-daemon); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && echo "$pid"
    done
}

xset s 2 0
for mode in /s /c; do
    e2e_start "$MARIVELLE_BIN" "$mode"
    pid=$E2E_PID
    # The X screen saver comes on after 2 s without input; the saver itself is no input.
    i=0 idle=
    while [ $i -lt 100 ]; do
        idle=$("$XPROBE" idle)
        [ "${idle#* }" = On ] && break
        sleep 0.05
        i=$((i + 1))
    done
    _e2e_running "$pid" || e2e_fail "$mode ended on its own"
    [ "${idle#* }" = On ] || e2e_fail "$mode: the X screen saver never came on (idle ms and state: $idle)"
    [ "${idle%% *}" -ge 2000 ] || e2e_fail "$mode: the X idle time is only ${idle%% *} ms"
    echo "$mode: X idle time $idle"
    kill -TERM "$pid"
    e2e_wait_exit "$pid" 3
    xdotool mousemove 1 1 mousemove 5 5  # wakes the X server for the next mode
done
left=$(strays)
[ -z "$left" ] || e2e_fail "left behind: $(ps -o pid=,args= -p "$left" | tr '\n' ';')"
echo "PASS"
