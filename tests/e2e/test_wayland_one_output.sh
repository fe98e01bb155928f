#!/usr/bin/env bash
# One output under the Wayland lock, where the saver draws straight into the buffers it
# hands the compositor: the animation runs; the prompt and the notice come and go without a
# trace in any frame after them; an output plugged in and unplugged again is locked too and
# the first goes on as before; the right password ends the saver with 0.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"

SWAY_SIZES=800x600 sway_start
e2e_fresh_windir
e2e_password_profile secret "Trelvos=60"
work=$E2E_WORK
e2e_start "$MARIVELLE_BIN" /s 2>"$work/err"
saver=$E2E_PID
sway_wait_locked
sway_shot HEADLESS-1 "$work/a.png"
sleep 0.5
sway_shot HEADLESS-1 "$work/b.png"
[ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" != 0 ] || e2e_fail "the output shows no animation"

captions() { sway_shot HEADLESS-1 "$work/c.png" && e2e_color_count "$work/c.png" "$E2E_CAPTION"; }
captions_at_least() { [ "$(captions)" -ge "$1" ]; }
no_captions() { [ "$(captions)" = 0 ]; }
# wait_captions MIN WHY: up to 5 s until at least MIN caption pixels show.
wait_captions() { e2e_until 5 captions_at_least "$1" || e2e_fail "$2"; }
# none_for SHOTS WHY: every one of SHOTS screenshots shows the saver and no caption.
none_for() {
    local i
    for ((i = 0; i < $1; i++)); do
        [ "$(captions)" = 0 ] || e2e_fail "$2 (shot $i)"
        sway_locked_now || e2e_fail "$2: $SWAY_WHY"
    done
}
sway_type typed
wait_captions 500 "no prompt"
sway_type -k Return
sleep 0.5
wait_captions 500 "no notice after a wrong password"
sway_type -k Return
e2e_until 5 no_captions || e2e_fail "the notice's OK did not end the prompt"
none_for 8 "a frame after the prompt shows part of it"

# A second output: both locked; gone again, the first goes on alone.
sway_msg create_output >/dev/null
two_outputs() { [ "$(sway_outputs | wc -l)" = 2 ]; }
e2e_until 5 two_outputs || e2e_fail "the second output did not appear"
sway_wait_locked
sway_msg output HEADLESS-2 disable >/dev/null
sleep 0.5
sway_wait_locked
sway_shot HEADLESS-1 "$work/a.png"
sleep 0.5
sway_shot HEADLESS-1 "$work/b.png"
[ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" != 0 ] || e2e_fail "no animation after the second output went"
sway_type x
wait_captions 500 "no prompt after the second output went"
sway_type secret
sway_type -k Return
e2e_expect_exit "$saver" 0 "the right password did not end the saver"
[ -s "$work/err" ] && e2e_fail "the saver printed: $(cat "$work/err")"
echo "PASS"
