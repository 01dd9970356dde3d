#!/usr/bin/env bash
# Installs what is needed, builds with warnings as errors and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-format.sh

build=build/ci
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRANE_WERROR=ON
cmake --build "$build"
# Plain ctest, as a developer runs it: no display, no platform named.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ctest --test-dir "$build" --output-on-failure -j2

# The window tests again on a real X server with a window manager.
scripts/gui-tests-on-x.sh "$build"

# The network tests again under ThreadSanitizer.
scripts/tsan.sh

# The parsers of what comes from servers and files, fuzzed for a minute each.
scripts/fuzz.sh 60
