#!/bin/bash
# Makes (once) and prints the path of a minimal Debian root of another release, for the tests
# that need that release's programs (a compositor, its tools) or prove the build on it:
#   scripts/debian-root.sh trixie      -> /var/cache/marivelle/roots/trixie
# The root is cached and reused while its package list is unchanged; MARIVELLE_ROOTS names
# another place for the cache. Runs as root (debootstrap needs it). Concurrent callers wait
# for the one that makes it.
set -euo pipefail

suite=${1:?usage: debian-root.sh SUITE}
cache=${MARIVELLE_ROOTS:-/var/cache/marivelle/roots}
root=$cache/$suite

# What the tests run inside the root: a compositor with a session lock, its screenshot,
# typing and pointer tools, a key logger; git to clone the project into it.
PACKAGES=sway,swaylock,grim,wtype,wlrctl,wev,ca-certificates,git,sudo,xwayland

if [ "$(id -u)" -ne 0 ]; then
    echo "debian-root: must run as root (debootstrap)" >&2
    exit 1
fi
command -v debootstrap >/dev/null || {
    echo "debian-root: debootstrap is missing (apt-get install debootstrap)" >&2
    exit 1
}

mkdir -p "$cache"
exec 9>"$cache/.$suite.lock"
flock 9

stamp="$root/.marivelle-packages"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$PACKAGES" ]; then
    echo "$root"
    exit 0
fi

rm -rf "$root" "$root.new"
mirror=${MARIVELLE_DEBIAN_MIRROR:-http://deb.debian.org/debian}
if ! debootstrap --variant=minbase --include="$PACKAGES" "$suite" "$root.new" "$mirror" >"$cache/$suite.log" 2>&1; then
    echo "debian-root: debootstrap $suite failed; see $cache/$suite.log" >&2
    tail -5 "$cache/$suite.log" >&2
    exit 1
fi
# An unprivileged user for programs that refuse root (sway).
chroot "$root.new" useradd -m -u 4242 -s /bin/bash tester >/dev/null
echo "$PACKAGES" >"$root.new/.marivelle-packages"
mv "$root.new" "$root"
echo "$root"
