# Shared steps of the saver's end-to-end tests: a profile with a known background colour,
# starting the real saver and waiting until its window is on screen.

. "${E2E_LIB:-$(dirname "$0")/lib.sh}"

: "${MARIVELLE_BIN:?MARIVELLE_BIN must name the saver binary}"

# The background colour in the profile's 0x00BBGGRR form and as the screen shows it.
E2E_BG_COLORREF=0x00602010
E2E_BG_RGB=102060

# e2e_profile [EXTRA_LINES...]: writes control.ini with the background colour and the lines.
e2e_profile() {
    {
        printf '[ScreenSaver.Marivelle]\r\n'
        printf 'Background Color=%s\r\n' "$E2E_BG_COLORREF"
        for line in "$@"; do printf '%s\r\n' "$line"; done
    } >"$MARIVELLE_WINDIR/control.ini"
}

# e2e_start_saver [WRAPPER ARGS...]: starts `marivelle /s` (through the wrapper, which must
# exec it, when one is given) and waits until its background is on screen.
e2e_start_saver() {
    e2e_start "$@" "$MARIVELLE_BIN" /s
    local i=0
    while [ $i -lt 100 ]; do
        if [ "$(e2e_pixel 1 1)" = "$E2E_BG_RGB" ]; then return 0; fi
        _e2e_running "$E2E_PID" || e2e_fail "the saver ended before it showed its window"
        sleep 0.05
        i=$((i + 1))
    done
    e2e_fail "the saver's background never appeared"
}

# e2e_wait_grabbed: waits up to 5 s until the saver holds the keyboard and pointer grabs, so
# that a key sent next is a fresh press it must see (keys down before it takes the keyboard
# are ignored until released).
e2e_wait_grabbed() {
    local i=0
    until [ "$("${XPROBE:?XPROBE must name the tests X client}" grab | tr '\n' ' ')" = "keyboard AlreadyGrabbed pointer AlreadyGrabbed " ]; do
        [ $i -lt 100 ] || e2e_fail "the saver did not take the keyboard and pointer"
        sleep 0.05
        i=$((i + 1))
    done
}

# e2e_expect_running PID SECONDS: the process must still run after SECONDS.
e2e_expect_running() {
    sleep "$2"
    _e2e_running "$1" || e2e_fail "$3"
}

# e2e_expect_exit PID CODE: the process must end within 5 s with CODE.
e2e_expect_exit() {
    local rc=0
    e2e_wait_exit "$1" 5 || rc=$?
    [ "$rc" = 124 ] && e2e_fail "$3 (still running after 5 s)"
    [ "$rc" = "$2" ] || e2e_fail "$3 (exit code $rc, wanted $2)"
}

# A scratch directory for screenshots, removed at exit.
E2E_WORK=$(mktemp -d) && E2E_DIRS+=("$E2E_WORK")

# The active caption's dark blue shows while a prompt or notice is up: e2e_captions counts
# its pixels on the screen now, e2e_wait_captions MIN waits until at least MIN show, and
# e2e_wait_no_captions until none do (5 s at most).
E2E_CAPTION=000080
e2e_captions() {
    e2e_screenshot "$E2E_WORK/now.png"
    e2e_color_count "$E2E_WORK/now.png" "$E2E_CAPTION"
}
e2e_wait_captions() {
    local i=0
    while [ $i -lt 100 ]; do
        [ "$(e2e_captions)" -ge "$1" ] && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}
e2e_wait_no_captions() {
    local i=0
    while [ $i -lt 100 ]; do
        [ "$(e2e_captions)" = 0 ] && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# e2e_password_profile PASSWORD [EXTRA_LINES...]: a protected profile with that password.
e2e_password_profile() {
    local stored
    stored=$(printf '%s\n' "$1" | "${MARIVELLE_TOOL:?MARIVELLE_TOOL must name the tool binary}" scramble | sed 's/../\\x&/g')
    shift
    e2e_profile "PWProtected=1" "$@"
    printf '[ScreenSaver]\r\nPassword=%b\r\n' "$stored" >>"$MARIVELLE_WINDIR/control.ini"
}

# e2e_start_config: starts the configuration dialog (its pid in E2E_PID), waits for it to be
# drawn and leaves its top-left corner on the screen in CX and CY.
e2e_start_config() {
    e2e_start "$MARIVELLE_BIN" /c
    e2e_wait_windows "$E2E_PID" 1 || e2e_fail "no configuration dialog appeared"
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --pid "$E2E_PID" | head -1)")"
    CX=$X CY=$Y
    sleep 0.3
}

# e2e_window_count PID: how many windows of the process are on the screen (each top-level
# window of the configuration mode is a window of the desktop's own).
e2e_window_count() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }

# e2e_wait_windows PID N: waits up to 3 s until the process shows N windows, then a moment
# for them to be drawn.
e2e_wait_windows() {
    local i=0
    while [ $i -lt 60 ]; do
        [ "$(e2e_window_count "$1")" = "$2" ] && { sleep 0.2; return 0; }
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# e2e_wait_window REGEX: prints the id of the first window on screen whose title matches,
# waiting up to 5 s for it to map.
e2e_wait_window() {
    local i=0 id
    while [ $i -lt 100 ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# e2e_dialog_window: waits for the window titled "Marivelle" and prints its id.
e2e_dialog_window() { e2e_wait_window '^Marivelle$'; }

# e2e_exit_ms PID LIMIT_S: waits up to LIMIT_S seconds for a child of this shell to end; sets
# E2E_EXIT_MS to how long it took and E2E_EXIT_RC to its exit code (124: still running).
# Call it directly, not in $(...): only this shell can collect its child's exit code.
e2e_exit_ms() {
    local start now limit=$(($2 * 1000))
    start=$(date +%s%N)
    E2E_EXIT_RC=124
    while _e2e_running "$1"; do
        now=$(date +%s%N)
        E2E_EXIT_MS=$(((now - start) / 1000000))
        [ "$E2E_EXIT_MS" -ge $limit ] && return
        sleep 0.01
    done
    now=$(date +%s%N)
    E2E_EXIT_MS=$(((now - start) / 1000000))
    wait "$1" 2>/dev/null
    E2E_EXIT_RC=$?
}

# e2e_until SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds; 1 when it has not
# within SECONDS.
e2e_until() {
    local tries=$(($1 * 5)) i=0
    shift
    until "$@"; do
        [ $i -lt $tries ] || return 1
        sleep 0.2
        i=$((i + 1))
    done
}

# e2e_wait_line FILE TEXT: waits up to 5 s until a line of FILE holds TEXT.
e2e_wait_line() {
    local i=0
    until grep -q "$2" "$1" 2>/dev/null; do
        [ $i -lt 100 ] || return 1
        sleep 0.05
        i=$((i + 1))
    done
}
