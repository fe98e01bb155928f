#!/bin/bash
# Runs a command on a clean clone of this repository's HEAD inside a throwaway copy of a
# minimal Debian root of another release (scripts/debian-root.sh), as a fresh machine of that
# release would:
#   scripts/in-debian-root.sh trixie 'scripts/install-deps.sh && cmake --preset release'
# SUITE may also name the directory of a root made otherwise.
# The cached root stays bare: the command writes to an overlay that is dropped at the end.
# Everything is mounted in a private mount namespace, so nothing stays mounted when this
# ends, however it ends. Runs as root. The command's exit code is this script's.
set -euo pipefail

suite=${1:?usage: in-debian-root.sh SUITE COMMAND}
command=${2:?usage: in-debian-root.sh SUITE COMMAND}
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)

if [ "$(id -u)" -ne 0 ]; then
    echo "in-debian-root: must run as root (chroot, mounts)" >&2
    exit 1
fi
# A directory instead of a suite is a root made some other way (a bare debootstrap, say).
if [ -d "$suite" ]; then
    base=$(cd "$suite" && pwd)
else
    base=$("$repo/scripts/debian-root.sh" "$suite")
fi

scratch=$(mktemp -d "${TMPDIR:-/var/tmp}/marivelle-root.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/upper" "$scratch/work" "$scratch/root"

# The clone comes from the host's git, so the root needs nothing to reach this repository.
git clone -q --no-local --no-checkout "$repo" "$scratch/src"
git -C "$scratch/src" checkout -q --detach "$commit"

# Inside the namespace: the overlay, /proc, /dev and /sys, the host's resolver for apt, the
# clone at /src; then the command as root in /src with a plain environment.
unshare --mount --propagation private -- /bin/bash -euo pipefail -c '
    scratch=$1 base=$2 command=$3
    r=$scratch/root
    mount -t overlay overlay -o "lowerdir=$base,upperdir=$scratch/upper,workdir=$scratch/work" "$r"
    mount -t proc proc "$r/proc"
    mount --rbind /dev "$r/dev"
    mount --rbind /sys "$r/sys"
    mount -t tmpfs tmpfs "$r/tmp"
    cp -L /etc/resolv.conf "$r/etc/resolv.conf"
    mkdir -p "$r/src"
    mount --bind "$scratch/src" "$r/src"
    exec chroot "$r" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 CI="${CI:-}" /bin/bash -euo pipefail -c "cd /src && $command"
' in-debian-root "$scratch" "$base" "$command"
