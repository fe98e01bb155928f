#!/usr/bin/env bash
# A password with accented letters under the Wayland lock (Debian 13's sway), typed with dead
# keys: the keyboard (wtype's own keymap) sends the dead circumflex or acute and then the
# letter, and only the saver can put the two together. Typed without them, the password is
# wrong. The configuration dialog's password fields take the same keys.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"
: "${MARIVELLE_TOOL:?MARIVELLE_TOOL must name the tool binary}"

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
captions_at_least() { [ "$(captions)" -ge "$1" ]; }
no_captions() { [ "$(captions)" = 0 ]; }
# wait_captions MIN: up to 5 s until at least MIN caption pixels show.
wait_captions() { e2e_until 5 captions_at_least "$1"; }
wait_no_captions() { e2e_until 5 no_captions; }

sway_type -k Shift_L
wait_captions 500 || e2e_fail "no prompt"
sway_type pate -k Return
wait_captions 500 || e2e_fail "no notice after the letters without their accents"
sleep 0.5
_e2e_running "$saver" || e2e_fail "the letters without their accents ended the saver"
sway_type -k Return
wait_no_captions || e2e_fail "the notice's OK did not end the prompt"

# Woken by a dead key this time: once the prompt has the keyboard, the key is done with and
# puts no accent on the first letter.
sway_type -k dead_circumflex
wait_captions 500 || e2e_fail "no second prompt"
sway_type p -k dead_circumflex at -k dead_acute e -k Return
e2e_expect_exit "$saver" 0 "the password typed with dead keys after a dead key woke the saver did not end it"
[ -s "$work/err" ] && e2e_fail "the saver printed: $(cat "$work/err")"

# The configuration dialog through SDL's own Wayland driver: a first password set with the
# same keys in New and Retype is stored as that password.
has_window() { [ -n "$(sway_windows "$1")" ]; }
# wait_window TITLE: up to 5 s until a window of that title is up.
wait_window() { e2e_until 5 has_window "$1"; }
rm -f "$MARIVELLE_WINDIR/control.ini"
e2e_start env SDL_VIDEODRIVER=wayland "$MARIVELLE_BIN" /c
pid=$E2E_PID
wait_window Marivelle || e2e_fail "no configuration dialog"
# The protection box enables Set Password.
sway_type -M alt p -m alt
sleep 0.3
sway_type -M alt s -m alt
wait_window "Change Password" || e2e_fail "Alt+S did not open Change Password"
sway_type p -k dead_circumflex at -k dead_acute e -k Tab p -k dead_circumflex at -k dead_acute e -k Return
i=0
until grep -q '^Password=' "$MARIVELLE_WINDIR/control.ini" 2>/dev/null; do
    [ $i -lt 50 ] || e2e_fail "Change Password stored nothing"
    sleep 0.1
    i=$((i + 1))
done
want=$(printf '%s\n' "pâté" | "$MARIVELLE_TOOL" scramble)
got=$(tr -d '\r' <"$MARIVELLE_WINDIR/control.ini" | sed -n 's/^Password=//p' | tr -d '\n' | od -An -tx1 | tr -d ' \n')
[ "$got" = "$want" ] || e2e_fail "the dead keys in the password fields stored $got, not $want"
sway_type -k Escape
e2e_expect_exit "$pid" 1 "Esc did not end the configuration dialog"
echo "PASS"
