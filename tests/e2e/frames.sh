# The frames the real saver shows, pixel for pixel against the tool's headless render of the
# same settings. The saver runs with its calendar clock fixed (tests/e2e/fixed_clock.cpp
# preloaded), so its dancers start where the render's do; how many ticks it has run by the
# time of a screenshot is bounded by the time since it started, and the check looks for them
# below that bound. Source it after common.sh.
: "${MARIVELLE_TOOL:?MARIVELLE_TOOL must name the tool binary}"
: "${FIXED_CLOCK:?FIXED_CLOCK must name the fixed calendar clock library}"

FRAMES_CLOCK=86400
FRAMES_PERIOD=40  # ms, the profile's refresh speed: a few dozen ticks to look through
FRAMES_T0=0

# frames_profile PASSWORD ROWS: a protected profile with that many rows at FRAMES_PERIOD.
frames_profile() { e2e_password_profile "$1" "Trelvos=$2" "Refresh Speed=$FRAMES_PERIOD"; }

# frames_start [WRAPPER ARGS...]: starts the saver (pid in E2E_PID) with the clock fixed,
# as e2e_start would, and notes when.
frames_start() {
    FRAMES_T0=$(date +%s%N)
    MARIVELLE_TEST_CLOCK=$FRAMES_CLOCK LD_PRELOAD=$FIXED_CLOCK e2e_start "$@" "$MARIVELLE_BIN" /s
}

# frames_bound: the most ticks the saver can have run by now.
frames_bound() { echo $((($(date +%s%N) - FRAMES_T0) / 1000000 / FRAMES_PERIOD + 1)); }

# frames_ticks SHOT SCREEN ROWS BOUND [AREA SCALE]: the number of ticks, BOUND or fewer,
# after which the render of a screen of SCREEN (WxH) shows exactly SHOT, or nothing when no
# number does. With AREA (WxH+X+Y) the shot is that part of the screen, shown at SCALE.
frames_ticks() {
    local shot=$1 size=$2 rows=$3 k=$4 area=${5:-} scale=${6:-1} dir=$E2E_WORK/frames
    mkdir -p "$dir"
    convert "$shot" -alpha off "png24:$dir/shot.png"
    [ -n "$area" ] || area=$size+0+0
    while [ "$k" -ge 0 ]; do
        "$MARIVELLE_TOOL" render --size "$size" --rows "$rows" --clock "$FRAMES_CLOCK" --ticks "$k" \
            --out "$dir/render.png" >/dev/null || return 1
        convert "$dir/render.png" -crop "$area" +repage -sample "$((scale * 100))%" "png24:$dir/part.png"
        if [ "$(compare -metric AE "$dir/shot.png" "$dir/part.png" null: 2>&1)" = 0 ]; then
            echo "$k"
            return
        fi
        k=$((k - 1))
    done
}

# frames_check WHAT TAKE SCREEN ROWS [AREA SCALE]: TAKE FILE makes a screenshot; it must
# show a frame of the render. A screenshot taken while a frame was being put on screen shows
# parts of two, so a mismatch is taken again, twice at most; a wrong picture never matches.
frames_check() {
    local what=$1 take=$2 size=$3 rows=$4 area=${5:-} scale=${6:-1} bound ticks
    for _ in 1 2 3; do
        "$take" "$E2E_WORK/frame.png" || e2e_fail "$what: no screenshot"
        bound=$(frames_bound)
        ticks=$(frames_ticks "$E2E_WORK/frame.png" "$size" "$rows" "$bound" "$area" "$scale") ||
            e2e_fail "$what: the tool could not render $size"
        if [ -n "$ticks" ]; then
            echo "$what: the render after $ticks ticks (at most $bound), pixel for pixel"
            return 0
        fi
    done
    cp "$E2E_WORK/frame.png" "/tmp/marivelle-frames-$$.png"
    e2e_fail "$what: no render of up to $bound ticks matches the screen (kept in /tmp/marivelle-frames-$$.png)"
}
