#!/usr/bin/env bash
# What the saver shows on a real X screen under a window manager is, pixel for pixel, a frame
# of the tool's headless render with the same settings and clock: with a few rows (only the
# changed rectangles are put on screen) and with 100 (the whole picture every tick), after a
# wrong password's prompt and notice have come and gone, after a client unmapped, shrank and
# moved the saver window, and enlarged at scale 2 on a dense screen. The saver shows its
# frames from memory it shares with the X server; where the server cannot share it (no
# MIT-SHM, or a server reached over TCP, which refuses to attach another machine's memory),
# it shows them through SDL's own way, and the frames are the same.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/wm.sh"
. "$(dirname "$0")/frames.sh"
: "${XPROBE:?XPROBE must name the tests X client}"

shot() { e2e_screenshot "$1"; }

# run SCREEN ROWS [SCALE]: an X screen of SCREEN under openbox and the protected saver on it,
# its pid in saver; SIZE is the saver's own screen, SCREEN divided by SCALE.
run() {
    E2E_PIDS=()
    E2E_DIRS=()
    trap e2e_cleanup EXIT
    e2e_start_xvfb "$1"
    e2e_start_openbox
    e2e_fresh_windir
    frames_profile Secret "$2"
    local w=${1%x*} h=${1#*x} s=${3:-1} wrap=()
    SIZE=$((w / s))x$((h / s))
    # OVER_TCP: the saver alone reaches the server through its TCP port.
    [ -z "${OVER_TCP:-}" ] || wrap=(env "DISPLAY=127.0.0.1$DISPLAY")
    MARIVELLE_SCALE=$s frames_start "${wrap[@]}"
    saver=$E2E_PID
    e2e_wait_grabbed
}

# unlock: the password ends the saver.
unlock() {
    xdotool key shift
    e2e_wait_captions 500 || e2e_fail "no prompt ($1)"
    xdotool type --delay 30 Secret
    xdotool key Return
    e2e_expect_exit "$saver" 0 "the password did not end the saver ($1)"
}

# Each case in a subshell with an X server of its own.
few_rows() (
    run 1024x768 25
    frames_check "25 rows" shot "$SIZE" 25
    sleep 0.5
    frames_check "25 rows, later" shot "$SIZE" 25
    # A wrong password: the prompt and then the notice cover the animation, and go.
    xdotool key shift
    e2e_wait_captions 500 || e2e_fail "no prompt"
    xdotool type --delay 30 wrong
    xdotool key Return
    sleep 0.5
    xdotool key Return
    e2e_wait_no_captions || e2e_fail "the notice's OK did not end both dialogs"
    frames_check "25 rows, after the prompt and the notice" shot "$SIZE" 25
    # Another client unmaps the saver window, shrinks it and moves it: it is put back whole.
    local window
    window=$("$XPROBE" top)
    window=${window%% *}
    xdotool windowunmap "$window"
    sleep 0.3
    xdotool windowsize "$window" 200 200
    sleep 0.3
    xdotool windowmove "$window" 300 300
    sleep 0.5
    frames_check "25 rows, after a client unmapped, shrank and moved the window" shot "$SIZE" 25
    unlock "25 rows"
)

many_rows() (
    run 1024x768 100
    frames_check "100 rows" shot "$SIZE" 100
    sleep 0.5
    frames_check "100 rows, later" shot "$SIZE" 100
    unlock "100 rows"
)

scaled() (
    run 1600x1200 25 2
    frames_check "25 rows at scale 2" shot "$SIZE" 25 "$SIZE+0+0" 2
    unlock "scale 2"
)

# unshared WHAT: a few rows and the prompt on a server that shares no memory with the saver.
unshared() (
    run 800x600 25
    frames_check "25 rows, $1" shot "$SIZE" 25
    xdotool key shift
    e2e_wait_captions 500 || e2e_fail "no prompt ($1)"
    xdotool type --delay 30 wrong
    xdotool key Return
    sleep 0.5
    xdotool key Return
    e2e_wait_no_captions || e2e_fail "the notice's OK did not end both dialogs ($1)"
    frames_check "25 rows after the prompt and the notice, $1" shot "$SIZE" 25
    unlock "$1"
)

few_rows || exit 1
many_rows || exit 1
scaled || exit 1
E2E_XVFB_ARGS="-extension MIT-SHM" unshared "no MIT-SHM" || exit 1
E2E_XVFB_ARGS="-listen tcp" OVER_TCP=1 unshared "over TCP" || exit 1
echo "PASS"
