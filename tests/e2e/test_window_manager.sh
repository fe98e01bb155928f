#!/usr/bin/env bash
# Configuration mode under a window manager (openbox): each window carries its own title and
# the program's icon, dialogs are transient for their owners and the modal one stays above
# its owner when the owner is clicked, the focus rests while nothing is touched, and a move
# the window manager made is where the colour chooser opens.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/wm.sh"

command -v openbox >/dev/null || e2e_fail "openbox is not installed (scripts/install-deps.sh)"
e2e_start_xvfb 1024x768
e2e_fresh_windir
e2e_start_openbox

e2e_start "$MARIVELLE_BIN" /c
config=$(e2e_wait_window '^Marivelle$') || e2e_fail "no configuration dialog appeared"
e2e_wait_active "$config" || e2e_fail "the configuration dialog never got the focus"

# The title and icon 100 (32 x 32) a task bar shows.
[ "$(e2e_wm_name "$config")" = Marivelle ] || e2e_fail "configuration dialog titled '$(e2e_wm_name "$config")'"
icon=$(xprop -id "$config" -notype 32c _NET_WM_ICON | head -c 200)
case $icon in "_NET_WM_ICON = 32, 32, "*) ;; *) e2e_fail "no 32 x 32 window icon: $icon" ;; esac

# A move made through the window manager, then "Change color": the chooser opens over the
# dialog where it now is, not where it was.
xdotool windowmove "$config" 300 260
e2e_wait_geometry "$config" 300 260 || e2e_fail "the window manager did not move the dialog"
e2e_click "$config" 589 162
chooser=$(e2e_wait_window '^Color$') || e2e_fail "\"Change color\" opened no chooser"
e2e_expect_over "$chooser" "$config" "the colour chooser"
e2e_expect_transient "$chooser" "$config" "the colour chooser"
xdotool key Escape
e2e_wait_gone "$chooser" || e2e_fail "Esc did not close the colour chooser"

# The modal Change Password dialog stays above its disabled owner when the owner is clicked.
e2e_wait_active "$config" || e2e_fail "the configuration dialog did not get the focus back"
xdotool key alt+p
xdotool key alt+s
password=$(e2e_wait_window '^Change Password$') || e2e_fail "\"Set Password...\" opened no dialog"
e2e_expect_transient "$password" "$config" "Change Password"
xprop -id "$password" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || e2e_fail "Change Password is not modal"
e2e_wait_active "$password" || e2e_fail "Change Password never got the focus"
e2e_click "$config" 100 240
sleep 0.3
e2e_expect_above "$password" "$config" "after a click on its owner, Change Password"
xdotool windowraise "$config"
sleep 0.3
e2e_expect_above "$password" "$config" "after its owner was raised, Change Password"

# With Change Password and Help open and nothing touched, the active window stays put.
xdotool key F1
help=$(e2e_wait_window '^Help$') || e2e_fail "F1 opened no help window"
e2e_wait_active "$help" || e2e_fail "the help window never got the focus"
# Switched between them as a task bar does (through the window manager), then left alone.
xdotool windowactivate "$password"
e2e_wait_active "$password" || e2e_fail "Change Password did not take the focus from the window manager"
xdotool windowactivate "$help"
e2e_wait_active "$help" || e2e_fail "the help window did not take the focus from the window manager"
flips=$(timeout 2 xprop -root -spy _NET_ACTIVE_WINDOW | wc -l)
[ "$flips" -eq 1 ] || e2e_fail "the active window changed $((flips - 1)) times in 2 s"
e2e_screenshot "${E2E_SHOT_DIR:-/tmp}/marivelle-window-manager.png"
echo "PASS"
