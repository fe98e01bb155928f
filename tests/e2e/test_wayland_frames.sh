#!/usr/bin/env bash
# What the saver shows under the Wayland lock is, pixel for pixel, a frame of the tool's
# headless render with the same settings and clock: each output shows its part of the
# picture of the outputs' layout, enlarged by its own scale, with a few rows and with 100,
# and after a wrong password's prompt and notice have come and gone.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/sway.sh"
. "$(dirname "$0")/frames.sh"

SWAY_SIZES="1024x768 800x600" sway_start
sway_msg output HEADLESS-2 scale 2 >/dev/null
e2e_fresh_windir

# layout: the outputs as "NAME X Y WIDTH HEIGHT SCALE", in the layout's own units.
layout() {
    sway_msg -t get_outputs -r | python3 -c 'import json, sys
for o in json.load(sys.stdin):
    r = o["rect"]
    print(o["name"], r["x"], r["y"], r["width"], r["height"], int(o["scale"]))'
}
scaled() { [ "$(layout | awk '$1 == "HEADLESS-2" { print $6 }')" = 2 ]; }
e2e_until 5 scaled || e2e_fail "the second output did not take scale 2"
# The picture spans the layout, which starts at 0,0 here.
size=$(layout | awk '{ if ($2 + $4 > w) w = $2 + $4; if ($3 + $5 > h) h = $3 + $5 } END { print w "x" h }')

# outputs WHAT ROWS: every output shows its part of one frame of the render.
outputs() {
    local name x y w h s
    while read -r name x y w h s; do
        take() { sway_shot "$name" "$1"; }
        frames_check "$1, $name" take "$size" "$2" "${w}x$h+$x+$y" "$s"
    done < <(layout)
}

# captions: how many caption pixels the first output shows.
captions() { sway_shot HEADLESS-1 "$E2E_WORK/c.png" && e2e_color_count "$E2E_WORK/c.png" "$E2E_CAPTION"; }
captions_at_least() { [ "$(captions)" -ge "$1" ]; }
no_captions() { [ "$(captions)" = 0 ]; }

for rows in 25 100; do
    frames_profile secret $rows
    frames_start
    saver=$E2E_PID
    sway_wait_locked
    outputs "$rows rows" $rows
    # A wrong password: the prompt and then the notice cover the animation, and go.
    sway_type -k Shift_L
    e2e_until 5 captions_at_least 500 || e2e_fail "no prompt"
    sway_type wrong -k Return
    sleep 0.5
    sway_type -k Return
    e2e_until 5 no_captions || e2e_fail "the notice's OK did not end both dialogs"
    outputs "$rows rows, after the prompt and the notice" $rows
    sway_type -k Shift_L
    e2e_until 5 captions_at_least 500 || e2e_fail "no second prompt"
    sway_type secret -k Return
    e2e_expect_exit "$saver" 0 "the password did not end the saver ($rows rows)"
done
echo "PASS"
