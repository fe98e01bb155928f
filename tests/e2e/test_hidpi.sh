#!/usr/bin/env bash
# A dense screen: at MARIVELLE_SCALE=2 on 3840x2160 the configuration dialog, and the
# saver's password prompt, are the pictures they show on 1920x1080, each pixel as a 2 x 2
# block, at twice the place; a click lands where the user sees the control.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/wm.sh"

shots=$(mktemp -d /tmp/marivelle-hidpi.XXXXXX)
E2E_DIRS+=("$shots")

# show SIZE SCALE NAME STEP: the configuration dialog on an X screen of SIZE at SCALE, then
# STEP with its window id (in a subshell, with a display of its own).
show() (
    E2E_PIDS=()
    E2E_DIRS=()
    trap e2e_cleanup EXIT
    e2e_start_xvfb "$1"
    e2e_fresh_windir
    MARIVELLE_SCALE=$2 e2e_start "$MARIVELLE_BIN" /c
    local id
    id=$(e2e_wait_window '^Marivelle$') || e2e_fail "no configuration dialog at scale $2"
    sleep 0.3
    e2e_geometry "$id"
    echo "$X $Y $WIDTH $HEIGHT" >"$shots/$3.geometry"
    "$4" "$id"
)

# Where the prompt is in a screenshot, as WxH+X+Y: its frame and caption bar have the
# active caption's colour, which nothing else on the screen has.
prompt_area() { convert "$1" -fill black +opaque "#$E2E_CAPTION" -format '%@' info:; }

# saver SIZE SCALE STEP: the protected saver on an X screen of SIZE at SCALE with its prompt
# up, then STEP.
saver() (
    E2E_PIDS=()
    E2E_DIRS=()
    trap e2e_cleanup EXIT
    e2e_start_xvfb "$1"
    e2e_fresh_windir
    e2e_password_profile Secret "Trelvos=30"
    MARIVELLE_SCALE=$2 e2e_start_saver
    xdotool key shift
    e2e_wait_captions 500 || e2e_fail "no password prompt at scale $2"
    sleep 0.2
    "$3"
)

prompt_1080p() {
    e2e_screenshot "$shots/saver-small.png"
    local area
    area=$(prompt_area "$shots/saver-small.png")
    echo "$area" >"$shots/prompt.area"
    convert "$shots/saver-small.png" -crop "$area" +repage -scale 200% "png:$shots/prompt-small2.png"
}

prompt_4k() {
    local i=0 diff= area
    while [ $i -lt 30 ]; do
        e2e_screenshot "$shots/saver-large.png"
        area=$(prompt_area "$shots/saver-large.png")
        convert "$shots/saver-large.png" -crop "$area" +repage "png:$shots/prompt-large.png"
        diff=$(compare -metric AE "$shots/prompt-small2.png" "$shots/prompt-large.png" null: 2>&1)
        [ "$diff" = 0 ] && break
        sleep 0.1
        i=$((i + 1))
    done
    echo "$area" >"$shots/prompt-large.area"
    [ -n "${E2E_SHOT_DIR:-}" ] && cp "$shots/saver-small.png" "$shots/saver-large.png" "$E2E_SHOT_DIR/"
    [ "$diff" = 0 ] || e2e_fail "the prompt at scale 2 differs from the 1080p one scaled by two in $diff pixels"
}

window_shot() { xwd -id "$1" -silent | convert xwd:- -alpha off "png:$2"; }

at_1080p() {
    window_shot "$1" "$shots/small.png"
    convert "$shots/small.png" -scale 200% "png:$shots/small2.png"
}

# The caret blinks in the dialog's first field: one of a few looks shows it as the 1080p
# picture did.
at_4k() {
    local i=0 diff=
    while [ $i -lt 30 ]; do
        window_shot "$1" "$shots/large.png"
        diff=$(compare -metric AE "$shots/small2.png" "$shots/large.png" null: 2>&1)
        [ "$diff" = 0 ] && break
        sleep 0.1
        i=$((i + 1))
    done
    [ -n "${E2E_SHOT_DIR:-}" ] && cp "$shots/small.png" "$shots/large.png" "$E2E_SHOT_DIR/"
    [ "$diff" = 0 ] || e2e_fail "the dialog at scale 2 differs from the 1080p one scaled by two in $diff pixels"
    # "Password Protected", clicked where it shows, enables "Set Password...": its text turns black.
    local before
    before=$(e2e_color_count "$shots/large.png" 000000)
    e2e_geometry "$1"
    xdotool mousemove $((X + 2 * 377)) $((Y + 2 * 220)) click 1
    i=0
    while [ $i -lt 50 ]; do
        window_shot "$1" "$shots/clicked.png"
        [ "$(e2e_color_count "$shots/clicked.png" 000000)" -gt "$before" ] && return 0
        sleep 0.1
        i=$((i + 1))
    done
    e2e_fail "a click at scale 2 did not reach the check box"
}

# largest ASKED W H SW SH: the largest scale up to ASKED at which W x H fits SW x SH.
largest() {
    local s=$1
    while [ "$s" -gt 1 ] && { [ $(($2 * s)) -gt "$4" ] || [ $(($3 * s)) -gt "$5" ]; }; do s=$((s - 1)); done
    echo "$s"
}

# fits SIZE DPI SCALE [PANEL]: the configuration dialog on an X screen of SIZE with Xft.dpi DPI
# (0: none) and MARIVELLE_SCALE (0: unset) opens at the largest scale that fits, wholly on it;
# with PANEL (pixels), a panel along the top takes that much of the screen from windows.
fits() (
    E2E_PIDS=()
    E2E_DIRS=()
    trap e2e_cleanup EXIT
    e2e_start_xvfb "$1"
    [ "$2" = 0 ] || echo "Xft.dpi: $2" | xrdb -merge
    local id asked s sw=${1%x*} sh=${1#*x} panel=${4:-0}
    [ "$panel" = 0 ] || xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, $panel, $sw, $((sh - panel))"
    e2e_fresh_windir
    if [ "$3" = 0 ]; then unset MARIVELLE_SCALE; else export MARIVELLE_SCALE=$3; fi
    e2e_start "$MARIVELLE_BIN" /c
    id=$(e2e_wait_window '^Marivelle$') || e2e_fail "$1 dpi $2 scale $3: no configuration dialog"
    sleep 0.2
    e2e_geometry "$id"
    asked=$3
    [ "$asked" = 0 ] && asked=$(($2 / 96)) && [ "$asked" -lt 1 ] && asked=1
    s=$(largest "$asked" "$bw" "$bh" "$sw" $((sh - panel)))
    [ "$WIDTH x $HEIGHT" = "$((s * bw)) x $((s * bh))" ] ||
        e2e_fail "$1 dpi $2 scale $3: the dialog is ${WIDTH}x$HEIGHT, not scale $s of ${bw}x$bh"
    if [ "$X" -lt 0 ] || [ "$Y" -lt "$panel" ] || [ $((X + WIDTH)) -gt "$sw" ] || [ $((Y + HEIGHT)) -gt "$sh" ]; then
        e2e_fail "$1 dpi $2 scale $3: the dialog at $X,$Y ${WIDTH}x$HEIGHT is not wholly in the room left"
    fi
)

# prompt_fits SIZE SCALE: the saver's prompt shows at the largest scale that fits, wholly on
# the screen.
prompt_fits() {
    e2e_screenshot "$shots/fit.png"
    local area w h x y s sw=${SIZE%x*} sh=${SIZE#*x}
    area=$(prompt_area "$shots/fit.png")
    IFS='x+' read -r w h x y <<<"$area"
    s=$(largest "$ASKED" "$pw" "$ph" "$sw" "$sh")
    [ "${w}x$h" = "$((s * pw))x$((s * ph))" ] ||
        e2e_fail "$SIZE scale $ASKED: the prompt is ${w}x$h, not scale $s of ${pw}x$ph"
    if [ $((x + w)) -gt "$sw" ] || [ $((y + h)) -gt "$sh" ]; then
        e2e_fail "$SIZE scale $ASKED: the prompt at $area is not wholly on the screen"
    fi
}

show 1920x1080 1 small at_1080p || exit 1
show 3840x2160 2 large at_4k || exit 1
read -r sx sy sw sh <"$shots/small.geometry"
read -r lx ly lw lh <"$shots/large.geometry"
[ "$lx $ly $lw $lh" = "$((2 * sx)) $((2 * sy)) $((2 * sw)) $((2 * sh))" ] ||
    e2e_fail "at scale 2 the dialog is at ${lx},$ly ${lw}x$lh, not twice ${sx},$sy ${sw}x$sh"

saver 1920x1080 1 prompt_1080p || exit 1
saver 3840x2160 2 prompt_4k || exit 1
IFS='x+' read -r pw ph px py <"$shots/prompt.area"
[ "$(cat "$shots/prompt-large.area")" = "$((2 * pw))x$((2 * ph))+$((2 * px))+$((2 * py))" ] ||
    e2e_fail "at scale 2 the prompt is at $(cat "$shots/prompt-large.area"), not twice $(cat "$shots/prompt.area")"

# A scale never makes a window larger than its screen: representative screens, font
# resolutions and asked-for scales (the arithmetic's whole table is a unit test).
bw=$sw bh=$sh
for c in "1024x768 192 0" "1024x768 0 2" "1366x768 0 3" "3840x2160 288 0" "3840x2160 0 8" "1366x768 0 2 168"; do
    # shellcheck disable=SC2086  # the case's words
    fits $c || exit 1
done
for c in "1024x768 8" "3840x2160 8"; do
    read -r SIZE ASKED <<<"$c"
    saver "$SIZE" "$ASKED" prompt_fits || exit 1
done
echo "PASS"
