#!/usr/bin/env bash
# The saver covers the screen in its background colour, the dancers move and show their
# colours, a second instance leaves at once, and a key press ends the first.
set -u
. "$(dirname "$0")/common.sh"

e2e_start_xvfb 800x600
e2e_fresh_windir
e2e_profile "Trelvos=12" "Refresh Speed=10"
work=$(mktemp -d) && E2E_DIRS+=("$work")

e2e_start_saver
saver=$E2E_PID
sleep 0.5
e2e_screenshot "$work/a.png"
sleep 0.4
e2e_screenshot "$work/b.png"
[ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" != 0 ] || e2e_fail "two screenshots 0.4 s apart are the same"

for color in FF0000 009900 3300FF CCFF00; do
    n=$(e2e_color_count "$work/b.png" "$color")
    [ "$n" -gt 50 ] || e2e_fail "figure colour $color shows on only $n pixels"
done
bg=$(e2e_color_count "$work/b.png" "$E2E_BG_RGB")
[ "$bg" -gt $((800 * 600 / 2)) ] || e2e_fail "the background colour covers only $bg pixels"
black=$(e2e_color_count "$work/b.png" 000000)
[ "$black" -lt $((800 * 600 / 4)) ] || e2e_fail "$black black pixels: the class background shows"

# A second saver while one runs leaves at once and draws nothing.
start=$(date +%s%N)
rc=0
"$MARIVELLE_BIN" /s || rc=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$rc" = 0 ] || e2e_fail "the second instance exited with $rc"
[ "$elapsed" -lt 2000 ] || e2e_fail "the second instance took $elapsed ms"
_e2e_running "$saver" || e2e_fail "the second instance ended the first"

xdotool key space
e2e_expect_exit "$saver" 0 "a key press did not end the saver"
echo "PASS"
