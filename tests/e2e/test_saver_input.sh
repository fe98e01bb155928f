#!/usr/bin/env bash
# What ends the saver: pointer travel of more than 3 pixels from where it was first seen
# (3 does not), a click (which leaves the pointer one right and one up), and Alt+F4.
set -u
. "$(dirname "$0")/common.sh"

e2e_start_xvfb 640x480
e2e_fresh_windir
e2e_profile

# Travel: 3 pixels in steps stays, the fourth pixel ends it.
xdotool mousemove 200 200
e2e_start_saver
saver=$E2E_PID
xdotool mousemove 201 200; sleep 0.1
xdotool mousemove 202 201; sleep 0.1
xdotool mousemove 202 200; sleep 0.1
xdotool mousemove 203 200
e2e_expect_running "$saver" 0.5 "pointer travel of 3 pixels ended the saver"
xdotool mousemove 204 200
e2e_expect_exit "$saver" 0 "pointer travel of 4 pixels did not end the saver"

# A click ends it and nudges the pointer one pixel right and one up.
xdotool mousemove 300 300
e2e_start_saver
saver=$E2E_PID
sleep 0.3
xdotool click 1
e2e_expect_exit "$saver" 0 "a click did not end the saver"
eval "$(xdotool getmouselocation --shell)"
[ "$X" = 301 ] && [ "$Y" = 299 ] || e2e_fail "after the click the pointer is at $X,$Y, wanted 301,299"

# Alt+F4 is a key press like any other: it ends the saver with 0.
e2e_start_saver
saver=$E2E_PID
xdotool key alt+F4
e2e_expect_exit "$saver" 0 "Alt+F4 did not end the saver"
echo "PASS"
