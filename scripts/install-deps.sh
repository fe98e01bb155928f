#!/bin/bash
# Installs the Debian packages that building Marivelle, its unit tests and its end-to-end
# tests under Xvfb need. Safe to run again: it installs only what is missing, and touches
# the package lists only then. Runs as root, or through sudo.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config            # compiler and build
    libsdl2-dev libfreetype-dev libpng-dev      # the platform's display, text and images
    libfontconfig-dev                           # finding the fonts by family
    fonts-liberation2                           # the fonts the platform draws its text with
    libgtest-dev libgmock-dev libbenchmark-dev  # unit tests and benchmarks
    xvfb xdotool x11-utils x11-apps             # a display to test on, driven and inspected
    imagemagick                                 # screenshots and pixel checks
    clang libclang-rt-14-dev                    # the fuzz preset: clang, libFuzzer, ASan
    libx11-dev libxss-dev                       # the saver's hold on an X desk; the tests' X client
    openbox x11-xkb-utils x11-xserver-utils     # a window manager, keyboard layouts, xrandr
    xserver-xorg-core xserver-xorg-video-dummy  # an X server with two monitors
    dbus-x11                                    # what would start a stray session bus
    dpkg-dev file                               # the Debian package: cpack, dpkg-shlibdeps
    desktop-file-utils libxml2-utils groff-base # checks of the packaged files
)

installed() {
    [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" = "install ok installed" ]
}

missing=()
for p in "${PACKAGES[@]}"; do
    installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#PACKAGES[@]} packages are installed"
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: missing ${missing[*]}; run this as root or install sudo" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"

still=()
for p in "${missing[@]}"; do
    installed "$p" || still+=("$p")
done
if [ ${#still[@]} -gt 0 ]; then
    echo "install-deps: could not install ${still[*]}" >&2
    exit 1
fi
echo "install-deps: done"
