#!/usr/bin/env bash
# Two monitors (Xorg with the dummy driver, the second output added with xrandr): the saver
# covers both in its background colour, the prompt shows centred on the monitor that holds
# the pointer, a click on the second monitor reaches no other client. With no output active
# the saver covers the X screen's own size.
set -u
. "$(dirname "$0")/common.sh"
: "${XPROBE:?XPROBE must name the tests X client}"

e2e_start_xorg_dummy 800x600
xrandr --addmode DUMMY1 800x600 && xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0 ||
    e2e_fail "xrandr could not add the second output"
# A query makes the dummy driver probe its outputs again; only then do they read as connected.
xrandr >/dev/null
e2e_fresh_windir
e2e_password_profile Secret

# share IMAGE X0 X1: how much of the columns X0..X1 (whole height) shows the background, in %.
share() {
    convert "$1" -crop "$(($3 - $2))x600+$2+0" +repage "$E2E_WORK/part.png"
    echo $(($(e2e_color_count "$E2E_WORK/part.png" "$E2E_BG_RGB") * 100 / (($3 - $2) * 600)))
}

# Another program's window on the second monitor, which must get nothing while the saver runs.
events=$E2E_WORK/events
e2e_start "$XPROBE" window 900 100 600 400 >"$events"
e2e_wait_line "$events" ready || e2e_fail "the test's window did not map"

xdotool mousemove 1200 300
e2e_start_saver
saver=$E2E_PID
e2e_screenshot "$E2E_WORK/both.png"
left=$(share "$E2E_WORK/both.png" 0 800) right=$(share "$E2E_WORK/both.png" 800 1600)
echo "background colour: $left% of the first monitor, $right% of the second"
[ "$left" -ge 90 ] && [ "$right" -ge 90 ] || e2e_fail "the saver does not cover both monitors"

# A click on the second monitor: the saver's, not the other window's. It brings up the prompt
# on that monitor, where the pointer is.
xdotool click 1
e2e_wait_captions 500 || e2e_fail "the click did not bring up the prompt"
e2e_screenshot "$E2E_WORK/prompt.png"
convert "$E2E_WORK/prompt.png" -crop 800x600+0+0 +repage "$E2E_WORK/first.png"
[ "$(e2e_color_count "$E2E_WORK/first.png" "$E2E_CAPTION")" = 0 ] || e2e_fail "the prompt shows on the first monitor"
geometry=$(convert "$E2E_WORK/prompt.png" -fill black +opaque "#$E2E_CAPTION" -trim -format '%w %X' info:)
read -r cw cx <<<"$geometry"
echo "prompt caption: $cw pixels wide at x=${cx#+}"
mid=$((${cx#+} + cw / 2))
[ $mid -ge 1190 ] && [ $mid -le 1210 ] || e2e_fail "the prompt is not centred on the second monitor (middle at $mid)"
xdotool mousemove 1500 550 click 1 click 3
sleep 0.3
xdotool type --delay 30 Secret
xdotool key Return
e2e_expect_exit "$saver" 0 "the password did not end the saver"
buttons=$(grep -c '^button' "$events")
[ "$buttons" = 0 ] || e2e_fail "the window on the second monitor received $buttons clicks"
keys=$(grep -c '^key' "$events")
[ "$keys" = 0 ] || e2e_fail "the window on the second monitor received $keys keys"

# The screen changes under the saver: it follows, in its background colour, and lives on.
# (The pointer stays on the first monitor: one on a monitor that goes is moved, and wakes it.)
e2e_profile
xdotool mousemove 100 100
e2e_start_saver
saver=$E2E_PID
# follows WxH WHAT: the saver window comes to cover WxH, painted to its far corner.
follows() {
    local i=0 top= far=
    while [ $i -lt 100 ]; do
        top=$("$XPROBE" top)
        far=$(e2e_pixel $((${1%x*} - 1)) $((${1#*x} - 1)))
        [ "${top#* }" = "$1+0+0" ] && [ "$far" = "$E2E_BG_RGB" ] && return 0
        _e2e_running "$saver" || e2e_fail "the saver ended when $2"
        sleep 0.05
        i=$((i + 1))
    done
    e2e_fail "when $2, the saver window is $top and the far corner $far"
}
# A mode larger than the server started with (the timings of cvt 1024 768).
xrandr --newmode big 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync && xrandr --addmode DUMMY1 big &&
    xrandr --output DUMMY1 --mode big || e2e_fail "xrandr could not grow the screen"
follows 1824x768 "the second monitor grew"
xrandr --output DUMMY1 --off || e2e_fail "xrandr could not turn the second monitor off"
follows 800x600 "the second monitor went"
xrandr --output DUMMY1 --mode 800x600 --right-of DUMMY0 || e2e_fail "xrandr could not bring the second monitor back"
follows 1600x600 "the second monitor came back"
e2e_screenshot "$E2E_WORK/back.png"
right=$(share "$E2E_WORK/back.png" 800 1600)
[ "$right" -ge 90 ] || e2e_fail "only $right% of the returned monitor shows the background"
xdotool key a
e2e_expect_exit "$saver" 0 "a key did not end the saver after the screen changes"

# No output active: the X screen keeps a size of its own, and the saver covers it.
xrandr --output DUMMY1 --off --output DUMMY0 --off && xrandr --fb 1024x768 ||
    e2e_fail "xrandr could not turn the outputs off"
e2e_profile
e2e_start_saver
saver=$E2E_PID
top=$("$XPROBE" top)
[ "${top#* }" = "1024x768+0+0" ] || e2e_fail "with no output the saver window is $top"
[ "$(e2e_pixel 1023 767)" = "$E2E_BG_RGB" ] || e2e_fail "with no output the far corner is not covered"
echo "PASS"
