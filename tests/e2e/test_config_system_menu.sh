#!/usr/bin/env bash
# The configuration dialog's system menu, from Alt+Space and from its box: it opens over the
# dialog, which keeps its active caption and its field's selection meanwhile, and its items
# work from the keyboard.
set -u
. "$(dirname "$0")/common.sh"

e2e_start_xvfb 800x600
e2e_fresh_windir
# region_count DX DY W H: active-caption pixels in that part of the dialog, as on screen now.
region_count() {
    e2e_screenshot "$E2E_WORK/now.png"
    convert "$E2E_WORK/now.png" -crop "$3x$4+$((CX + $1))+$((CY + $2))" +repage "$E2E_WORK/part.png"
    e2e_color_count "$E2E_WORK/part.png" "$E2E_CAPTION"  # the selection's highlight is as dark
}
# The caption's strip right of the system-menu box, and the refresh field with "10" selected.
caption_pixels() { region_count 30 2 300 14; }
selection_pixels() { region_count 430 33 30 20; }

start_config() {
    e2e_start_config
    pid=$E2E_PID
    full_caption=$(caption_pixels)
    full_selection=$(selection_pixels)
    [ "$full_caption" -gt 3000 ] || e2e_fail "the dialog's caption is not active ($full_caption pixels)"
    [ "$full_selection" -gt 50 ] || e2e_fail "the refresh field shows no selection ($full_selection pixels)"
}

# menu_keeps_dialog_active HOW: with the menu open, the dialog looks as it did.
menu_keeps_dialog_active() {
    e2e_wait_windows "$pid" 2 || e2e_fail "$1 did not open the system menu"
    [ "$(caption_pixels)" = "$full_caption" ] || e2e_fail "the caption changed while the menu from $1 is open"
    [ "$(selection_pixels)" = "$full_selection" ] || e2e_fail "the selection changed while the menu from $1 is open"
}

# Alt+Space opens the menu; Esc closes it, and the dialog takes keys again; C closes it.
start_config
xdotool key alt+space
menu_keeps_dialog_active Alt+Space
xdotool key Escape
e2e_wait_windows "$pid" 1 || e2e_fail "Esc did not close the system menu"
_e2e_running "$pid" || e2e_fail "Esc in the system menu ended the dialog"
xdotool key alt+space
e2e_wait_windows "$pid" 2 || e2e_fail "a second Alt+Space did not open the system menu"
xdotool key c
e2e_expect_exit "$pid" 1 "Close from the system menu did not end the dialog"
[ ! -e "$MARIVELLE_WINDIR/control.ini" ] || e2e_fail "Close from the system menu wrote the profile"

# A click on the box opens it too; after Esc the field takes the keys again.
start_config
xdotool mousemove $((CX + 9)) $((CY + 9)) click 1
menu_keeps_dialog_active "the system-menu box"
xdotool key Escape
e2e_wait_windows "$pid" 1 || e2e_fail "Esc did not close the system menu opened by a click"
xdotool type --delay 30 "42"
xdotool key Return
e2e_expect_exit "$pid" 1 "OK did not end the dialog after its system menu"
grep -q '^Refresh Speed=42' "$MARIVELLE_WINDIR/control.ini" || e2e_fail "the field lost the keys after the system menu"
echo "PASS"
