#!/bin/sh
# Remakes src/gui/resources/icons from Debian's Tango icon theme (public domain) and the
# pictures drawn by tools/draw-icons. Usage: scripts/draw-icons.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build/ci"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download tango-icon-theme >/dev/null && dpkg -x tango-icon-theme_*.deb tango)
cmake --build "$build" --target kestrane_draw_icons
"$build/tools/draw-icons/kestrane_draw_icons" "$work/tango/usr/share/icons/Tango" \
    "$root/src/gui/resources/icons"

# The resource file lists every picture.
{
    echo '<!DOCTYPE RCC>'
    echo '<RCC version="1.0">'
    echo '<qresource prefix="/">'
    (cd "$root/src/gui/resources" && for size in 16 32 64; do
        for file in $(ls icons/$size | LC_ALL=C sort); do echo "    <file>icons/$size/$file</file>"; done
    done)
    echo '</qresource>'
    echo '</RCC>'
} > "$root/src/gui/resources/icons.qrc"
