#!/usr/bin/env bash
# The saver without a password on a Wayland compositor with a session lock: it locks all the
# same, never ends by itself, and gives the session back at the first key, or once the pointer
# has travelled more than 3 pixels from the first place the saver learnt. An output plugged in
# while it runs is locked as well, and one unplugged leaves the others locked. An output of
# scale 2 shows each of the saver's pixels as a block of 2 by 2.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"

sway_start
sway_canary
e2e_fresh_windir
e2e_profile
work=$E2E_WORK

start_locked() {
    e2e_start "$MARIVELLE_BIN" /s 2>"$work/err"
    saver=$E2E_PID
    sway_wait_locked
}

# A key, after a wait with no input.
start_locked
e2e_expect_running "$saver" 3 "the saver ended by itself"
keys=$(sway_canary_keys)
sway_type a
e2e_expect_exit "$saver" 0 "a key did not end the saver"
[ -s "$work/err" ] && e2e_fail "the saver printed: $(cat "$work/err")"
[ "$(sway_canary_keys)" = "$keys" ] || e2e_fail "the key that ended the saver reached the desktop"

# The pointer. Each wlrctl run plugs in a pointer for one move, and a move made before the
# saver has taken the new pointer reaches nobody, only the place it leads to: so every move
# is made a few times, and travel back and forth within 3 pixels must never end the saver.
start_locked
for step in 2 -2 2 -2 2 -2 2 -2; do
    sway_run wlrctl pointer move "$step" 1
    sway_run wlrctl pointer move 0 -1
done
sleep 0.3
_e2e_running "$saver" || e2e_fail "travel of 3 pixels or less ended the saver"
tries=0
while _e2e_running "$saver"; do
    [ $tries -lt 6 ] || e2e_fail "travel of more than 3 pixels did not end the saver"
    sway_run wlrctl pointer move 4 0
    sleep 0.3
    tries=$((tries + 1))
done
e2e_expect_exit "$saver" 0 "the pointer's travel did not end the saver cleanly"
sway_type b
sleep 0.3
[ "$(sway_canary_keys)" = $((keys + 1)) ] || e2e_fail "after the unlock the desktop does not get the keys"

# An output of scale 2.
sway_msg output HEADLESS-1 scale 2 >/dev/null
start_locked
sway_shot HEADLESS-1 "$work/s.png"
[ "$(identify -format %wx%h "$work/s.png")" = 640x480 ] || e2e_fail "the scaled output is not 640x480 pixels"
convert "$work/s.png" -sample 50% -sample 200% "$work/blocks.png"
[ "$(compare -metric AE "$work/s.png" "$work/blocks.png" null: 2>&1)" = 0 ] ||
    e2e_fail "the output of scale 2 does not show the picture in blocks of 2 by 2"
sway_type d
e2e_expect_exit "$saver" 0 "a key did not end the saver on a scaled output"
sway_msg output HEADLESS-1 scale 1 >/dev/null

# Outputs that come and go.
start_locked
sway_msg create_output >/dev/null
[ "$(sway_outputs | wc -l)" = 3 ] || sleep 0.5
sway_wait_locked
sway_msg output HEADLESS-2 disable >/dev/null
sleep 0.5
sway_wait_locked
keys=$(sway_canary_keys)
sway_type c
e2e_expect_exit "$saver" 0 "a key did not end the saver after the outputs changed"
[ "$(sway_canary_keys)" = "$keys" ] || e2e_fail "the key that ended the saver reached the desktop"
echo "PASS"
