#!/usr/bin/env bash
# The password-protected saver on a Wayland compositor with a session lock (Debian 13's sway,
# two outputs): both outputs show the animation and nothing of the desktop; typed keys, a
# binding of the compositor, a keyboard plugged in later, workspace and focus commands reach
# nothing but the saver; the prompt opens on the output under the pointer; a wrong password
# shows the notice, the right one unlocks and ends the saver with 0. Killed, the saver leaves
# the session locked, and a new saver takes the lock over. While another locker holds the
# lock the compositor refuses it, and the saver exits 1 with one line; so it does when the
# compositor goes away.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"

sway_start
sway_canary
sway_type k
sleep 0.3
[ "$(sway_canary_keys)" = 1 ] || e2e_fail "the canary does not get the keys of the unlocked desktop"

e2e_fresh_windir
e2e_password_profile secret "Trelvos=20"
work=$E2E_WORK
e2e_start "$MARIVELLE_BIN" /s 2>"$work/err"
saver=$E2E_PID
sway_wait_locked
for out in HEADLESS-1 HEADLESS-2; do
    sway_shot $out "$work/a.png"
    sleep 1
    sway_shot $out "$work/b.png"
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" != 0 ] || e2e_fail "$out shows no animation"
done

# Nothing reaches the desktop: keys, the compositor's bindings, and its commands.
keys=$(sway_canary_keys)
sway_type -M alt x -m alt
sway_type -M alt 2 -m alt
sway_msg workspace number 3 >/dev/null
sway_msg focus right >/dev/null
sway_type typed blind
sleep 0.5
[ -e "$SWAY_HOSTRUN/bound" ] && e2e_fail "a binding of the compositor ran over the lock"
[ "$(sway_canary_keys)" = "$keys" ] || e2e_fail "the desktop got keys over the lock"
sway_locked_now || e2e_fail "after the compositor's commands: $SWAY_WHY"
_e2e_running "$saver" || e2e_fail "the saver ended without its password"

# The keys opened the prompt on the first output, the pointer's as far as the saver knows.
captions() { sway_shot "$1" "$work/c.png" && e2e_color_count "$work/c.png" "$E2E_CAPTION"; }
wait_captions() {  # wait_captions OUTPUT: up to 3 s until a prompt shows on OUTPUT
    local i=0
    until [ "$(captions "$1")" -ge 500 ]; do
        [ $i -lt 15 ] || return 1
        sleep 0.2
        i=$((i + 1))
    done
}
[ "$(captions HEADLESS-1)" -ge 500 ] || e2e_fail "no prompt on the first output"
[ "$(captions HEADLESS-2)" = 0 ] || e2e_fail "a prompt on the second output"
# A wrong password ("typed blind" and what came before): the notice, whose OK ends both.
sway_type -k Return
sleep 0.5
[ "$(captions HEADLESS-1)" -ge 500 ] || e2e_fail "no notice after a wrong password"
sway_type -k Return
sleep 0.5
[ "$(captions HEADLESS-1)" = 0 ] || e2e_fail "the notice's OK did not end the prompt"
_e2e_running "$saver" || e2e_fail "a wrong password ended the saver"

# The pointer comes to the second output: its first place there only anchors it, and travel
# then brings the prompt up there. (Each wlrctl run is a pointer plugged in for one move, and
# a move made before the saver has taken the new pointer reaches nobody: hence the tries.)
sway_run wlrctl pointer move 900 300
sleep 0.3
_e2e_running "$saver" || e2e_fail "the pointer's first place ended the saver"
[ "$(captions HEADLESS-1)" = 0 ] || e2e_fail "the pointer's first place brought up the prompt"
tries=0
until [ "$(captions HEADLESS-2)" -ge 500 ]; do
    [ $tries -lt 8 ] || e2e_fail "no prompt on the pointer's output"
    sway_run wlrctl pointer move 20 0
    sleep 0.4
    tries=$((tries + 1))
done
[ "$(captions HEADLESS-1)" = 0 ] || e2e_fail "the prompt is not on the pointer's output"
sway_type secret
sway_type -k Return
e2e_expect_exit "$saver" 0 "the right password did not end the saver"
[ -s "$work/err" ] && e2e_fail "the saver printed: $(cat "$work/err")"
# The commands ran in the compositor all the same, behind the lock.
sway_msg '[app_id=wev] focus' >/dev/null
sway_type u
sleep 0.3
[ "$(sway_canary_keys)" = $((keys + 1)) ] || e2e_fail "after the unlock the desktop does not get the keys"

# Killed, the saver leaves every output locked and the keys go nowhere.
e2e_start "$MARIVELLE_BIN" /s
saver=$E2E_PID
sway_wait_locked
kill -KILL "$saver"
wait "$saver" 2>/dev/null
sleep 0.5
keys=$(sway_canary_keys)
sway_type -M alt x -m alt
sway_type after death
sleep 0.5
[ -e "$SWAY_HOSTRUN/bound" ] && e2e_fail "a binding ran after the saver died"
[ "$(sway_canary_keys)" = "$keys" ] || e2e_fail "the desktop got keys after the saver died"
for out in HEADLESS-1 HEADLESS-2; do
    sway_shot $out "$work/d.png"
    [ "$(e2e_color_count "$work/d.png" "$SWAY_DESKTOP_RGB")" = 0 ] || e2e_fail "$out shows the desktop after the saver died"
done

# A new saver takes over the abandoned lock, and its password gives the session back.
e2e_start "$MARIVELLE_BIN" /s
saver=$E2E_PID
sway_wait_locked
sway_type x
sleep 0.5
sway_type secret
sway_type -k Return
e2e_expect_exit "$saver" 0 "the saver that took over did not end on its password"
sleep 0.3
keys=$(sway_canary_keys)
sway_type v
sleep 0.3
[ "$(sway_canary_keys)" = $((keys + 1)) ] || e2e_fail "the session was not given back"

refused() {  # refused WHAT: the saver must end within 5 s with 1 and one line that says WHAT
    e2e_expect_exit "$saver" 1 "$1: the saver did not end with 1"
    [ "$(wc -l <"$work/err")" = 1 ] || e2e_fail "$1: the saver printed: $(cat "$work/err")"
    grep -q "$2" "$work/err" || e2e_fail "$1: the saver printed: $(cat "$work/err")"
}
sway_spawn swaylock -c 000000
swaylock=$SWAY_SPAWNED
sleep 1
e2e_start "$MARIVELLE_BIN" /s 2>"$work/err"
saver=$E2E_PID
refused "a lock held by swaylock" "refused to lock"
kill -KILL "$swaylock"
wait "$swaylock" 2>/dev/null

e2e_start "$MARIVELLE_BIN" /s 2>"$work/err"
saver=$E2E_PID
sway_wait_locked
kill -KILL "$SWAY_PID"
refused "the compositor gone" "connection"
echo "PASS"
