#!/usr/bin/env bash
# The protected saver holds the desk under a window manager (openbox): after Alt+Tab, after
# a new window maps and takes the focus, and after another window is activated or focused,
# the saver stays mapped and on top, nobody else can grab the keyboard or the pointer, the
# window over it gets no key, and the prompt takes the password. Grabs held by another
# program are taken as soon as they are free.
set -u
. "$(dirname "$0")/common.sh"
: "${XPROBE:?XPROBE must name the tests X client}"

e2e_start_xvfb 800x600
e2e_fresh_windir
e2e_password_profile Secret

# Without a window manager first: a window mapped after the saver shows under it.
e2e_start_saver
bare=$E2E_PID
saver_window=$("$XPROBE" top)
e2e_start "$XPROBE" window 50 50 200 100 >"$E2E_WORK/bare"
e2e_wait_line "$E2E_WORK/bare" ready || e2e_fail "the test's window did not map"
sleep 0.3
[ "$("$XPROBE" top)" = "$saver_window" ] || e2e_fail "on a bare X server a new window shows over the saver"
kill -TERM "$E2E_PID" "$bare"
e2e_wait_exit "$bare" 3

e2e_start openbox --sm-disable --config-file /dev/null
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do
    [ $i -lt 100 ] || e2e_fail "openbox did not start"
    sleep 0.05
    i=$((i + 1))
done

e2e_start_saver
saver=$E2E_PID
saver_window=$("$XPROBE" top)
[ "${saver_window#* }" = "800x600+0+0" ] || e2e_fail "the topmost window is $saver_window, not the whole screen"
saver_window=${saver_window%% *}

# holds WHAT: the saver is running, mapped and topmost, and the keyboard and pointer are its.
holds() {
    _e2e_running "$saver" || e2e_fail "the saver ended $1"
    local top grab i=0
    # At once and several times: the grabs must never lapse, not even for a moment.
    for _ in 1 2 3 4 5 6 7 8; do
        grab=$("$XPROBE" grab | tr '\n' ' ')
        [ "$grab" = "keyboard AlreadyGrabbed pointer AlreadyGrabbed " ] || e2e_fail "$1, another client got: $grab"
    done
    # The window manager may have raised the other window; the saver must be back on top.
    until top=$("$XPROBE" top) && [ "${top%% *}" = "$saver_window" ]; do
        [ $i -lt 40 ] || e2e_fail "$1, the topmost window is $top, not the saver's $saver_window"
        sleep 0.05
        i=$((i + 1))
    done
    _e2e_running "$saver" || e2e_fail "the saver ended $1"
}
holds "at the start"

# Alt+Tab is a key like any other: it brings up the prompt, and the desk stays the saver's.
xdotool key alt+Tab
e2e_wait_captions 500 || e2e_fail "Alt+Tab did not bring up the prompt"
holds "after Alt+Tab"

# A window that maps and takes the focus.
events=$E2E_WORK/events
e2e_start "$XPROBE" window 100 100 300 200 focus >"$events"
e2e_wait_line "$events" ready || e2e_fail "the test's window did not map"
other=$(awk '/ready/ { print $2 }' "$events")
holds "after a new window took the focus"
xdotool windowactivate "$other" 2>/dev/null
holds "after xdotool windowactivate"
xdotool windowfocus "$other" 2>/dev/null
holds "after xdotool windowfocus"

# The prompt, still up, takes the password; the window over the saver got no key of it.
xdotool type --delay 30 Secret
xdotool key Return
e2e_expect_exit "$saver" 0 "the password typed after all that did not end the saver"
keys=$(grep -c '^key' "$events")
[ "$keys" = 0 ] || e2e_fail "the window mapped over the saver received $keys key events"

# Another program holds both grabs when the saver starts: it covers the screen anyway, says
# why once, and takes the grabs as soon as they are free.
held=$E2E_WORK/held
e2e_start "$XPROBE" hold >"$held"
holder=$E2E_PID
e2e_wait_line "$held" held || e2e_fail "the test's client could not grab the keyboard and pointer"
e2e_profile
err=$E2E_WORK/stderr
e2e_start_saver 2>"$err"
saver=$E2E_PID
sleep 0.5
lines=$(wc -l <"$err")
[ "$lines" = 1 ] && grep -q "cannot grab the keyboard" "$err" ||
    e2e_fail "with the grabs held elsewhere the saver said: $(cat "$err")"
kill -TERM "$holder"
i=0
until [ "$("$XPROBE" grab | tr '\n' ' ')" = "keyboard AlreadyGrabbed pointer AlreadyGrabbed " ]; do
    [ $i -lt 40 ] || e2e_fail "the saver did not take the grabs once they were free"
    sleep 0.05
    i=$((i + 1))
done
[ "$(wc -l <"$err")" = 1 ] || e2e_fail "the saver spoke again: $(cat "$err")"
echo "PASS"
