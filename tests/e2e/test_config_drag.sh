#!/usr/bin/env bash
# Configuration mode on a bare X server (no window manager): dragging the dialog by its
# caption moves it exactly as far as the pointer travels, in small steps taken one at a time,
# in a quick burst, and in one large jump, at presentation scale 1 and 2; a press made right
# after a move, with the pointer still, starts the next drag from where the pointer really is.
set -u
. "$(dirname "$0")/common.sh"
. "$(dirname "$0")/wm.sh"

# expect_at ID X Y WHEN: the dialog's top-left corner reaches X, Y (within 5 s).
expect_at() {
    e2e_wait_geometry "$1" "$2" "$3" && return 0
    e2e_geometry "$1"
    e2e_fail "$4 the dialog is at ${X},$Y, not at ${2},$3"
}

# drags SIZE SCALE: the drags on an X screen of SIZE at SCALE (in a subshell, with a display
# of its own). Every distance is a multiple of SCALE, so that the platform's own pixels can
# follow it exactly.
drags() (
    E2E_PIDS=()
    E2E_DIRS=()
    trap e2e_cleanup EXIT
    e2e_start_xvfb "$1"
    e2e_fresh_windir
    local s=$2 id x y px py i moves
    MARIVELLE_SCALE=$s e2e_start "$MARIVELLE_BIN" /c
    id=$(e2e_dialog_window) || e2e_fail "no configuration dialog at scale $s"
    sleep 0.3
    e2e_geometry "$id"
    x=$X y=$Y
    # The middle of the caption bar, clear of the system-menu box.
    px=$((X + WIDTH / 2)) py=$((Y + 12 * s))
    xdotool mousemove "$px" "$py" mousedown 1

    # Equal small steps, each waited for: the window moves under a pointer that keeps its
    # place in the window from one step to the next.
    for i in 1 2 3 4 5 6; do
        px=$((px + 3 * s)) py=$((py + 2 * s)) x=$((x + 3 * s)) y=$((y + 2 * s))
        xdotool mousemove "$px" "$py"
        expect_at "$id" "$x" "$y" "at scale $s, after small step $i,"
    done
    # A burst of small steps, faster than the window follows, back up and left.
    moves=()
    for i in 1 2 3 4 5 6 7 8 9 10; do
        px=$((px - 2 * s)) py=$((py - s)) x=$((x - 2 * s)) y=$((y - s))
        moves+=(mousemove "$px" "$py")
    done
    xdotool "${moves[@]}"
    expect_at "$id" "$x" "$y" "at scale $s, after a burst of small steps,"
    # One large jump, and the release right behind it.
    px=$((px + 100 * s)) py=$((py + 50 * s)) x=$((x + 100 * s)) y=$((y + 50 * s))
    xdotool mousemove "$px" "$py" mouseup 1
    expect_at "$id" "$x" "$y" "at scale $s, after a jump of 100,50 and the release,"

    # The pointer has not moved since the window last did: the press is where it is.
    xdotool mousedown 1
    px=$((px + 40 * s)) py=$((py + 30 * s)) x=$((x + 40 * s)) y=$((y + 30 * s))
    xdotool mousemove "$px" "$py" mouseup 1
    expect_at "$id" "$x" "$y" "at scale $s, after a second drag started where the first ended,"

    # Nothing moved it but the drags: it stays where they put it.
    sleep 0.3
    expect_at "$id" "$x" "$y" "at scale $s, a moment after the drags,"
    xdotool key Escape
)

drags 1024x768 1 || exit 1
drags 2048x1536 2 || exit 1
echo "PASS"
