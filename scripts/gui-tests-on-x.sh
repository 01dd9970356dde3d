#!/usr/bin/env bash
# Runs the window tests again on a real X server (Xvfb) with a window manager (openbox), where
# frames, focus and mouse clicks behave as on a desktop; offscreen hides faults of that kind.
# Usage: scripts/gui-tests-on-x.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?the build folder}

# A display number nobody uses.
display=
for n in $(seq 90 120); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
        display=:$n
        break
    fi
done
[[ -n $display ]] || { echo "no free X display" >&2; exit 1; }

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    [[ -e /tmp/.X11-unix/X${display#:} ]] && break
    sleep 0.05
done
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
# The window manager is ready once it has claimed its selection.
for _ in $(seq 1 100); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

DISPLAY=$display QT_QPA_PLATFORM=xcb ctest --test-dir "$build" -L gui --output-on-failure -j1
