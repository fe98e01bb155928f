#!/bin/bash
# The whole process measured: CPU share of one core and peak resident memory (VmHWM) of
# `marivelle /s` on Xvfb, interleaved round by round with the independent SDL2 peer
# (marivelle-sdl-peer, built with the benchmarks), which draws the same picture. With
# --wayland the saver also runs under the session lock of a headless sway of the same size
# (Debian 13's, in the root the end-to-end tests use; needs root), in the same rounds.
#
#   scripts/measure-process.sh BUILD_DIR [--rounds N] [--seconds S] [--sizes "1920x1080 3840x2160"]
#                                        [--rows "100 default"] [--wayland]
#
# "default" runs with no profile file at all (1 row, 10 ms); a number sets the row count.
# The default case also runs the floor (marivelle-x-floor): a program that only presents an
# area as large as one row's every 10 ms, the least any program doing that costs here.
# CPU time is read from the scheduler's per-thread run times (/proc/PID/task/*/schedstat),
# in nanoseconds, over S seconds that start 2 s after the program does. Prints one line per
# program and case per round, then the range over the rounds.
set -euo pipefail

build=${1:?usage: measure-process.sh BUILD_DIR [--rounds N] [--seconds S] [--sizes LIST] [--rows LIST]}
shift
rounds=5 seconds=5 sizes="1920x1080 3840x2160" rowsList="100 default" programs="saver peer"
while [ $# -gt 0 ]; do
    case "$1" in
        --wayland) programs="saver peer wayland"; shift; continue ;;
        --rounds) rounds=$2 ;;
        --seconds) seconds=$2 ;;
        --sizes) sizes=$2 ;;
        --rows) rowsList=$2 ;;
        *) echo "measure-process.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift 2
done
saver=$build/marivelle
peer=$build/marivelle-sdl-peer
floor=$build/marivelle-x-floor
for p in "$saver" "$peer" "$floor"; do
    [ -x "$p" ] || { echo "measure-process.sh: $p not built (configure with MARIVELLE_BENCH=ON)" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [[ $programs == *wayland* ]]; then
    # The end-to-end tests' compositor; their helpers stop it at exit.
    here=$(cd "$(dirname "$0")" && pwd)
    . "$here/../tests/e2e/lib.sh"
    . "$here/../tests/e2e/sway.sh"
    trap 'cleanup; e2e_cleanup' EXIT
fi

# Nanoseconds on a CPU so far, all threads of the process.
cpu_ns() {
    local sum=0 t
    for t in /proc/"$1"/task/*/schedstat; do
        read -r run _ < "$t" 2>/dev/null || continue
        sum=$((sum + run))
    done
    echo "$sum"
}

# Runs one program for the measured window: prints "cpu_percent vmhwm_mb".
measure() {
    local pid=$1
    sleep 2
    kill -0 "$pid" 2>/dev/null || { echo "exited early"; return 1; }
    local c0 t0 c1 t1 hwm
    c0=$(cpu_ns "$pid"); t0=$(date +%s%N)
    sleep "$seconds"
    c1=$(cpu_ns "$pid"); t1=$(date +%s%N)
    hwm=$(awk '/^VmHWM:/ {print $2}' /proc/"$pid"/status)
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v h="$hwm" 'BEGIN { printf "%.2f %.1f\n", 100 * c / t, h / 1024 }'
}

results=$work/results
: > "$results"
for size in $sizes; do
    display=:$((90 + RANDOM % 400))
    Xvfb "$display" -screen 0 "${size}x24" -noreset -nolisten tcp > "$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do DISPLAY=$display xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
    if [[ $programs == *wayland* ]]; then
        SWAY_SIZES=$size sway_start > /dev/null
        # Only the saver under test is told of the compositor.
        wlDisplay=$WAYLAND_DISPLAY wlRuntime=$XDG_RUNTIME_DIR
        unset WAYLAND_DISPLAY XDG_RUNTIME_DIR
    fi
    for round in $(seq "$rounds"); do
        for rows in $rowsList; do
            windir=$work/windir-$rows
            mkdir -p "$windir"
            peerArgs=()
            if [ "$rows" != default ]; then
                printf '[ScreenSaver.Marivelle]\nTrelvos=%s\n' "$rows" > "$windir/control.ini"
                peerArgs=(--rows "$rows")
            fi
            # Which program goes first alternates, so that neither always follows the other.
            order=$programs
            [ "$rows" = default ] && order="$order floor"
            [ $((round % 2)) -eq 0 ] && order=$(echo "$order" | tr ' ' '\n' | tac | tr '\n' ' ')
            for who in $order; do
                if [ "$who" = saver ]; then
                    DISPLAY=$display MARIVELLE_WINDIR=$windir "$saver" /s > /dev/null 2>&1 &
                elif [ "$who" = floor ]; then
                    DISPLAY=$display "$floor" > /dev/null 2>&1 &
                elif [ "$who" = wayland ]; then
                    WAYLAND_DISPLAY=$wlDisplay XDG_RUNTIME_DIR=$wlRuntime MARIVELLE_WINDIR=$windir "$saver" /s > /dev/null 2>&1 &
                else
                    DISPLAY=$display "$peer" "${peerArgs[@]}" > /dev/null 2>&1 &
                fi
                pid=$!
                r=$(measure "$pid") || r="failed"
                echo "size=$size rows=$rows round=$round program=$who cpu_percent=${r% *} vmhwm_mb=${r#* }" | tee -a "$results"
            done
        done
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
    if [[ $programs == *wayland* ]]; then
        kill "$SWAY_PID" 2>/dev/null || true
        wait "$SWAY_PID" 2>/dev/null || true
    fi
done

echo "# ranges over $rounds rounds, $seconds s each"
awk '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    k = v["size"] " rows=" v["rows"] " " v["program"]
    if (v["cpu_percent"] == "failed") next
    if (!(k in lo)) { lo[k] = hi[k] = v["cpu_percent"]; mlo[k] = mhi[k] = v["vmhwm_mb"]; order[++n] = k }
    if (v["cpu_percent"] < lo[k]) lo[k] = v["cpu_percent"]; if (v["cpu_percent"] > hi[k]) hi[k] = v["cpu_percent"]
    if (v["vmhwm_mb"] < mlo[k]) mlo[k] = v["vmhwm_mb"]; if (v["vmhwm_mb"] > mhi[k]) mhi[k] = v["vmhwm_mb"]
} END { for (i = 1; i <= n; i++) { k = order[i]; printf "%s cpu_percent=%s-%s vmhwm_mb=%s-%s\n", k, lo[k], hi[k], mlo[k], mhi[k] } }' "$results"
