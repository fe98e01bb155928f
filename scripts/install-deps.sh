#!/bin/bash
# Installs the Debian packages that building Marivelle, its unit tests and its end-to-end
# tests under Xvfb need, on Debian 12 (bookworm) or 13 (trixie). Safe to run again: it
# installs only what is missing, and touches the package lists only then. Runs as root, or
# through sudo.
set -euo pipefail

# The names that differ by release. Liberation 2 is fonts-liberation2 on Debian 12 (whose
# fonts-liberation is the older 1.07 with other metrics) and fonts-liberation from 13 on;
# clang's runtime lost its version from its name in 13.
release=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
case $release in
    bookworm) liberation=fonts-liberation2 clang_rt=libclang-rt-14-dev ;;
    *) liberation=fonts-liberation clang_rt=libclang-rt-dev ;;
esac

PACKAGES=(
    build-essential cmake pkg-config ninja-build # compiler and build
    libsdl2-dev libfreetype-dev libpng-dev      # the platform's display, text and images
    libfontconfig-dev                           # finding the fonts by family
    "$liberation" fonts-dejavu-core             # the faces the platform draws its text with,
    fonts-dejavu-extra                          # and DejaVu's oblique faces the tests expect
    libgtest-dev libgmock-dev libbenchmark-dev  # unit tests and benchmarks
    xvfb xdotool x11-utils x11-apps             # a display to test on, driven and inspected
    imagemagick                                 # screenshots and pixel checks
    clang "$clang_rt"                           # the fuzz preset: clang, libFuzzer, ASan
    libx11-dev libxss-dev libxext-dev           # the saver's hold on an X desk; the tests' X client
    libxcb-shm0-dev                             # the saver's present through shared memory
    libxtst-dev                                 # the tests' X client types in a layout of its choice
    icewm                                       # a second window manager for the desk tests
    openbox x11-xkb-utils x11-xserver-utils     # a window manager, keyboard layouts, xrandr
    xserver-xorg-core xserver-xorg-video-dummy  # an X server with two monitors
    dbus-x11 procps                             # a stray session bus; the tests' ps and pgrep
    dpkg-dev file lintian                       # the Debian package: cpack, dpkg-shlibdeps
    xscreensaver-data                           # where xscreensaver keeps its display modes
    desktop-file-utils libxml2-utils groff-base # checks of the packaged files
    debootstrap                                 # CI's bare root of the other Debian release
    libwayland-dev wayland-protocols            # the session lock on Wayland, its protocol files
    libxkbcommon-dev                            # Wayland keymaps; key symbols as text; dead keys, Compose
    python3 weston                              # the compositor's JSON; a compositor with no lock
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
