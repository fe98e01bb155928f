# Helpers for the end-to-end tests: a private Xvfb, screenshots and pixel checks, waiting
# for a process with a time limit, and a fresh profile directory. Source it from a test:
#   . "${E2E_LIB:-$(dirname "$0")/lib.sh}"
# Everything started through it is stopped when the test script exits.
# shellcheck disable=SC2034  # E2E_XVFB_PID and E2E_PID are set here for the tests to read

E2E_PIDS=()     # processes to stop at exit (Xvfb and whatever e2e_start ran)
E2E_DIRS=()     # temporary directories to remove at exit
E2E_XVFB_PID=

e2e_cleanup() {
    local i pid n
    # Newest first: the programs go before the X server they draw on.
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill -TERM "$pid" 2>/dev/null || continue
        n=0
        while _e2e_running "$pid" && [ $n -lt 20 ]; do sleep 0.05; n=$((n + 1)); done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    E2E_PIDS=()
    if [ ${#E2E_DIRS[@]} -gt 0 ]; then rm -rf "${E2E_DIRS[@]}"; fi
    E2E_DIRS=()
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# e2e_start_xvfb WxH [SCREENS]: starts Xvfb on a display it finds free itself and exports
# DISPLAY; with SCREENS, that many X screens of WxH (default 1). E2E_XVFB_ARGS, split at
# blanks, goes on the server's command line last ("-extension MIT-SHM", "-listen tcp").
e2e_start_xvfb() { _e2e_start_x xvfb "${1:-640x480}" "${2:-1}"; }

# e2e_start_xorg_dummy WxH: starts Xorg with the dummy video driver instead (RandR outputs
# DUMMY0 to DUMMY15, the first one on at WxH; more are added with xrandr). Xorg needs root:
# without it the test is skipped (exit code 77), except in CI, which runs as root and where a
# skip would hide that the test never ran.
e2e_start_xorg_dummy() {
    if [ "$(id -u)" != 0 ]; then
        [ -z "${CI:-}" ] || e2e_fail "Xorg with the dummy driver needs root, and CI must run this test"
        echo "SKIP: Xorg with the dummy driver needs root"
        exit 77
    fi
    _e2e_start_x xorg "${1:-800x600}"
}

# _e2e_xorg_conf FILE WxH: a configuration with no input devices (xdotool's XTEST ones
# remain), no VT switching, and a screen that RandR may grow.
_e2e_xorg_conf() {
    cat >"$1" <<CONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual ${2%x*} ${2#*x}
  EndSubSection
EndSection
CONF
}

# The server picks its display itself (-displayfd): it takes a number only when it could bind
# both its socket file and its abstract socket, so it never shares one with a server this
# machine cannot see in /tmp (another container on the same network, say), which a number
# chosen here by looking at /tmp could. It writes the number once it accepts connections.
_e2e_start_x() {
    local kind=$1 size=$2 screens=${3:-1} dir steps=100 s more=()
    dir=$(mktemp -d /tmp/marivelle-x.XXXXXX)
    E2E_DIRS+=("$dir")
    if [ "$kind" = xorg ]; then
        _e2e_xorg_conf "$dir/xorg.conf" "$size"
        Xorg -displayfd 3 -config "$dir/xorg.conf" -logfile "$dir/xorg.log" -noreset -nolisten tcp -novtswitch \
            -sharevts 3>"$dir/display" >/dev/null 2>&1 &
        steps=300
    else
        for ((s = 1; s < screens; s++)); do more+=(-screen "$s" "${size}x24"); done
        # shellcheck disable=SC2086  # the words of the extra arguments
        Xvfb -displayfd 3 -screen 0 "${size}x24" "${more[@]}" -noreset -nolisten tcp ${E2E_XVFB_ARGS:-} \
            3>"$dir/display" >/dev/null 2>&1 &
    fi
    local pid=$! i=0 n=
    while [ $i -lt $steps ]; do
        _e2e_running "$pid" || break
        read -r n 2>/dev/null <"$dir/display" || n=
        if [ -n "$n" ] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
            E2E_XVFB_PID=$pid
            E2E_PIDS+=("$pid")
            export DISPLAY=":$n"
            return 0
        fi
        sleep 0.05
        i=$((i + 1))
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ "$kind" = xorg ] && tail -5 "$dir/xorg.log" >&2
    e2e_fail "the X server ($kind) did not start"
}

# e2e_kill_xvfb: kills the X server as a crash would (SIGKILL) and removes what it leaves
# behind (its socket and lock file), so that the display number is free again.
e2e_kill_xvfb() {
    [ -n "$E2E_XVFB_PID" ] || return 0
    kill -KILL "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
    local n=${DISPLAY#:}
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    E2E_XVFB_PID=
}

# e2e_start CMD ARGS...: runs a command in the background, stopped at exit; its pid is left
# in E2E_PID (call it directly, not in $(...), so the process stays this shell's child).
e2e_start() {
    "$@" &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
}

# _e2e_running PID: true while the process exists and has not ended. A child that ended is
# a zombie until it is waited for, and kill -0 would still find it.
_e2e_running() {
    local stat state
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    state=${stat##*) }
    [ "${state%% *}" != Z ]
}

# e2e_wait_exit PID TIMEOUT: waits up to TIMEOUT seconds (one decimal allowed) for a child of
# this shell to end; returns its exit code, or 124 when it is still running.
e2e_wait_exit() {
    local pid=$1 timeout=${2:-10} whole tenths=0
    whole=${timeout%%.*}
    case $timeout in *.*) tenths=${timeout#*.}; tenths=${tenths:0:1} ;; esac
    local steps=$((${whole:-0} * 10 + ${tenths:-0})) n=0
    while _e2e_running "$pid"; do
        [ $n -ge $steps ] && return 124
        sleep 0.1
        n=$((n + 1))
    done
    wait "$pid" 2>/dev/null
}

# e2e_screenshot OUT.png: the whole X screen.
e2e_screenshot() {
    xwd -root -silent | convert xwd:- -alpha off "png:$1"
}

# e2e_pixel X Y [IMAGE]: the colour at (X, Y) as RRGGBB, of IMAGE or else of the screen now.
e2e_pixel() {
    local x=$1 y=$2 src=${3:-}
    if [ -z "$src" ]; then
        xwd -root -silent | convert xwd:- -crop "1x1+$x+$y" +repage -depth 8 rgb:- | od -An -tx1 |
            tr -d ' \n' | tr 'a-f' 'A-F'
    else
        convert "$src" -crop "1x1+$x+$y" +repage -depth 8 rgb:- | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F'
    fi
    echo
}

# e2e_color_count IMAGE RRGGBB: how many pixels of IMAGE have exactly that colour.
e2e_color_count() {
    local want
    want=$(echo "${2#\#}" | tr 'a-f' 'A-F')
    convert "$1" -alpha off -depth 8 -format %c histogram:info:- |
        awk -v want="#$want" '{ for (i = 1; i <= NF; i++) if ($i == want) { sub(":", "", $1); n += $1 } }
                              END { print n + 0 }'
}

# e2e_usage_errors PROGRAM COMMAND_LINE...: each command line (split at blanks) must end
# PROGRAM with exit code 2 and exactly one line on standard error.
e2e_usage_errors() {
    local prog=$1 args err rc
    shift
    for args in "$@"; do
        # shellcheck disable=SC2086  # the words of the command line
        err=$("$prog" $args 2>&1 >/dev/null)
        rc=$?
        [ "$rc" = 2 ] || e2e_fail "'$args' exited with $rc"
        [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || e2e_fail "'$args' printed: $err"
    done
}

# e2e_fresh_windir: a new empty directory for the profile files, exported as
# MARIVELLE_WINDIR and removed at exit.
e2e_fresh_windir() {
    MARIVELLE_WINDIR=$(mktemp -d /tmp/marivelle-windir.XXXXXX)
    export MARIVELLE_WINDIR
    E2E_DIRS+=("$MARIVELLE_WINDIR")
}
