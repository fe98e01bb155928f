#!/usr/bin/env bash
# Configuration mode: the dialog in a window of its own on the desktop; OK writes the
# settings, Cancel writes nothing; both end with exit code 1.
set -u
. "$(dirname "$0")/common.sh"

e2e_start_xvfb 800x600
e2e_fresh_windir

# Cancel writes nothing.
e2e_start "$MARIVELLE_BIN" /c
pid=$E2E_PID
id=$(e2e_dialog_window) || e2e_fail "no configuration dialog appeared"
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" -lt 800 ] && [ "$HEIGHT" -lt 600 ] || e2e_fail "the dialog's window covers the screen (${WIDTH}x$HEIGHT)"
sleep 0.3
xdotool key Escape
e2e_expect_exit "$pid" 1 "Esc did not end the configuration dialog"
[ ! -e "$MARIVELLE_WINDIR/control.ini" ] || e2e_fail "Cancel wrote the profile"

# OK writes every setting, in order, into the saver's section.
e2e_start "$MARIVELLE_BIN" c
pid=$E2E_PID
e2e_dialog_window >/dev/null || e2e_fail "no configuration dialog appeared"
sleep 0.3
xdotool type --delay 30 "25"
xdotool key Return
e2e_expect_exit "$pid" 1 "OK did not end the configuration dialog"
want=$'[ScreenSaver.Marivelle]\nPWProtected=0\nRefresh Speed=25\nBackground color=0x0\nTrelvos=1'
[ "$(tr -d '\r' <"$MARIVELLE_WINDIR/control.ini")" = "$want" ] ||
    e2e_fail "OK wrote: $(cat "$MARIVELLE_WINDIR/control.ini")"

# Alt+R, from anywhere in the dialog, reaches the refresh field that its label names.
rm -f "$MARIVELLE_WINDIR/control.ini"
e2e_start "$MARIVELLE_BIN" c
pid=$E2E_PID
e2e_dialog_window >/dev/null || e2e_fail "no configuration dialog appeared"
sleep 0.3
xdotool key Tab Tab Tab alt+r
xdotool type --delay 30 "33"
xdotool key Return
e2e_expect_exit "$pid" 1 "OK did not end the configuration dialog"
grep -q '^Refresh Speed=33' "$MARIVELLE_WINDIR/control.ini" || e2e_fail "Alt+R did not reach the refresh field: $(cat "$MARIVELLE_WINDIR/control.ini")"
echo "PASS"
