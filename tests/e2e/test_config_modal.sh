#!/usr/bin/env bash
# Configuration mode with a modal dialog up (Change Password, the colour chooser, the F1
# message box): clicks on the configuration dialog behind it reach nothing, and the dialog
# on top comes forward; once it is closed, the configuration dialog works again.
set -u
. "$(dirname "$0")/common.sh"

e2e_start_xvfb 800x600
e2e_fresh_windir

# click_in DX DY: a click at that offset from the configuration dialog's top-left corner.
click_in() {
    xdotool mousemove $((CX + $1)) $((CY + $2)) click 1
    sleep 0.3
}
OK_AT="425 268"
CANCEL_AT="578 267"
CHECK_AT="376 220"

start_config() {
    e2e_start_config
    pid=$E2E_PID
}

# Change Password: OK and Cancel of the dialog behind do nothing.
start_config
xdotool key alt+p
sleep 0.2
xdotool key alt+s
e2e_wait_windows "$pid" 2 || e2e_fail "Alt+S did not open Change Password"
sleep 0.3
# shellcheck disable=SC2086
click_in $OK_AT
[ ! -e "$MARIVELLE_WINDIR/control.ini" ] || e2e_fail "a click on the disabled dialog's OK wrote the profile"
# shellcheck disable=SC2086
click_in $CANCEL_AT
_e2e_running "$pid" || e2e_fail "a click on the disabled dialog's Cancel ended it"
# The keyboard is the dialog's on top: its Cancel closes it, not the one behind.
xdotool key Escape
e2e_wait_windows "$pid" 1 || e2e_fail "Esc did not close Change Password alone"
xdotool key Return
e2e_expect_exit "$pid" 1 "OK did not end the configuration dialog after Change Password"
grep -q '^PWProtected=1' "$MARIVELLE_WINDIR/control.ini" || e2e_fail "OK did not save: $(cat "$MARIVELLE_WINDIR/control.ini")"
rm -f "$MARIVELLE_WINDIR/control.ini"

# The F1 message box: the check box behind it does not toggle.
start_config
xdotool key F1
e2e_wait_windows "$pid" 2 || e2e_fail "F1 did not bring up the message box"
# shellcheck disable=SC2086
click_in $CHECK_AT
# shellcheck disable=SC2086
click_in $OK_AT
xdotool key Return
e2e_wait_windows "$pid" 1 || e2e_fail "Enter did not close the message box alone"
xdotool key Return
e2e_expect_exit "$pid" 1 "OK did not end the configuration dialog after the message box"
grep -q '^PWProtected=0' "$MARIVELLE_WINDIR/control.ini" || e2e_fail "the check box toggled under the message box"
rm -f "$MARIVELLE_WINDIR/control.ini"

# The colour chooser: Cancel behind it does not end the configuration dialog.
start_config
xdotool key Tab Tab Return
e2e_wait_windows "$pid" 2 || e2e_fail "the colour chooser did not open"
# shellcheck disable=SC2086
click_in $CANCEL_AT
xdotool key Return
e2e_wait_windows "$pid" 1 || e2e_fail "the chooser's OK did not close it alone"
sleep 0.3
_e2e_running "$pid" || e2e_fail "Cancel behind the colour chooser ended the configuration dialog"
# With the chooser gone, the same clicks reach the configuration dialog again.
# shellcheck disable=SC2086
click_in $OK_AT
e2e_expect_exit "$pid" 1 "a click on OK did not end the configuration dialog after the colour chooser"
[ -e "$MARIVELLE_WINDIR/control.ini" ] || e2e_fail "the configuration dialog's OK saved nothing"
echo "PASS"
