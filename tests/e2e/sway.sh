# A real Wayland compositor for the end-to-end tests: Debian 13's sway, run headless in a
# cached Debian 13 root (scripts/debian-root.sh) as the root's unprivileged user, with two
# outputs; the project's own binary runs on this machine against its socket. Source it after
# common.sh:
#   . "$(dirname "$0")/sway.sh"; sway_start
# Sway runs in a mount namespace of its own, so the /proc, /dev and /sys it needs inside the
# root vanish with it however the test ends; the root's tools (swaymsg, grim, wtype, wlrctl,
# wev) run inside that namespace through sway_run.

SWAY_UID=4242
SWAY_PID=
SWAY_ROOT=
SWAY_RUN=      # the runtime directory, as seen inside the root
SWAY_HOSTRUN=  # the same, as seen here
SWAY_CANARY_LOG=

_sway_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The desktop's own colour and that of a focused window's border, which no pixel of a locked
# output may show.
SWAY_DESKTOP_RGB=FF00FF
SWAY_BORDER_RGB=285577

# sway_start: starts sway with outputs HEADLESS-1 (640x480 at 0,0) and HEADLESS-2 (800x600 at
# 640,0) and points WAYLAND_DISPLAY and XDG_RUNTIME_DIR at it; SWAY_SIZES="WxH..." gives other
# outputs instead, side by side from the left. A binding Alt+x would write the
# file "$SWAY_HOSTRUN/bound"; Alt+2 switches to workspace 2. Skipped without root. With
# SWAY_XWAYLAND=enable it runs XWayland too, its display left in SWAY_X_DISPLAY.
sway_start() {
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: the Debian 13 root and its compositor need root"
        exit 77
    fi
    SWAY_ROOT=$("$_sway_source/scripts/debian-root.sh" trixie) || e2e_fail "no Debian 13 root"
    SWAY_HOSTRUN=$(mktemp -d "$SWAY_ROOT/tmp/marivelle-sway.XXXXXX")
    E2E_DIRS+=("$SWAY_HOSTRUN")
    SWAY_RUN=${SWAY_HOSTRUN#"$SWAY_ROOT"}
    chown "$SWAY_UID:$SWAY_UID" "$SWAY_HOSTRUN"
    chmod 700 "$SWAY_HOSTRUN"
    local sizes=(${SWAY_SIZES:-640x480 800x600}) n=0 left=0 size
    for size in "${sizes[@]}"; do
        n=$((n + 1))
        echo "output HEADLESS-$n resolution $size position $left 0 bg #$SWAY_DESKTOP_RGB solid_color"
        left=$((left + ${size%x*}))
    done >"$SWAY_HOSTRUN/config"
    cat >>"$SWAY_HOSTRUN/config" <<CONF
bindsym Mod1+x exec touch $SWAY_RUN/bound
bindsym Mod1+2 workspace number 2
xwayland ${SWAY_XWAYLAND:-disable}
CONF
    setsid unshare --mount --propagation private sh -c '
        root=$1; shift
        mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount --rbind /sys "$root/sys" &&
            exec chroot "$root" "$@"' sh "$SWAY_ROOT" \
        setpriv --reuid $SWAY_UID --regid $SWAY_UID --clear-groups \
        env -i HOME=/home/tester PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$SWAY_RUN" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$SWAY_RUN/config" >"$SWAY_HOSTRUN/sway.log" 2>&1 &
    SWAY_PID=$!
    E2E_PIDS+=("$SWAY_PID")
    local i=0
    until [ -S "$SWAY_HOSTRUN/wayland-1" ] && sway_msg -t get_version >/dev/null 2>&1; do
        _e2e_running "$SWAY_PID" || e2e_fail "sway did not start: $(tail -3 "$SWAY_HOSTRUN/sway.log")"
        [ $i -lt 200 ] || e2e_fail "sway did not open its socket"
        sleep 0.05
        i=$((i + 1))
    done
    for ((i = 1; i < ${#sizes[@]}; i++)); do
        sway_msg create_output >/dev/null || e2e_fail "sway could not add output $((i + 1))"
    done
    i=0
    until [ "$(sway_outputs | wc -l)" = ${#sizes[@]} ]; do
        [ $i -lt 100 ] || e2e_fail "the outputs did not all appear"
        sleep 0.05
        i=$((i + 1))
    done
    # The saver runs as this machine's user, with a runtime directory of its own; the
    # compositor's socket is named by its path.
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/marivelle-runtime.XXXXXX)
    E2E_DIRS+=("$XDG_RUNTIME_DIR")
    SWAY_X_DISPLAY=
    if [ "${SWAY_XWAYLAND:-}" = enable ]; then
        i=0
        until SWAY_X_DISPLAY=$(cd "$SWAY_ROOT/tmp/.X11-unix" 2>/dev/null && ls X* 2>/dev/null | head -1) &&
            [ -n "$SWAY_X_DISPLAY" ]; do
            [ $i -lt 100 ] || e2e_fail "sway did not start XWayland"
            sleep 0.05
            i=$((i + 1))
        done
        SWAY_X_DISPLAY=:${SWAY_X_DISPLAY#X}
    fi
    export WAYLAND_DISPLAY=$SWAY_HOSTRUN/wayland-1 XDG_RUNTIME_DIR
    unset DISPLAY
}

# sway_run CMD ARGS...: runs a program of the root as its user, on this sway.
sway_run() {
    local sock
    sock=$(cd "$SWAY_HOSTRUN" && ls sway-ipc.*.sock 2>/dev/null | head -1)
    nsenter -t "$SWAY_PID" -m chroot "$SWAY_ROOT" setpriv --reuid $SWAY_UID --regid $SWAY_UID --clear-groups \
        env -i HOME=/home/tester PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$SWAY_RUN" WAYLAND_DISPLAY=wayland-1 \
        SWAYSOCK="$SWAY_RUN/$sock" "$@"
}

# sway_spawn CMD ARGS...: sway_run in the background, the program itself stopped at exit;
# its pid is left in SWAY_SPAWNED.
sway_spawn() {
    (
        sock=$(cd "$SWAY_HOSTRUN" && ls sway-ipc.*.sock 2>/dev/null | head -1)
        exec nsenter -t "$SWAY_PID" -m chroot "$SWAY_ROOT" setpriv --reuid $SWAY_UID --regid $SWAY_UID \
            --clear-groups env -i HOME=/home/tester PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$SWAY_RUN" \
            WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$SWAY_RUN/$sock" "$@"
    ) &
    SWAY_SPAWNED=$!
    E2E_PIDS+=("$SWAY_SPAWNED")
}

sway_msg() { sway_run swaymsg "$@"; }

# sway_windows TITLE: the windows with that title, one a line, as "TYPE SHELL" (TYPE is
# floating_con for a floating window, con for a tiled one).
sway_windows() {
    sway_msg -t get_tree | python3 -c 'import json, sys
def walk(n):
    if n.get("name") == sys.argv[1] and n.get("type") in ("con", "floating_con"):
        print(n["type"], n.get("shell"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1"
}

# sway_outputs: the active outputs, one a line, as "NAME X Y WIDTH HEIGHT".
sway_outputs() {
    sway_msg -t get_outputs -r | python3 -c 'import json, sys
for o in json.load(sys.stdin):
    r = o["rect"]
    if o.get("active", True):
        print(o["name"], r["x"], r["y"], r["width"], r["height"])'
}

# sway_shot OUTPUT FILE: a screenshot of one output.
sway_shot() {
    rm -f "$SWAY_HOSTRUN/shot.png"
    sway_run grim -o "$1" "$SWAY_RUN/shot.png" || return 1
    mv "$SWAY_HOSTRUN/shot.png" "$2"
}

# sway_canary: starts a client of the desktop that logs every key it gets, and waits until its
# window is up. sway_canary_keys prints how many key presses it has had (the release of a key
# that ended the saver goes, after the unlock, to whoever has the focus then).
sway_canary() {
    SWAY_CANARY_LOG=$SWAY_HOSTRUN/canary.log
    sway_spawn stdbuf -oL wev >"$SWAY_CANARY_LOG" 2>&1
    local i=0
    until grep -q "xdg_toplevel] configure" "$SWAY_CANARY_LOG" 2>/dev/null; do
        [ $i -lt 100 ] || e2e_fail "the canary window never appeared"
        sleep 0.05
        i=$((i + 1))
    done
}
sway_canary_keys() { grep -c "wl_keyboard] key:.*(pressed)" "$SWAY_CANARY_LOG"; }

# sway_type TEXT...: types with a new virtual keyboard (wtype's own keymap), as a keyboard
# plugged in now would. Its first keys wait a moment: the clients take the new keyboard only
# when the compositor tells them of it, and a key pressed before that reaches nobody.
sway_type() { sway_run wtype -s 300 "$@"; }

# sway_wait_locked: waits up to 10 s until both outputs show the saver's background and no
# pixel of the desktop.
sway_wait_locked() {
    local i=0
    until sway_locked_now; do
        [ $i -lt 50 ] || e2e_fail "the outputs did not show the saver (${SWAY_WHY:-})"
        _e2e_running "$E2E_PID" || e2e_fail "the saver ended before it locked"
        sleep 0.2
        i=$((i + 1))
    done
}

# sway_locked_now: true when every output shows the saver's background and none of the
# desktop; SWAY_WHY says why not.
sway_locked_now() {
    local name x y w h
    while read -r name x y w h; do
        sway_shot "$name" "$E2E_WORK/$name.png" || { SWAY_WHY="no screenshot of $name"; return 1; }
        if [ "$(e2e_color_count "$E2E_WORK/$name.png" "$SWAY_DESKTOP_RGB")" != 0 ] ||
            [ "$(e2e_color_count "$E2E_WORK/$name.png" "$SWAY_BORDER_RGB")" != 0 ]; then
            SWAY_WHY="$name shows the desktop"
            return 1
        fi
        if [ "$(e2e_color_count "$E2E_WORK/$name.png" "$E2E_BG_RGB")" -lt $((w * h / 4)) ]; then
            SWAY_WHY="$name does not show the saver's background"
            return 1
        fi
    done < <(sway_outputs)
}
