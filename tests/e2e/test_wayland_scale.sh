#!/usr/bin/env bash
# The presentation scale under the Wayland lock: an output shows each of the saver's pixels
# as a block of its own scale, unless MARIVELLE_SCALE asks for another, as on X. Seen on the
# prompt: its caption covers four times the pixels at scale 2 that it covers at scale 1, and
# the whole output is then made of 2 by 2 blocks; a scale too large for the prompt comes down.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"

SWAY_SIZES="1024x768 800x600" sway_start
e2e_fresh_windir
e2e_password_profile secret
work=$E2E_WORK

# prompt_captions OUTPUT_SCALE MARIVELLE_SCALE (0: unset): locks with that scale on the first
# output, brings up the prompt there and prints how many caption pixels it shows; the
# screenshot is left in $work/p.png. The right password then ends the saver.
prompt_captions() {
    sway_msg output HEADLESS-1 scale "$1" >/dev/null
    if [ "$2" = 0 ]; then unset MARIVELLE_SCALE; else export MARIVELLE_SCALE=$2; fi
    e2e_start "$MARIVELLE_BIN" /s 2>"$work/err"
    local saver=$E2E_PID n=0 i=0
    sway_wait_locked
    sway_type x
    until n=$(sway_shot HEADLESS-1 "$work/p.png" && e2e_color_count "$work/p.png" "$E2E_CAPTION") && [ "$n" -ge 500 ]; do
        [ $i -lt 25 ] || e2e_fail "scale $1, MARIVELLE_SCALE=$2: no prompt on the first output"
        sleep 0.2
        i=$((i + 1))
    done
    sleep 0.3  # the prompt fully drawn
    sway_shot HEADLESS-1 "$work/p.png"
    e2e_color_count "$work/p.png" "$E2E_CAPTION"
    sway_type secret
    sway_type -k Return
    e2e_expect_exit "$saver" 0 "scale $1, MARIVELLE_SCALE=$2: the right password did not end the saver"
    [ -s "$work/err" ] && e2e_fail "scale $1, MARIVELLE_SCALE=$2: the saver printed: $(cat "$work/err")"
    unset MARIVELLE_SCALE
}
blocks() {  # blocks FILE: true when every 2 by 2 block of FILE is one colour
    convert "$1" -sample 50% -sample 200% "$work/blocks.png"
    [ "$(compare -metric AE "$1" "$work/blocks.png" null: 2>&1)" = 0 ]
}

one=$(prompt_captions 1 0)
blocks "$work/p.png" && e2e_fail "at scale 1 the output shows blocks of 2 by 2"
asked=$(prompt_captions 1 2)
[ "$asked" = $((one * 4)) ] || e2e_fail "MARIVELLE_SCALE=2: $asked caption pixels, wanted $((one * 4))"
blocks "$work/p.png" || e2e_fail "MARIVELLE_SCALE=2 does not show the picture in blocks of 2 by 2"
own=$(prompt_captions 2 0)
[ "$own" = $((one * 4)) ] || e2e_fail "an output of scale 2: $own caption pixels, wanted $((one * 4))"
lowered=$(prompt_captions 2 1)
[ "$lowered" = "$one" ] || e2e_fail "MARIVELLE_SCALE=1 on an output of scale 2: $lowered caption pixels, wanted $one"
blocks "$work/p.png" && e2e_fail "MARIVELLE_SCALE=1 on an output of scale 2 shows blocks of 2 by 2"
[ "$(identify -format %wx%h "$work/p.png")" = 1024x768 ] || e2e_fail "the output of scale 2 is not 1024x768 pixels"
# A scale at which the prompt would not fit comes down to the largest at which it does, as on
# X: the prompt is then whole, its caption the first one's times a square.
fitted=$(prompt_captions 1 8)
s=1
while [ $((one * (s + 1) * (s + 1))) -le "$fitted" ]; do s=$((s + 1)); done
[ "$fitted" = $((one * s * s)) ] && [ $s -ge 2 ] && [ $s -lt 8 ] ||
    e2e_fail "MARIVELLE_SCALE=8 on 1024x768: $fitted caption pixels, not a whole prompt at a scale that fits"
echo "PASS"
