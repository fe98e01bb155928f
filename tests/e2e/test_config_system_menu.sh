#!/usr/bin/env bash
# The configuration dialog's system menu, from Alt+Space and from its box: it opens over the
# dialog, which keeps its active caption and its field's selection meanwhile, and its items
# work from the keyboard: Move moves the dialog by the arrows, Enter keeps the place and Esc
# puts it back; the greyed items show grey and do nothing.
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
# dialog_at: the dialog's top-left corner on the screen, as "X Y".
dialog_at() {
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --pid "$pid" | head -1)")"
    echo "$X $Y"
}
# wait_at X Y: waits up to 5 s for the dialog's corner to be there.
wait_at() {
    local i=0
    while [ $i -lt 100 ]; do
        [ "$(dialog_at)" = "$1 $2" ] && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# Move: Alt+Space, M, two steps right and one down, Enter keeps the place.
rm -f "$MARIVELLE_WINDIR/control.ini"
start_config
xdotool key alt+space
e2e_wait_windows "$pid" 2 || e2e_fail "Alt+Space did not open the system menu"
# The menu as it shows, for a look: Size and Switch To greyed.
e2e_screenshot "$E2E_WORK/menu.png"
[ -n "${E2E_SHOT_DIR:-}" ] && cp "$E2E_WORK/menu.png" "$E2E_SHOT_DIR/system-menu.png"
# The menu drops under the system-menu box; the dialog's own grey texts lie further right.
convert "$E2E_WORK/menu.png" -crop "150x110+$((CX + 20))+$((CY + 24))" +repage "$E2E_WORK/menu-part.png"
menu_grey=$(e2e_color_count "$E2E_WORK/menu-part.png" 808080)
[ "$menu_grey" -gt 50 ] || e2e_fail "the menu shows no greyed item ($menu_grey grey pixels)"
# W (Switch To) and S (Size) are greyed: the menu stays open and nothing happens.
xdotool key w s
sleep 0.3
[ "$(e2e_window_count "$pid")" = 2 ] || e2e_fail "a greyed item's mnemonic closed the menu"
[ "$(dialog_at)" = "$CX $CY" ] || e2e_fail "a greyed item moved the dialog"
xdotool key m
e2e_wait_windows "$pid" 1 || e2e_fail "M did not close the system menu"
xdotool key Right Right Down
wait_at $((CX + 16)) $((CY + 8)) || e2e_fail "the arrows moved the dialog to $(dialog_at), not $((CX + 16)) $((CY + 8))"
xdotool key Return
sleep 0.2
[ "$(dialog_at)" = "$((CX + 16)) $((CY + 8))" ] || e2e_fail "Enter did not keep the moved place"
# Esc puts it back where that move began.
xdotool key alt+space
e2e_wait_windows "$pid" 2 || e2e_fail "Alt+Space did not open the system menu again"
xdotool key m
e2e_wait_windows "$pid" 1 || e2e_fail "M did not close the system menu again"
xdotool key Left Left Up
wait_at "$CX" "$CY" || e2e_fail "the arrows did not move the dialog back to $CX $CY"
xdotool key Escape
wait_at $((CX + 16)) $((CY + 8)) || e2e_fail "Esc left the dialog at $(dialog_at), not where the move began"
# The arrows went to the move, not to the refresh field: OK writes its 10.
xdotool key Return
e2e_expect_exit "$pid" 1 "OK did not end the dialog after the moves"
grep -q "^Refresh Speed=10" "$MARIVELLE_WINDIR/control.ini" || e2e_fail "a key of the moves reached the field: $(grep Refresh "$MARIVELLE_WINDIR/control.ini")"
echo "PASS"
