#!/usr/bin/env bash
# Installs what is needed, builds Kestrane and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BUILD_TESTS=OFF
cmake --build "$build"
exec "$build/src/app/kestrane" "$@"
