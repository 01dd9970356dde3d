#!/usr/bin/env bash
# Takes the README's pictures: starts the demo server (its transfers slowed down, so that
# progress shows) and the program's windows under Xvfb with the openbox window manager, drives
# them through the main states (files being sent, the profile editor, the site browser, a file
# being fetched, the journal) and writes optimised PNG files into docs/.
# Usage: scripts/screenshots.sh [BUILD_DIR [OUT_DIR [--dark]]]
#   With QT_SCALE_FACTOR=2 in the environment (and XVFB_SCREEN=2560x2048x24), or --dark, the
#   same pictures check that the windows stay sharp and readable; give them another OUT_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
out=$(mkdir -p "${2:-docs}" && cd "${2:-docs}" && pwd)
shift $(($# > 2 ? 2 : $#))

command -v optipng >/dev/null || {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends optipng >/dev/null
}
cmake --build "$build" --target kestrane_screenshots

source scripts/lib/x-display.sh
source scripts/lib/demo-servers.sh
begin_demo shots
start_x_display
# 250 kB/s on each data connection: the files below take many seconds each, beyond what the
# network buffers hold at once.
start_demo_servers "$demo" --data-rate 250000
head -c 3000000 /dev/urandom > "$demo/site/video.mp4"
mkdir -p "$demo/local"
head -c 9000000 /dev/urandom > "$demo/local/vacances à la mer.jpg"
head -c 7000000 /dev/urandom > "$demo/local/plan du site.pdf"
head -c 6000000 /dev/urandom > "$demo/local/programme.html"
head -c 3000 /dev/urandom > "$demo/local/style.css"

KESTRANE_HOME="$demo/home" DISPLAY=$display QT_QPA_PLATFORM=xcb LANG=fr_FR.UTF-8 \
    "$build/tools/screenshots/kestrane_screenshots" "$out" "$demo"/local/* "$@"
optipng -quiet -o5 "$out"/*.png
du -ch "$out"/*.png | tail -n1
