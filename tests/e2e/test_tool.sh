#!/usr/bin/env bash
# marivelle-tool: the settings as the saver reads them, the dancers after creation, frames
# as PNG and GIF, the stored form of a password, and one-line errors with exit code 2.
set -u
. "${E2E_LIB:-$(dirname "$0")/lib.sh}"
: "${MARIVELLE_TOOL:?MARIVELLE_TOOL must name the tool binary}"
tool=$MARIVELLE_TOOL

e2e_fresh_windir
want=$'refreshMs=10\npasswordProtected=0\nbackgroundColor=0x00000000\nclearFirst=1\ndancerCount=1'
[ "$("$tool" settings)" = "$want" ] || e2e_fail "default settings: $("$tool" settings)"

printf '[screensaver.marivelle]\r\nREFRESH SPEED=0\r\nTrelvos=150\r\nbackground color=  0x00ff00\r\nPWProtected=7\r\n' \
    >"$MARIVELLE_WINDIR/control.ini"
want=$'refreshMs=10\npasswordProtected=7\nbackgroundColor=0x0000FF00\nclearFirst=1\ndancerCount=100'
[ "$("$tool" settings)" = "$want" ] || e2e_fail "clamped settings: $("$tool" settings)"

# Dancer 0 on a 640x480 screen is placed the same whatever the clock.
for clock in 0 12345; do
    first=$("$tool" dancers --size 640x480 --rows 5 --clock $clock --no-preroll | head -1)
    [ "$first" = "0 0 -36 5 -1 2" ] || e2e_fail "dancer 0 at clock $clock: $first"
done
# Values after '=' mean what they mean as the next word.
[ "$("$tool" dancers --size=640x480 --rows=5 --clock=0 --no-preroll)" = \
  "$("$tool" dancers --no-preroll --clock 0 --rows 5 --size 640x480)" ] || e2e_fail "--opt=value differs from --opt value"
lines=$("$tool" dancers --size 1920x1080 --rows 100 --clock 99 --ticks 3 | wc -l)
[ "$lines" = 100 ] || e2e_fail "100 rows listed $lines dancers"

work=$(mktemp -d) && E2E_DIRS+=("$work")
"$tool" render --size 320x240 --rows 3 --clock 7 --ticks 20 --out "$work/f.png" --gif "$work/f.gif" --every 5 ||
    e2e_fail "render failed"
[ "$(identify -format '%wx%h' "$work/f.png")" = 320x240 ] || e2e_fail "the PNG is not 320x240"
[ "$(identify "$work/f.gif" | wc -l)" -ge 2 ] || e2e_fail "the GIF has fewer than two frames"

# The stored form keeps the length and ignores letter case.
a=$(printf 'Secret\n' | "$tool" scramble) && b=$(printf 'sEcReT\n' | "$tool" scramble) || e2e_fail "scramble failed"
[ "$a" = "$b" ] && [ ${#a} = 12 ] || e2e_fail "scramble gave '$a' and '$b'"

# Cases run one after another in one process draw what each draws in a process of its own.
hashes() { sed -n 's/.*rows=\([0-9]*\) .* hash=\([^ ]*\).*/\1 \2/p'; }
bench=$("$tool" bench --size 320x240 --rows 60 --rows 5 --ticks 3 --repeat 2) || e2e_fail "bench failed: $bench"
together=$(printf '%s\n' "$bench" | hashes)
alone=$( ("$tool" bench --size 320x240 --rows 60 --ticks 3 --repeat 1 &&
          "$tool" bench --size 320x240 --rows 5 --ticks 3 --repeat 1) | hashes)
[ "$(printf '%s\n' "$together" | wc -l)" = 2 ] && [ "$together" = "$alone" ] ||
    e2e_fail "bench pictures in one process '$together', alone '$alone'"
# What the display shows is the picture drawn, each case.
[ "$(printf '%s\n' "$bench" | grep -c ' screen=same$')" = 2 ] || e2e_fail "bench: the screen is not the picture: $bench"

# The spin-arrow test dialog: both controls show a black arrow pair over a middle line on
# the button face; pressed, the larger one's upper half shows inverted.
"$tool" spin --out "$work/spin.png" || e2e_fail "spin failed"
"$tool" spin --pressed --out "$work/spin-pressed.png" || e2e_fail "spin --pressed failed"
face=$(e2e_color_count "$work/spin.png" C0C0C0)
[ "$face" -gt 400 ] || e2e_fail "spin: $face pixels of the button face"
[ "$(e2e_color_count "$work/spin.png" 3F3F3F)" = 0 ] || e2e_fail "spin: an inverted half without a press"
[ "$(e2e_color_count "$work/spin-pressed.png" 3F3F3F)" -gt 100 ] || e2e_fail "spin --pressed: no inverted half"

e2e_usage_errors "$tool" "" "bogus" "spin" "spin --out" "dancers --size 640x480" "dancers --size 12x9 --rows 1 --clock 0" \
    "dancers --size 640x480 --rows 101 --clock 0" "render --size 640x480 --rows 1 --clock 0 --ticks 1" \
    "settings --extra" "settings extra" "bench --rows many" "bench --size=1x1" "bench --repeat 0" "dancers --no-preroll=1" \
    "render --size" "dancers --bogus=3" "--bogus" "-x"
printf 'x%.0s' $(seq 21) | "$tool" scramble >/dev/null 2>&1
[ $? = 2 ] || e2e_fail "a 21-character password was accepted"
"$tool" --help | grep -q "usage: marivelle-tool" || e2e_fail "--help"
"$tool" render --help | grep -q "usage: marivelle-tool" || e2e_fail "render --help"
# --help and --version answer before anything opens a display, for both programs.
for prog in "$tool" "$MARIVELLE_BIN"; do
    name=$(basename "$prog")
    env -u DISPLAY "$prog" --version | grep -Eqx "$name \(Marivelle\) [0-9]+\.[0-9]+\.[0-9]+" ||
        e2e_fail "$name --version: $(env -u DISPLAY "$prog" --version 2>&1)"
    env -u DISPLAY "$prog" --help | grep -q "^usage: $name" || e2e_fail "$name --help"
done
echo "PASS"
