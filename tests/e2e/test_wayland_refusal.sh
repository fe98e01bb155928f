#!/usr/bin/env bash
# A Wayland compositor without a session lock (Debian 12's weston): the password-protected
# saver refuses to start, with one line and exit code 1, rather than run where the
# compositor's shortcuts and new keyboards walk around it; an unprotected one is not refused
# (it goes on to SDL, whose own Wayland driver is not what this test is about).
set -u
. "$(dirname "$0")/common.sh"

command -v weston >/dev/null || e2e_fail "weston is missing (scripts/install-deps.sh)"
runtime=$(mktemp -d /tmp/marivelle-weston.XXXXXX)
E2E_DIRS+=("$runtime")
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-e2e
unset DISPLAY
e2e_start weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 --log="$runtime/weston.log"
i=0
until [ -S "$runtime/$WAYLAND_DISPLAY" ]; do
    [ $i -lt 100 ] || e2e_fail "weston did not start"
    sleep 0.05
    i=$((i + 1))
done

e2e_fresh_windir
e2e_password_profile secret
rc=0
err=$("$MARIVELLE_BIN" /s 2>&1 >/dev/null) || rc=$?
[ "$rc" = 1 ] || e2e_fail "the protected saver exited with $rc"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || e2e_fail "the refusal is not one line: $err"
case $err in *"session lock"*) ;; *) e2e_fail "the refusal does not say why: $err" ;; esac

e2e_profile
err=$(timeout 2 "$MARIVELLE_BIN" /s 2>&1 >/dev/null)
case $err in *"session lock"*) e2e_fail "the unprotected saver was refused: $err" ;; esac
echo "PASS"
