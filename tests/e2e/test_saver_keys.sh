#!/usr/bin/env bash
# Which keys wake the saver: keys already held when it starts do not, until they are let go;
# every key pressed later does, whatever its symbol (an unmapped key, a media key, the
# letters of a German layout), and so do the wheel and the extra mouse buttons.
set -u
. "$(dirname "$0")/common.sh"

e2e_start_xvfb 640x480
e2e_fresh_windir
e2e_profile

# A modifier held from the shortcut that started the saver.
for held in ctrl alt shift super ctrl+alt; do
    xdotool keydown "$held"
    e2e_start_saver
    saver=$E2E_PID
    e2e_wait_grabbed
    e2e_expect_running "$saver" 0.5 "$held held at the start ended the saver"
    xdotool keyup "$held"
    e2e_expect_running "$saver" 0.3 "letting go of $held ended the saver"
    xdotool key "${held%%+*}"
    e2e_expect_exit "$saver" 0 "pressing $held again did not end the saver"
done

# Keys without a code of the old system, and the keys of another layout.
wake() {  # wake LAYOUT INPUT...: the saver must end on the input
    setxkbmap "$1" || e2e_fail "setxkbmap $1 failed"
    shift
    e2e_start_saver
    saver=$E2E_PID
    e2e_wait_grabbed
    "$@"
    e2e_expect_exit "$saver" 0 "$* (layout $(setxkbmap -query | awk '/layout/ { print $2 }')) did not end the saver"
}
wake us xdotool key 93            # a key code with no symbol at all
wake us xdotool key XF86Battery   # a media key
for k in odiaeresis adiaeresis udiaeresis ssharp; do wake de xdotool key "$k"; done
setxkbmap us

# The wheel both ways and the buttons past the third.
for b in 4 5 6 7 8 9; do wake us xdotool click "$b"; done
echo "PASS"
