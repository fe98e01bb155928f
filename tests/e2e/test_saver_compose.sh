#!/usr/bin/env bash
# Passwords with accented letters typed as their users type them: a dead key and then the
# letter (German and US international layouts), or the Compose key and two more. The keys
# are real presses of the dead key and the base key, so the saver must compose them itself;
# the configuration dialog's password fields get the same letters from the same keys.
set -u
. "$(dirname "$0")/common.sh"
: "${MARIVELLE_TOOL:?MARIVELLE_TOOL must name the tool binary}"

e2e_start_xvfb 800x600
e2e_fresh_windir
# Only the system's tables: no Compose file of the machine's user.
unset XCOMPOSEFILE
export HOME=$E2E_WORK XDG_CONFIG_HOME=$E2E_WORK

# prompt: starts the protected saver and brings up its prompt with a key of no text.
prompt() {
    e2e_start_saver
    saver=$E2E_PID
    e2e_wait_grabbed
    xdotool key shift
    e2e_wait_captions 500 || e2e_fail "no prompt ($1)"
}

# answer KEYS...: presses the keys one after another, then Return.
answer() {
    xdotool key --delay 40 "$@" Return
}

# German: the circumflex and acute keys are dead. The same letters without them are wrong.
setxkbmap de || e2e_fail "setxkbmap de failed"
e2e_password_profile "Fête-été"
prompt "German layout"
answer F e t e minus e t e
e2e_wait_captions 500 || e2e_fail "the letters without their accents were not refused"
xdotool key Return
e2e_wait_no_captions || e2e_fail "the notice's OK did not end both dialogs"
e2e_expect_running "$saver" 0.3 "the letters without their accents ended the saver"
xdotool key shift
e2e_wait_captions 500 || e2e_fail "no second prompt on the German layout"
answer shift+F dead_circumflex e t e minus dead_acute e t dead_acute e
e2e_expect_exit "$saver" 0 "the password typed with the German dead keys did not end the saver"

# A dead key that wakes the saver is done with once the prompt has the keyboard: the first
# letter typed there takes no accent from it.
e2e_start_saver
saver=$E2E_PID
e2e_wait_grabbed
xdotool key dead_circumflex
e2e_wait_captions 500 || e2e_fail "a dead key did not bring up the prompt"
answer shift+F dead_circumflex e t e minus dead_acute e t dead_acute e
e2e_expect_exit "$saver" 0 "the dead key that woke the saver changed the first letter typed in the prompt"

# US international: the circumflex is Shift+6 and the apostrophe is dead.
setxkbmap us -variant intl || e2e_fail "setxkbmap us -variant intl failed"
e2e_password_profile "pâté"
prompt "US international layout"
answer p dead_circumflex a t dead_acute e
e2e_expect_exit "$saver" 0 "the password typed with the US international dead keys did not end the saver"

# The Compose key (right Alt here) followed by two keys.
setxkbmap us -option compose:ralt || e2e_fail "setxkbmap us -option compose:ralt failed"
e2e_password_profile "naïve"
prompt "Compose key"
answer n a Multi_key quotedbl i v e
e2e_expect_exit "$saver" 0 "the password typed with the Compose key did not end the saver"

# The configuration dialog's password fields take the same keys: a first password set with
# the German dead keys in New and Retype is stored as that password.
setxkbmap de || e2e_fail "setxkbmap de failed"
rm -f "$MARIVELLE_WINDIR/control.ini"
e2e_start_config
pid=$E2E_PID
# The protection box enables Set Password.
xdotool key alt+p
sleep 0.2
xdotool key alt+s
e2e_wait_windows "$pid" 2 || e2e_fail "Alt+S did not open Change Password"
sleep 0.3
xdotool key --delay 40 p dead_circumflex a t dead_acute e Tab p dead_circumflex a t dead_acute e Return
e2e_wait_windows "$pid" 1 || e2e_fail "OK did not close Change Password"
xdotool key Escape
e2e_expect_exit "$pid" 1 "Esc did not end the configuration dialog"
want=$(printf '%s\n' "pâté" | "$MARIVELLE_TOOL" scramble)
got=$(tr -d '\r' <"$MARIVELLE_WINDIR/control.ini" | sed -n 's/^Password=//p' | tr -d '\n' | od -An -tx1 | tr -d ' \n')
[ "$got" = "$want" ] || e2e_fail "the dead keys in the password fields stored $got, not $want"
echo "PASS"
