#!/usr/bin/env bash
# The password-protected saver: input brings up the prompt over the running animation; a
# wrong password shows the notice, and its OK leaves the saver running; Esc and Alt+F4 keep
# the saver; the stored password typed in another letter case ends it, and so does one typed
# on a German layout, alone or as the second of two.
set -u
. "$(dirname "$0")/common.sh"
: "${MARIVELLE_TOOL:?MARIVELLE_TOOL must name the tool binary}"
: "${XPROBE:?XPROBE must name the tests X client}"

e2e_start_xvfb 800x600
e2e_fresh_windir
e2e_password_profile Secret "Trelvos=6"
work=$E2E_WORK

e2e_start_saver
saver=$E2E_PID
# Alt+F4 is a key press to the saver: it asks for the password instead of closing it.
xdotool key alt+F4
e2e_wait_captions 500 || e2e_fail "Alt+F4 did not bring up the prompt"
# The animation goes on behind the prompt.
e2e_screenshot "$work/p1.png"
sleep 0.3
e2e_screenshot "$work/p2.png"
[ "$(compare -metric AE "$work/p1.png" "$work/p2.png" null: 2>&1)" != 0 ] || e2e_fail "the animation stopped behind the prompt"

# Alt+F4 and Ctrl+Esc in the prompt do nothing.
xdotool key alt+F4
sleep 0.3
xdotool key ctrl+Escape
sleep 0.3
_e2e_running "$saver" || e2e_fail "Alt+F4 in the prompt ended the saver"
[ "$(e2e_captions)" -ge 500 ] || e2e_fail "Alt+F4 or Ctrl+Esc closed the prompt"

# A wrong password: the notice comes up over the prompt (two captions, one of them active).
xdotool type --delay 30 "wrong"
xdotool key Return
sleep 0.3
_e2e_running "$saver" || e2e_fail "a wrong password ended the saver"
e2e_wait_captions 500 || e2e_fail "no notice after a wrong password"
xdotool key Return
e2e_wait_no_captions || e2e_fail "the notice's OK did not end both dialogs"
e2e_expect_running "$saver" 0.3 "the saver ended after the notice"

# Esc in a fresh prompt keeps the saver.
xdotool key space
e2e_wait_captions 500 || e2e_fail "the next input did not bring up a fresh prompt"
xdotool key Escape
e2e_wait_no_captions || e2e_fail "Esc did not close the prompt"
e2e_expect_running "$saver" 0.3 "Esc ended the saver"

# A fresh, empty prompt takes the stored password in another case of letters.
xdotool mousemove 10 10
sleep 0.1
xdotool mousemove 200 200
e2e_wait_captions 500 || e2e_fail "pointer travel did not bring up the prompt"
xdotool type --delay 30 "sEcReT"
xdotool key Return
e2e_expect_exit "$saver" 0 "the right password did not end the saver"

# A German layout: its letters, an AltGr character and its Z where a US keyboard has Y.
e2e_password_profile "Grüße@z"
setxkbmap de || e2e_fail "setxkbmap de failed"
e2e_start_saver
saver=$E2E_PID
e2e_wait_grabbed
xdotool key shift
e2e_wait_captions 500 || e2e_fail "no prompt on a German layout"
xdotool type --delay 30 "Grüße@z"
xdotool key Return
e2e_expect_exit "$saver" 0 "the password typed on a German layout did not end the saver"

# The second layout of two, chosen while the saver runs: its letters, and the keys it leaves
# to the first (Shift, Backspace, Return) work as they do there. Z and Y trade places.
setxkbmap -layout us,de || e2e_fail "setxkbmap -layout us,de failed"
e2e_password_profile "zy"
e2e_start_saver
saver=$E2E_PID
e2e_wait_grabbed
"$XPROBE" keys 1 50 || e2e_fail "xprobe could not choose the second layout"
e2e_wait_captions 500 || e2e_fail "Shift in the second layout did not bring up the prompt"
"$XPROBE" keys 1 29 29 22 52 36  # z z Backspace y Return, in German
e2e_expect_exit "$saver" 0 "the password typed in the second layout did not end the saver"
"$XPROBE" keys 0
setxkbmap us
echo "PASS"
