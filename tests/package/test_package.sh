#!/usr/bin/env bash
# Packaging: `cmake --install` and `cpack -G DEB` of the build under test put exactly the
# expected files in place, the display mode where Debian's xscreensaver keeps its own; lintian
# finds nothing to object to; the package's dependencies are Debian packages this machine can
# satisfy; its programs run from a scratch root; and a configuration without GoogleTest and
# Google Benchmark works.
set -u
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${CMAKE:?}" "${CPACK:?}"
work=$(mktemp -d /tmp/marivelle-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expected="usr/bin/marivelle
usr/bin/marivelle-tool
usr/libexec/xscreensaver/marivelle-xscreensaver
usr/share/applications/marivelle.desktop
usr/share/doc/marivelle/README.md
usr/share/doc/marivelle/changelog.Debian.gz
usr/share/doc/marivelle/copyright
usr/share/doc/marivelle/examples/marivelle-autostart.desktop
usr/share/icons/hicolor/128x128/apps/marivelle.png
usr/share/icons/hicolor/32x32/apps/marivelle.png
usr/share/icons/hicolor/64x64/apps/marivelle.png
usr/share/lintian/overrides/marivelle
usr/share/man/man1/marivelle-tool.1.gz
usr/share/man/man1/marivelle.1.gz
usr/share/man/man6/marivelle-xscreensaver.6.gz
usr/share/xscreensaver/config/marivelle-xscreensaver.xml"

# The display mode and its description go where xscreensaver's own package keeps its modes.
for pair in "usr/libexec/xscreensaver/marivelle-xscreensaver xscreensaver-data /usr/libexec/xscreensaver/[^/]*$" \
    "usr/share/xscreensaver/config/marivelle-xscreensaver.xml xscreensaver-data /usr/share/xscreensaver/config/[^/]*\.xml$"; do
    read -r ours pkg pattern <<<"$pair"
    theirs=$(dpkg -L "$pkg" 2>/dev/null | grep -E "$pattern" | head -1)
    [ -n "$theirs" ] || fail "$pkg is not installed, or keeps nothing like $pattern (scripts/install-deps.sh)"
    [ "$(dirname "/$ours")" = "$(dirname "$theirs")" ] || fail "/$ours is not where $pkg keeps $theirs"
done

# cmake --install into a staging directory, with the default prefix (/usr/local) and /usr:
# the display mode goes to the system's xscreensaver either way.
DESTDIR="$work/local" "$CMAKE" --install "$BUILD_DIR" --prefix /usr/local >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(tail -3 "$work/install.log")"
got=$(cd "$work/local" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$(sed -E 's,^usr/(bin|share/[^x]),usr/local/\1,' <<<"$expected" | LC_ALL=C sort)" ] ||
    fail "cmake --install --prefix /usr/local put in place:"$'\n'"$got"
DESTDIR="$work/staged" "$CMAKE" --install "$BUILD_DIR" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(tail -3 "$work/install.log")"
got=$(cd "$work/staged" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "cmake --install put in place:"$'\n'"$got"

# The Debian package holds the same files, owned by root.
(cd "$BUILD_DIR" && "$CPACK" -G DEB -B "$work/deb") >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/deb/marivelle_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no package"
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $6 }' | LC_ALL=C sort)
[ "$got" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "the package holds:"$'\n'"$got"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1 } END { exit bad }' || fail "files not owned by root"

# lintian, as a distribution would run it: no error, no warning.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh)"
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian:"$'\n'"$(cat "$work/lintian.log")"

# Its dependencies name the libraries the programs link (found by dpkg-shlibdeps), those
# they load at the first text, and the fonts, and every group is satisfied by a package
# installed here.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libx11-6 libfreetype6 libfontconfig1 libpng16-16 libstdc++6 libc6 fonts-liberation; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
satisfied() {  # one dependency, "name" or "name (op version)"
    local name op version have
    read -r name op version <<<"$(sed 's/[()]/ /g' <<<"$1")"
    have=$(dpkg-query -W -f='${Status} ${Version}\n' "$name" 2>/dev/null | awk '$3 == "installed" { print $4 }')
    [ -n "$have" ] || return 1
    [ -z "$op" ] || dpkg --compare-versions "$have" "$op" "$version"
}
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
    ok=
    IFS='|' read -ra alternatives <<<"$group"
    for alt in "${alternatives[@]}"; do satisfied "$(xargs <<<"$alt")" && ok=1 && break; done
    [ -n "$ok" ] || fail "nothing installed satisfies '$group'"
done

# The files are well formed.
desktop-file-validate "$work/staged/usr/share/applications/marivelle.desktop" || fail "the desktop entry"
grep -qx 'Exec=marivelle /c' "$work/staged/usr/share/applications/marivelle.desktop" || fail "the desktop entry's Exec"
desktop-file-validate "$work/staged/usr/share/doc/marivelle/examples/marivelle-autostart.desktop" || fail "the autostart entry"
xmllint --noout "$work/staged/usr/share/xscreensaver/config/marivelle-xscreensaver.xml" || fail "the xscreensaver file"
for page in "$work"/staged/usr/share/man/man*/*.gz; do
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
# (Debian 13's ImageMagick adds the channel count to the colour space.)
for px in 32 64 128; do
    [[ "$(identify -format '%wx%h %[channels]' "$work/staged/usr/share/icons/hicolor/${px}x${px}/apps/marivelle.png")" == "${px}x${px} srgba"* ]] ||
        fail "the ${px}x${px} icon"
done

# Installed into a scratch root, the programs run from there.
dpkg-deb -x "$deb" "$work/root"
export MARIVELLE_WINDIR="$work/windir"
mkdir -p "$MARIVELLE_WINDIR"
want=$'refreshMs=10\npasswordProtected=0\nbackgroundColor=0x00000000\nclearFirst=1\ndancerCount=1'
got=$("$work/root/usr/bin/marivelle-tool" settings 2>"$work/settings.err") || fail "the installed marivelle-tool: $(cat "$work/settings.err")"
[ "$got" = "$want" ] || fail "the installed marivelle-tool settings printed: $got"
for prog in usr/bin/marivelle usr/bin/marivelle-tool usr/libexec/xscreensaver/marivelle-xscreensaver; do
    version=$(dpkg-deb -f "$deb" Version)
    env -u DISPLAY "$work/root/$prog" --version | grep -q "(Marivelle) ${version%-*}\$" ||
        fail "$prog --version"
done

# A plain configuration needs neither GoogleTest nor Google Benchmark, and builds neither.
"$CMAKE" -S "$SOURCE_DIR" -B "$work/plain" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/plain.log" 2>&1 || fail "a plain configuration: $(tail -5 "$work/plain.log")"
targets=$("$CMAKE" --build "$work/plain" --target help)
grep -q marivelle-xscreensaver <<<"$targets" || fail "the plain configuration lacks the display mode"
! grep -qE "unit_tests|marivelle-bench" <<<"$targets" || fail "the plain configuration builds tests or benchmarks"
echo "PASS"
