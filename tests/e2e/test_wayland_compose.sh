#!/usr/bin/env bash
# A password with accented letters under the Wayland lock (Debian 13's sway), typed with dead
# keys: the keyboard (wtype's own keymap) sends the dead circumflex or acute and then the
# letter, and only the saver can put the two together. Typed without them, the password is
# wrong.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"

sway_start
# Only the system's tables: no Compose file of the machine's user.
unset XCOMPOSEFILE
export HOME=$E2E_WORK XDG_CONFIG_HOME=$E2E_WORK
e2e_fresh_windir
e2e_password_profile "pâté" "Trelvos=6"
work=$E2E_WORK
e2e_start "$MARIVELLE_BIN" /s 2>"$work/err"
saver=$E2E_PID
sway_wait_locked

captions() { sway_shot HEADLESS-1 "$work/c.png" && e2e_color_count "$work/c.png" "$E2E_CAPTION"; }
wait_captions() {  # wait_captions MIN: up to 5 s until at least MIN caption pixels show
    local i=0
    until [ "$(captions)" -ge "$1" ]; do
        [ $i -lt 25 ] || return 1
        sleep 0.2
        i=$((i + 1))
    done
}
wait_no_captions() {
    local i=0
    until [ "$(captions)" = 0 ]; do
        [ $i -lt 25 ] || return 1
        sleep 0.2
        i=$((i + 1))
    done
}

sway_type -k Shift_L
wait_captions 500 || e2e_fail "no prompt"
sway_type pate -k Return
wait_captions 500 || e2e_fail "no notice after the letters without their accents"
sleep 0.5
_e2e_running "$saver" || e2e_fail "the letters without their accents ended the saver"
sway_type -k Return
wait_no_captions || e2e_fail "the notice's OK did not end the prompt"

sway_type -k Shift_L
wait_captions 500 || e2e_fail "no second prompt"
sway_type p -k dead_circumflex at -k dead_acute e -k Return
e2e_expect_exit "$saver" 0 "the password typed with dead keys did not end the saver"
[ -s "$work/err" ] && e2e_fail "the saver printed: $(cat "$work/err")"
echo "PASS"
