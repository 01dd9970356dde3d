#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks what it installs, as a desktop and a
# software centre will read it: unpacked into a folder of its own, the program starts and tells
# its version, the launcher entry and the description pass their validators, and the package
# names the libraries the program needs. The same for `cmake --install` into a fresh prefix.
# Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=fr.kestrane.Kestrane
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
expected=$(env -u DISPLAY -u WAYLAND_DISPLAY "$build/src/app/kestrane" --version)

fail() { echo "check-package: $*" >&2; exit 1; }

# What a desktop reads from an installed tree under $1 (its prefix: $1/$2).
check_tree() {
    local root=$1 prefix=$2
    local shown
    shown=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root$prefix/bin/kestrane" --version) ||
        fail "the installed program does not start"
    [[ $shown == "$expected" ]] || fail "--version says « $shown », not « $expected »"
    desktop-file-validate "$root$prefix/share/applications/$id.desktop" ||
        fail "the launcher entry is not valid"
    grep -qx 'Exec=kestrane %F' "$root$prefix/share/applications/$id.desktop" ||
        fail "the launcher entry does not hand over its files"
    appstreamcli validate --no-net "$root$prefix/share/metainfo/$id.metainfo.xml" >"$work/said" ||
        { cat "$work/said"; fail "the description for software centres is not valid"; }
    for size in 16x16 32x32 48x48 64x64 128x128 256x256 scalable; do
        ls "$root$prefix/share/icons/hicolor/$size/apps/$id".* >/dev/null 2>&1 ||
            fail "no $size icon"
    done
    gzip -t "$root$prefix/share/man/man1/kestrane.1.gz" || fail "the manual page is damaged"
    zcat "$root$prefix/share/man/man1/kestrane.1.gz" >"$work/manual"
    grep -qF -- 'synchroniser " LOCAL DISTANT"' "$work/manual" ||
        fail "the manual page does not describe the command line"
}

# The package, unpacked into a folder of its own.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null 2>&1) || fail "cpack failed"
deb=$(ls "$work"/package/kestrane_"$version"_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libcurl4 qt6-qpa-plugins qt6-translations-l10n; do
    [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed"
done
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root" /usr

# cmake --install into a fresh prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" ""

echo "check-package: $(basename "$deb") and the installed tree are sound"
