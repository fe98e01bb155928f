#!/usr/bin/env bash
# The display mode in windows it does not own, as xscreensaver runs it: into a window by id
# (the settings preview) and with --root and XSCREENSAVER_WINDOW (the daemon). Its picture
# fills the window in the background colour with dancers, follows resizes, leaves the
# window's input to its owner, and ends at once on SIGTERM or when the window goes away.
set -u
. "${E2E_LIB:-$(dirname "$0")/lib.sh}"
. "$(dirname "${E2E_LIB:-$0}")/common.sh"
: "${MARIVELLE_XSCREENSAVER:?MARIVELLE_XSCREENSAVER must name the display mode binary}"
: "${HOST_WINDOW:?HOST_WINDOW must name the test host window binary}"
mode=$MARIVELLE_XSCREENSAVER

e2e_start_xvfb 800x600
e2e_fresh_windir
e2e_profile "Trelvos=20"
work=$(mktemp -d) && E2E_DIRS+=("$work")
HOST_GRAY=808080  # the host window's own background: seen only where nothing was drawn

# host_open NAME W H: a host window; its id in HOST_ID, its process in HOST_PID.
host_open() {
    e2e_start "$HOST_WINDOW" "$2" "$3" >"$work/$1.out"
    HOST_PID=$E2E_PID
    local i=0
    until HOST_ID=$(head -1 "$work/$1.out" 2>/dev/null) && [ -n "$HOST_ID" ]; do
        [ $i -lt 100 ] || e2e_fail "the host window did not open"
        sleep 0.05
        i=$((i + 1))
    done
}

# window_painted ID W H BG OUT: the window is W x H, has no pixel of its own background
# left, at least a third of it is BG, and a few hundred pixels are dancers.
window_painted() {
    xwd -id "$1" -silent 2>/dev/null | convert xwd:- -alpha off "png:$5" 2>/dev/null || return 1
    [ "$(identify -format '%wx%h' "$5")" = "$2x$3" ] || return 1
    [ "$(e2e_color_count "$5" $HOST_GRAY)" = 0 ] || return 1
    local bg black
    bg=$(e2e_color_count "$5" "$4")
    black=$(e2e_color_count "$5" 000000)
    [ "$bg" -ge $(($2 * $3 / 3)) ] && [ $(($2 * $3 - bg - black)) -ge 300 ]
}

# expect_painted ID W H BG OUT WHAT: waits up to 5 s for window_painted.
expect_painted() {
    local i=0
    until window_painted "$1" "$2" "$3" "$4" "$5"; do
        if [ $i -ge 50 ]; then
            cp "$5" "/tmp/marivelle-xscreensaver-failed-$(basename "$5")" 2>/dev/null
            e2e_fail "$6: the window is not fully painted (last screenshot: /tmp/marivelle-xscreensaver-failed-$(basename "$5"))"
        fi
        _e2e_running "$MODE_PID" || e2e_fail "$6: the display mode ended"
        sleep 0.1
        i=$((i + 1))
    done
}

# The preview: the listed command with a window id added, the options overriding the profile.
host_open preview 300 200
xprop -id "$HOST_ID" >"$work/props.before"
e2e_start "$mode" --root --rows 20 --delay 20 --background 0x306090 --window-id "$HOST_ID"
MODE_PID=$E2E_PID
expect_painted "$HOST_ID" 300 200 306090 "$work/preview.png" "preview 300x200"
# It draws into the window and changes nothing else about it.
xprop -id "$HOST_ID" | diff "$work/props.before" - >&2 || e2e_fail "the display mode changed the host window's properties"

# Presses in the window stay its owner's, and do not end the display mode.
xdotool mousemove 150 100 click 1 key space mousemove 10 10
i=0
until grep -q key "$work/preview.out" && grep -q button "$work/preview.out"; do
    [ $i -lt 50 ] || e2e_fail "the host window did not get its own button and key presses"
    sleep 0.1
    i=$((i + 1))
done
e2e_expect_running "$MODE_PID" 0.5 "input ended the display mode"

# Larger, then smaller than the start: every pixel is the animation's each time.
xdotool windowsize "$HOST_ID" 640 480
expect_painted "$HOST_ID" 640 480 306090 "$work/grown.png" "grown to 640x480"
xdotool windowsize "$HOST_ID" 200 150
expect_painted "$HOST_ID" 200 150 306090 "$work/shrunk.png" "shrunk to 200x150"

# SIGTERM ends it at once: the time from the signal to the reaped process.
t0=$(date +%s%N)
kill -TERM "$MODE_PID"
wait "$MODE_PID" 2>/dev/null
rc=$?
t1=$(date +%s%N)
ms=$(((t1 - t0) / 1000000))
echo "SIGTERM to exit: $ms ms"
[ "$rc" = 143 ] || e2e_fail "SIGTERM: exit status $rc"
[ "$ms" -lt 100 ] || e2e_fail "SIGTERM took $ms ms"

# The daemon: --root draws into the window named by XSCREENSAVER_WINDOW, with the profile's
# own settings (its background), and a window that goes away ends the display mode.
host_open daemon 400 300
XSCREENSAVER_WINDOW=$HOST_ID e2e_start "$mode" -root
MODE_PID=$E2E_PID
expect_painted "$HOST_ID" 400 300 "$E2E_BG_RGB" "$work/daemon.png" "--root with XSCREENSAVER_WINDOW"
xdotool windowsize "$HOST_ID" 500 260
expect_painted "$HOST_ID" 500 260 "$E2E_BG_RGB" "$work/daemon2.png" "--root window resized"
kill -TERM "$HOST_PID"
e2e_expect_exit "$MODE_PID" 0 "the host window was destroyed"

# A dense display: at MARIVELLE_SCALE=2 every pixel of the picture is a 2 x 2 block.
host_open dense 400 300
MARIVELLE_SCALE=2 e2e_start "$mode" --root --rows 20 --delay 20 --background 0x306090 --window-id "$HOST_ID"
MODE_PID=$E2E_PID
expect_painted "$HOST_ID" 400 300 306090 "$work/dense.png" "at scale 2"
convert "$work/dense.png" -sample 50% -sample 200% "png:$work/dense-blocks.png"
blocks=$(compare -metric AE "$work/dense.png" "$work/dense-blocks.png" null: 2>&1)
[ "$blocks" = 0 ] || e2e_fail "at scale 2, $blocks pixels differ from their 2 x 2 block"
kill -TERM "$MODE_PID" "$HOST_PID"
wait "$MODE_PID" 2>/dev/null

# Errors: one line each; bad values are usage errors (2), a missing window is not (1).
e2e_usage_errors "$mode" "--rows 101" "--delay 0" "--delay=x" "--background red" "--background 0x1234567" \
    "--background #12" "--background 0x12345" "--background #" "--background 0x" "--background 123456" \
    "--background ##12345" "--background #12345g" "--background=#1234567" "--background=" \
    "--window-id 0" "--window-id zz" "--root --window" "--window --window-id 7" "--bogus"
err=$(XSCREENSAVER_WINDOW=junk "$mode" --root 2>&1)
[ $? = 2 ] && [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || e2e_fail "a bad XSCREENSAVER_WINDOW: $err"
err=$("$mode" --window-id 0x1fffff0 2>&1)
[ $? = 1 ] && printf '%s\n' "$err" | grep -q "no window 0x1fffff0" || e2e_fail "a missing window: $err"
# Both spellings of a whole colour pass the options, and the missing window is the error.
for color in '#A0b0C0' 0XA0B0C0; do
    err=$("$mode" --background "$color" --window-id 0x1fffff0 2>&1)
    [ $? = 1 ] || e2e_fail "--background $color was refused: $err"
done
# Its own window, for trying it, under a window manager: painted, kept on input, and closed
# by the window manager's close request.
. "$(dirname "${E2E_LIB:-$0}")/wm.sh"
e2e_start_openbox
e2e_start "$mode" --window
MODE_PID=$E2E_PID
own_window() { OWN_ID=$(xdotool search --name '^Marivelle$' 2>/dev/null | head -1) && [ -n "$OWN_ID" ]; }
e2e_within 5 own_window || e2e_fail "--window showed no window titled Marivelle"
expect_painted "$OWN_ID" 640 480 "$E2E_BG_RGB" "$work/own.png" "--window"
e2e_wait_active "$OWN_ID" || e2e_fail "the window manager did not activate the own window"
xdotool mousemove --window "$OWN_ID" 100 100 click 1 key space mousemove --window "$OWN_ID" 300 300
e2e_expect_running "$MODE_PID" 0.5 "input ended the display mode in its own window"
xdotool key alt+F4
e2e_expect_exit "$MODE_PID" 0 "closing its own window"
echo "PASS"
