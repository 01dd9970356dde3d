#!/usr/bin/env bash
# Runs the window tests again on a real X server (Xvfb) with a window manager (openbox), where
# frames, focus and mouse clicks behave as on a desktop; offscreen hides faults of that kind.
# Usage: scripts/gui-tests-on-x.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?the build folder}

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT
source scripts/lib/x-display.sh
start_x_display

DISPLAY=$display QT_QPA_PLATFORM=xcb ctest --test-dir "$build" -L gui --output-on-failure -j1
