# Steps for the end-to-end tests under a window manager: starting openbox or icewm on the test's
# display and reading what the window manager knows of the windows. Source it after
# common.sh.

# e2e_within SECONDS CMD ARGS...: runs CMD every 50 ms until it succeeds; false if it never
# did within SECONDS (whole seconds).
e2e_within() {
    local steps=$(($1 * 20)) i=0
    shift
    while [ $i -lt $steps ]; do
        "$@" && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

_e2e_wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# e2e_start_openbox: starts openbox and waits until it manages the screen.
e2e_start_openbox() {
    local home
    home=$(mktemp -d /tmp/marivelle-openbox.XXXXXX)
    E2E_DIRS+=("$home")
    # A private home: no user's openbox settings, and nothing written into theirs.
    HOME=$home XDG_CONFIG_HOME=$home e2e_start openbox --sm-disable >/dev/null 2>&1
    e2e_within 5 _e2e_wm_running || e2e_fail "openbox did not start"
}

# e2e_start_icewm: starts icewm (the window manager alone, no session) and waits until it
# manages the screen.
e2e_start_icewm() {
    local home
    home=$(mktemp -d /tmp/marivelle-icewm.XXXXXX)
    E2E_DIRS+=("$home")
    HOME=$home XDG_CONFIG_HOME=$home e2e_start icewm >/dev/null 2>&1
    e2e_within 5 _e2e_wm_running || e2e_fail "icewm did not start"
}

_e2e_unmapped() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# e2e_wait_gone ID: waits up to 5 s for the window to unmap or go.
e2e_wait_gone() { e2e_within 5 _e2e_unmapped "$1"; }

# _e2e_hex ID: the window id as _NET_ properties print it (0x-prefixed hex, no zeros in front).
_e2e_hex() { printf '0x%x' "$1"; }

# e2e_active: the id the window manager names as active, as a decimal number.
e2e_active() {
    local hex
    hex=$(xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$hex" ] && echo $((hex))
}

_e2e_is_active() { [ "$(e2e_active)" = "$(($1))" ]; }

# e2e_wait_active ID: waits up to 5 s for the window to be the active one.
e2e_wait_active() { e2e_within 5 _e2e_is_active "$1"; }

# e2e_wm_name ID: the window's UTF-8 title.
e2e_wm_name() { xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# e2e_geometry ID: sets X Y WIDTH HEIGHT to where the window is on the screen.
e2e_geometry() {
    local info
    info=$(xwininfo -id "$1") || return 1
    X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/.*Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/.*Height: *//p' <<<"$info")
}

_e2e_at() { e2e_geometry "$1" && [ "$X" = "$2" ] && [ "$Y" = "$3" ]; }

# e2e_wait_geometry ID X Y: waits up to 5 s for the window's top-left corner to be at X, Y.
e2e_wait_geometry() { e2e_within 5 _e2e_at "$@"; }

# e2e_click ID X Y: a left click at (X, Y) inside the window.
e2e_click() {
    e2e_geometry "$1" || e2e_fail "window $1 is gone"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# e2e_expect_over INNER OUTER WHAT: INNER's centre lies inside OUTER.
e2e_expect_over() {
    e2e_geometry "$2" || e2e_fail "window $2 is gone"
    local ox=$X oy=$Y ow=$WIDTH oh=$HEIGHT
    e2e_geometry "$1" || e2e_fail "$3 is gone"
    local cx=$((X + WIDTH / 2)) cy=$((Y + HEIGHT / 2))
    [ $cx -ge $ox ] && [ $cx -lt $((ox + ow)) ] && [ $cy -ge $oy ] && [ $cy -lt $((oy + oh)) ] ||
        e2e_fail "$3 opened at ${X},$Y (${WIDTH}x$HEIGHT), not over its owner at ${ox},$oy (${ow}x$oh)"
}

# e2e_expect_transient ID OWNER WHAT: a dialog the window manager knows belongs to OWNER.
e2e_expect_transient() {
    local props
    props=$(xprop -id "$1" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE)
    grep -q "WM_TRANSIENT_FOR(WINDOW): window id # $(_e2e_hex "$2")\$" <<<"$props" ||
        e2e_fail "$3 is not transient for its owner: $props"
    grep -q "_NET_WM_WINDOW_TYPE_DIALOG" <<<"$props" || e2e_fail "$3 is not a dialog: $props"
}

# e2e_expect_above UPPER LOWER WHAT: UPPER comes after LOWER in the window manager's
# stacking order (bottom first).
e2e_expect_above() {
    local order upper lower i=0 w
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    for w in $order; do
        [ $((w)) = $(($1)) ] && upper=$i
        [ $((w)) = $(($2)) ] && lower=$i
        i=$((i + 1))
    done
    [ -n "${upper:-}" ] && [ -n "${lower:-}" ] && [ "$upper" -gt "$lower" ] ||
        e2e_fail "$3 is not above its owner (stacking, bottom first: $order)"
}
