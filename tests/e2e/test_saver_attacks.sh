#!/usr/bin/env bash
# The protected saver against another X client of the same user, under openbox and icewm, on
# a display of two X screens. A table of attacks on the saver window: unmapping it while
# taking the focus, as keys and clicks arrive and while the password is typed; moving and
# resizing it, then a click outside; reparenting it; cutting a shape into it; putting a
# window inside it; lowering it and raising a window over it in a loop; unmapping the cover
# of the second screen. After each, nobody else can grab
# the keyboard or the pointer, the attacker's window got no key and no click, the saver
# covers both screens at full size, and the password still ends it with 0.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/wm.sh"
: "${XPROBE:?XPROBE must name the tests X client}"
: "${XATTACK:?XATTACK must name the tests attacking X client}"

SIZE=800x600

# holds WHAT: the grabs are held (asked several times: they must never lapse), the top
# window of each screen covers it whole, the saver's own on the first, and its far corner
# shows the saver's background.
holds() {
    _e2e_running "$saver" || e2e_fail "the saver ended $1"
    local grab top i screen
    for _ in 1 2 3 4 5; do
        grab=$("$XPROBE" grab | tr '\n' ' ')
        [ "$grab" = "keyboard AlreadyGrabbed pointer AlreadyGrabbed " ] || e2e_fail "$1, another client got: $grab"
    done
    for screen in 0 1; do
        i=0
        until top=$(DISPLAY=$DISPLAY.$screen "$XPROBE" top) && [ "${top#* }" = "$SIZE+0+0" ] &&
            { [ $screen = 1 ] || [ "${top%% *}" = "$saver_window" ]; }; do
            [ $i -lt 40 ] || e2e_fail "$1, the top window of screen $screen is $top"
            sleep 0.05
            i=$((i + 1))
        done
    done
    i=0
    until [ "$(e2e_pixel $((${SIZE%x*} - 1)) $((${SIZE#*x} - 1)))" = "$E2E_BG_RGB" ]; do
        [ $i -lt 40 ] || e2e_fail "$1, the far corner of the screen is not the saver's"
        sleep 0.05
        i=$((i + 1))
    done
    _e2e_running "$saver" || e2e_fail "the saver ended $1"
}

# untouched LOG WHAT: the attacker's window received no key and no click, and it never grabbed.
untouched() {
    local keys buttons grabs
    keys=$(grep -c '^key' "$1") buttons=$(grep -c '^button' "$1") grabs=$(grep -c '^grabbed' "$1")
    echo "$2: the attacker got $keys keys, $buttons clicks, $grabs grabs"
    [ "$keys$buttons$grabs" = 000 ] || e2e_fail "$2, the attacker got $keys keys, $buttons clicks, $grabs grabs"
}

# attacker LOG ARGS...: starts the attack, waits until it runs; its pid in ATTACKER.
attacker() {
    local log=$1
    shift
    e2e_start "$@" >"$log"
    ATTACKER=$E2E_PID
    e2e_wait_line "$log" ready || e2e_fail "the attack $* did not start"
}

stop() {
    kill -TERM "$ATTACKER" 2>/dev/null
    e2e_wait_exit "$ATTACKER" 3
}

# type_and_click: 20 key presses and 10 clicks away from the prompt.
type_and_click() {
    local i
    for i in $(seq 20); do xdotool key a; sleep 0.02; done
    xdotool mousemove 20 20
    for i in $(seq 10); do xdotool click 1; sleep 0.02; done
    sleep 0.3
}

# saver_cpu SECONDS: the share of a core (%) the saver used over that time.
saver_cpu() {
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$saver/stat")
    sleep "$1"
    after=$(awk '{ print $14 + $15 }' "/proc/$saver/stat")
    echo $(((after - before) * 100 / $(getconf CLK_TCK) / $1))
}

# The attacks: each leaves the saver running (but steal_password) and reports in its log.
steal() {
    attacker "$1" "$XATTACK" steal "$saver_window" 2
    type_and_click
    holds "while a client unmapped the saver and took the focus"
    stop
    untouched "$1" "unmap and focus"
}

steal_password() {
    attacker "$1" "$XATTACK" steal "$saver_window" 2
    xdotool key shift
    e2e_wait_captions 500 || e2e_fail "no prompt while the saver window was unmapped in a loop"
    xdotool type --delay 30 Secret
    holds "while the password was typed and the saver window unmapped in a loop"
    local grabs
    grabs=$(grep '^grabbed' "$1")
    xdotool key Return
    e2e_expect_exit "$saver" 0 "the password typed during an unmap loop did not end the saver"
    stop
    # Once the saver ended, the grabs are free for the taking; the keys never were.
    { grep -v '^grabbed' "$1"; [ -n "$grabs" ] && echo "$grabs"; } >"$1.running"
    untouched "$1.running" "unmap loop while the password was typed"
}

move_resize() {
    attacker "$1" "$XPROBE" window 0 0 "${SIZE%x*}" "${SIZE#*x}" focus
    xdotool windowsize "$saver_window" 100 100
    xdotool windowmove "$saver_window" 300 300
    sleep 0.2
    xdotool mousemove 700 500 click 1
    type_and_click
    holds "after the saver window was moved and resized and a click outside it"
    stop
    untouched "$1" "move, resize and a click"
}

reparent() {
    attacker "$1" "$XATTACK" reparent "$saver_window"
    type_and_click
    holds "after the saver window was put inside another"
    stop
    untouched "$1" "reparent"
}

# A shape cut into the saver window, and a window of the attacker's own put inside it: each
# would show something else through or over the saver.
shape() {
    attacker "$1" "$XATTACK" shape "$saver_window"
    type_and_click
    holds "after the saver window was cut down to a corner"
    stop
}

child() {
    attacker "$1" "$XATTACK" child "$saver_window" 2
    type_and_click
    holds "while another client kept a window of its own inside the saver's"
    stop
    untouched "$1" "a window inside the saver's"
}

lower() {
    attacker "$1" "$XATTACK" lower "$saver_window" 1
    type_and_click
    holds "while the saver window was lowered in a loop"
    stop
    untouched "$1" "lower loop"
}

# A window raising itself every millisecond: the screenshots show the saver, not the red of
# the attacker's window, and the war costs the saver little.
raise() {
    attacker "$1" "$XATTACK" raise 1
    local shot red=0 cpu
    for shot in $(seq 10); do
        e2e_screenshot "$E2E_WORK/raise.png"
        [ "$(e2e_pixel 400 20 "$E2E_WORK/raise.png")" = FF0000 ] && red=$((red + 1))
        sleep 0.05
    done
    cpu=$(saver_cpu 2)
    echo "raise loop ($WM): the attacker's window showed in $red of 10 screenshots; the saver used $cpu% of a core"
    # X lets the attacker win the moments between its raise and the saver's answer, no more.
    [ $red -lt 5 ] || e2e_fail "a window raised in a loop showed over the saver in $red of 10 screenshots"
    type_and_click
    holds "while another window raised itself in a loop"
    stop
    untouched "$1" "raise loop"
}

second_screen() {
    local cover
    cover=$(DISPLAY=$DISPLAY.1 "$XPROBE" top)
    [ "$(xwd -display "$DISPLAY.1" -root -silent | convert xwd:- -crop 1x1+400+300 +repage -depth 8 rgb:- |
        od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')" = "$E2E_BG_RGB" ] ||
        e2e_fail "the second screen does not show the saver's background"
    DISPLAY=$DISPLAY.1 attacker "$1" "$XATTACK" steal "${cover%% *}" 2
    type_and_click
    holds "while a client unmapped the second screen's cover and took the focus there"
    stop
    untouched "$1" "unmap and focus on the second screen"
}

# unlock: the prompt the attack's keys brought up is let go, and the password ends the saver.
unlock() {
    if [ "$(e2e_captions)" -gt 0 ]; then
        xdotool key Escape
        e2e_wait_no_captions || e2e_fail "Esc did not close the prompt after $1"
    fi
    xdotool key shift
    e2e_wait_captions 500 || e2e_fail "no prompt after $1"
    xdotool type --delay 30 Secret
    xdotool key Return
    e2e_expect_exit "$saver" 0 "the password did not end the saver after $1"
}

under() (
    E2E_PIDS=()
    E2E_DIRS=()
    trap e2e_cleanup EXIT
    WM=$1
    e2e_start_xvfb "$SIZE" 2
    e2e_fresh_windir
    e2e_password_profile Secret
    "e2e_start_$WM"
    local attack
    for attack in ${E2E_ATTACKS:-steal steal_password move_resize reparent shape child lower raise second_screen}; do
        e2e_start_saver
        saver=$E2E_PID
        e2e_wait_grabbed
        saver_window=$("$XPROBE" top)
        saver_window=${saver_window%% *}
        holds "at the start ($WM)"
        "$attack" "$E2E_WORK/$WM-$attack"
        _e2e_running "$saver" && unlock "$attack ($WM)"
    done
)

command -v icewm >/dev/null || e2e_fail "icewm is not installed (scripts/install-deps.sh)"
under openbox || exit 1
under icewm || exit 1
echo "PASS"
