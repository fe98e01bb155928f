#!/usr/bin/env bash
# The configuration dialog on a tiling compositor (sway): through XWayland and through SDL's
# own Wayland driver alike it says that its size is fixed, so sway floats it whole instead
# of cutting it to a tile.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"

SWAY_XWAYLAND=enable sway_start
e2e_fresh_windir
e2e_profile
# XWayland takes clients of the compositor's own user only.
chmod 777 "$MARIVELLE_WINDIR"
as_tester() { setpriv --reuid $SWAY_UID --regid $SWAY_UID --clear-groups "$@"; }

wait_window() {  # wait_window SHELL: the dialog's window of that shell, within 5 s
    local i=0 found
    while [ $i -lt 50 ]; do
        found=$(sway_windows Marivelle | grep " $1\$")
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

e2e_start as_tester env DISPLAY="$SWAY_X_DISPLAY" WAYLAND_DISPLAY= "$MARIVELLE_BIN" /c
win=$(wait_window xwayland) || e2e_fail "no configuration dialog through XWayland"
[ "${win%% *}" = floating_con ] || e2e_fail "sway tiled the dialog shown through XWayland"

e2e_start env SDL_VIDEODRIVER=wayland "$MARIVELLE_BIN" /c
win=$(wait_window xdg_shell) || e2e_fail "no configuration dialog through SDL's Wayland driver"
[ "${win%% *}" = floating_con ] || e2e_fail "sway tiled the dialog shown through SDL's Wayland driver"
echo "PASS"
